#include "net/net_connection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "net/net_listener.h"
#include "support/hex_bytes.h"
#include "support/net_golden_messages.h"
#include "support/net_poll.h"
#include "support/net_recording_owner.h"

namespace qorvex {
namespace {

using test::EchoNetMessage;
using test::HexBytes;
using test::PollNetworkUntil;
using test::TRecordingNetOwner;
using TEvents = std::vector<std::string>;

// Message 38: the same four u32 in both directions, so an echo frames alike on either end.
const std::string kMenuState = HexBytes("26 01000000 02000000 03000000 04000000");

// A plain blocking socket connected to Port on loopback, which reads only when told: the peer
// that never reads. Its small receive buffer makes the sender's queue fill soon.
class TSilentPeer {
 public:
  explicit TSilentPeer(uint16_t Port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const int ReceiveBytes = 4096;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &ReceiveBytes, sizeof(ReceiveBytes));
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Connected = ::connect(socket_, reinterpret_cast<const sockaddr*>(&Address),
                          sizeof(Address)) == 0;
  }
  ~TSilentPeer() { ::close(socket_); }
  TSilentPeer(const TSilentPeer&) = delete;
  TSilentPeer& operator=(const TSilentPeer&) = delete;

  bool Connected = false;

 private:
  int socket_;
};

// A listener on a free loopback port whose owner records its connections' events, and client
// connections to it recorded by their own owner. Every connection is closed at the end.
class NetConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Listener.Listen(0, "127.0.0.1"), 0);
    ASSERT_NE(Listener.Port(), 0);
  }
  void TearDown() override {
    for (const std::shared_ptr<TNetConnection>& Connection : Clients) Connection->Close();
    SetNetResolverForTests({});
  }

  // A client connection to the listener, connected and accepted.
  std::shared_ptr<TNetConnection> ConnectClient(TRecordingNetOwner& Owner) {
    std::shared_ptr<TNetConnection> Connection =
        StartClient(Owner, "127.0.0.1", Listener.Port());
    const std::size_t AcceptedBefore = Server.Accepted.size();
    EXPECT_TRUE(PollNetworkUntil(
        [&] { return Connection->Connected() && Server.Accepted.size() > AcceptedBefore; }));
    return Connection;
  }
  std::shared_ptr<TNetConnection> StartClient(TRecordingNetOwner& Owner, const std::string& Host,
                                              uint16_t Port) {
    Clients.push_back(TNetConnection::Create(TNetDirection::ToClient, &Owner));
    EXPECT_TRUE(Clients.back()->Connect(Host, Port));
    return Clients.back();
  }

  TRecordingNetOwner Server;
  TNetListener Listener{TNetDirection::ToServer, &Server};
  TRecordingNetOwner Client;
  std::vector<std::shared_ptr<TNetConnection>> Clients;
};

// The golden messages of one direction, in order, as their bytes, and the file type pending
// before each (the receiver sets it for the next message as a file transfer would).
struct TGoldenTraffic {
  std::vector<std::string> Messages;
  std::vector<std::optional<uint8_t>> PendingFileTypes;
};

TGoldenTraffic GoldenTraffic(TNetDirection Direction) {
  TGoldenTraffic Traffic;
  for (const test::GoldenCase& Case : test::kGoldenMessages) {
    if (Case.Direction != Direction) continue;
    Traffic.Messages.push_back(HexBytes(Case.Hex));
    Traffic.PendingFileTypes.push_back(Case.PendingFileType);
  }
  return Traffic;
}

// Frames the messages that Receiver gets as Traffic says, one after the other.
void FollowPendingFileTypes(TRecordingNetOwner& Receiver, TNetConnection& Connection,
                            const TGoldenTraffic& Traffic) {
  Connection.SetFrameContext({Connection.FrameContext().Direction, Traffic.PendingFileTypes[0]});
  Receiver.OnMessage = [&Receiver, &Traffic](TNetConnection& Receiving, uint8_t, TNetReader&) {
    const std::size_t Next = Receiver.Messages.size();
    if (Next < Traffic.PendingFileTypes.size()) {
      Receiving.SetFrameContext(
          {Receiving.FrameContext().Direction, Traffic.PendingFileTypes[Next]});
    }
  };
}

TEST_F(NetConnectionTest, GoldenMessagesCrossByteForByteInBothDirections) {
  std::shared_ptr<TNetConnection> Connection = ConnectClient(Client);
  TNetConnection& Accepted = *Server.Accepted.at(0);
  EXPECT_EQ(Client.Events, (TEvents{"connecting", "connected"}));
  EXPECT_EQ(Connection->RemoteAddress(), "127.0.0.1");
  EXPECT_EQ(Accepted.RemoteAddress(), "127.0.0.1");

  const TGoldenTraffic ToServer = GoldenTraffic(TNetDirection::ToServer);
  const TGoldenTraffic ToClient = GoldenTraffic(TNetDirection::ToClient);
  FollowPendingFileTypes(Server, Accepted, ToServer);
  FollowPendingFileTypes(Client, *Connection, ToClient);
  uint64_t Bytes = 0;
  for (const std::string& Message : ToServer.Messages) {
    EXPECT_TRUE(Connection->Send(Message));
    Bytes += Message.size();
  }
  for (const std::string& Message : ToClient.Messages) EXPECT_TRUE(Accepted.Send(Message));

  ASSERT_TRUE(PollNetworkUntil([&] {
    return Server.Messages.size() >= ToServer.Messages.size() &&
           Client.Messages.size() >= ToClient.Messages.size();
  }));
  EXPECT_EQ(Server.Messages, ToServer.Messages);
  EXPECT_EQ(Client.Messages, ToClient.Messages);
  EXPECT_EQ(Connection->BytesSent(), Bytes);
  EXPECT_EQ(Accepted.BytesReceived(), Bytes);
}

TEST_F(NetConnectionTest, MessageSentByteByByteArrivesOnceAndWhole) {
  std::shared_ptr<TNetConnection> Connection = ConnectClient(Client);
  TNetConnection& Accepted = *Server.Accepted.at(0);
  for (std::size_t At = 0; At < kMenuState.size(); ++At) {
    EXPECT_TRUE(Connection->Send(kMenuState.substr(At, 1)));
    // Each byte is in before the next is sent, so the receiver reads it alone.
    ASSERT_TRUE(PollNetworkUntil([&] { return Accepted.BytesReceived() == At + 1; }));
    EXPECT_EQ(Server.Messages.size(), At + 1 == kMenuState.size() ? 1u : 0u);
  }
  EXPECT_EQ(Server.Messages, (TEvents{kMenuState}));
}

TEST_F(NetConnectionTest, TwoMessagesInOneSendArriveAsTwoInOrder) {
  std::shared_ptr<TNetConnection> Connection = ConnectClient(Client);
  const std::string Ping = HexBytes("01");
  EXPECT_TRUE(Connection->Send(kMenuState + Ping));
  ASSERT_TRUE(PollNetworkUntil([&] { return Server.Messages.size() == 2; }));
  EXPECT_EQ(Server.Messages, (TEvents{kMenuState, Ping}));
  EXPECT_EQ(Server.Events, (TEvents{"message 38", "message 1"}));
}

TEST_F(NetConnectionTest, PeerThatNeverReadsIsDroppedWhileOthersKeepTheirEchoes) {
  Server.OnMessage = EchoNetMessage;
  std::shared_ptr<TNetConnection> Reader = ConnectClient(Client);
  TSilentPeer Silent(Listener.Port());
  ASSERT_TRUE(Silent.Connected);
  ASSERT_TRUE(PollNetworkUntil([&] { return Server.Accepted.size() == 2; }));
  TNetConnection& ToSilent = *Server.Accepted[1];

  // A chat line of the longest text, over and over, with one echo of the reader's in between.
  const std::string Chat = HexBytes("07 0300 FFFF") + std::string(65535, 'x');
  std::size_t Echoes = 0;
  auto ExpectEcho = [&] {
    ASSERT_TRUE(Reader->Send(kMenuState));
    ++Echoes;
    ASSERT_TRUE(PollNetworkUntil([&] { return Client.Messages.size() == Echoes; }));
  };
  int Sends = 0;
  while (ToSilent.Connected() && Sends < 1000) {
    ToSilent.Send(Chat);
    ++Sends;
    ExpectEcho();
  }
  EXPECT_FALSE(ToSilent.Connected());
  EXPECT_EQ(std::count(Server.Events.begin(), Server.Events.end(),
                       "error " + std::to_string(ENOBUFS)),
            1);
  // Queued to the bound, less than a chat line short of it, and far more than it in all.
  EXPECT_GT(static_cast<std::size_t>(Sends) * Chat.size(), kMaxNetQueuedBytes);
  for (int Round = 0; Round < 3; ++Round) ExpectEcho();
  EXPECT_EQ(Client.Messages, TEvents(Echoes, kMenuState));
  EXPECT_TRUE(Reader->Connected());
}

TEST_F(NetConnectionTest, ClosingInAHandlerDropsTheMessagesAlreadyReceived) {
  Server.OnMessage = [](TNetConnection& Connection, uint8_t, TNetReader&) { Connection.Close(); };
  std::shared_ptr<TNetConnection> Connection = ConnectClient(Client);
  const std::string Ping = HexBytes("01");
  EXPECT_TRUE(Connection->Send(kMenuState + Ping + kMenuState));
  ASSERT_TRUE(PollNetworkUntil([&] { return !Server.Events.empty(); }));
  // The client sees the close (an end or a reset); by then the server has read all it will.
  ASSERT_TRUE(PollNetworkUntil([&] { return !Connection->Connected(); }));
  EXPECT_EQ(Server.Events, (TEvents{"message 38"}));
}

// An owner that holds its connection and closes it when it goes.
class TSessionOwner : public TNetConnectionOwner {
 public:
  explicit TSessionOwner(std::shared_ptr<TNetConnection> Connection)
      : connection_(std::move(Connection)) {
    connection_->SetOwner(this);
  }
  ~TSessionOwner() override { connection_->Close(); }
  void NetMessage(TNetConnection&, uint8_t, TNetReader&) override {
    ++Messages;
    if (OnMessage) OnMessage();
  }
  int Messages = 0;
  std::function<void()> OnMessage;

 private:
  std::shared_ptr<TNetConnection> connection_;
};

TEST_F(NetConnectionTest, OwnerReleasedInsideItsMessageEvent) {
  std::shared_ptr<TNetConnection> Connection = ConnectClient(Client);
  auto Session = std::make_unique<TSessionOwner>(Server.Accepted.at(0));
  std::weak_ptr<TNetConnection> Accepted = Server.Accepted[0];
  Server.Accepted.clear();
  int Messages = 0;
  Session->OnMessage = [&] {
    Messages = Session->Messages;
    Session.reset();
  };
  EXPECT_TRUE(Connection->Send(kMenuState + kMenuState));
  ASSERT_TRUE(PollNetworkUntil([&] { return !Session; }));
  ASSERT_TRUE(PollNetworkUntil([&] { return Accepted.expired(); }));
  EXPECT_EQ(Messages, 1);
}

TEST_F(NetConnectionTest, ConnectionsGoWithReadsAndWritesPending) {
  std::shared_ptr<TNetConnection> Connection = ConnectClient(Client);
  TSilentPeer Silent(Listener.Port());
  ASSERT_TRUE(PollNetworkUntil([&] { return Server.Accepted.size() == 2; }));
  // A write the silent peer never takes, queued messages behind it, and reads pending on all.
  const std::string Chat = HexBytes("07 0300 FFFF") + std::string(65535, 'x');
  for (int Sends = 0; Sends < 4; ++Sends) EXPECT_TRUE(Server.Accepted[1]->Send(Chat));
  PollNetwork();
  std::vector<std::weak_ptr<TNetConnection>> Gone = {Connection, Server.Accepted[0],
                                                     Server.Accepted[1]};
  for (const std::shared_ptr<TNetConnection>& Each : Server.Accepted) Each->Close();
  Server.Accepted.clear();
  Connection->Close();
  Connection.reset();
  Clients.clear();
  ASSERT_TRUE(PollNetworkUntil([&] {
    for (const std::weak_ptr<TNetConnection>& Each : Gone) {
      if (!Each.expired()) return false;
    }
    return true;
  }));
  EXPECT_EQ(Client.Events, (TEvents{"connecting", "connected"}));
}

TEST_F(NetConnectionTest, ClosedPortIsRefused) {
  TRecordingNetOwner Closed;
  TNetListener Stopped(TNetDirection::ToServer, &Closed);
  ASSERT_EQ(Stopped.Listen(0, "127.0.0.1"), 0);
  const uint16_t Port = Stopped.Port();
  Stopped.Stop();
  std::shared_ptr<TNetConnection> Connection = StartClient(Client, "127.0.0.1", Port);
  ASSERT_TRUE(PollNetworkUntil([&] { return Client.Events.size() == 2; }));
  EXPECT_EQ(Client.Events, (TEvents{"connecting", "error " + std::to_string(ECONNREFUSED)}));
  EXPECT_FALSE(Connection->Connected());
  EXPECT_FALSE(Connection->Connect("127.0.0.1", Port)) << "a connection connects once";
}

TEST_F(NetConnectionTest, PeerClosingIsOneDisconnect) {
  std::shared_ptr<TNetConnection> Connection = ConnectClient(Client);
  Server.Accepted.at(0)->Close();
  ASSERT_TRUE(PollNetworkUntil([&] { return !Connection->Connected(); }));
  PollNetwork();
  EXPECT_EQ(Client.Events, (TEvents{"connecting", "connected", "disconnected"}));
  EXPECT_FALSE(Connection->Send(kMenuState));
  EXPECT_EQ(Server.Events, TEvents{});
}

TEST_F(NetConnectionTest, HostNamesGoThroughTheResolver) {
  struct TCase {
    TNetLookup Lookup;
    TEvents Events;
  };
  const TCase Cases[] = {
      {{{"127.0.0.1"}, 0}, {"connecting", "connected"}},
      {{{}, kResolverErrorBase + 1}, {"connecting", "error 20001"}},
      {{{}, kAddrInfoErrorBase + 11}, {"connecting", "error 20111"}},
      // An answer without addresses is a host not found.
      {{{}, 0}, {"connecting", "error 20001"}},
  };
  for (const TCase& Case : Cases) {
    TRecordingNetOwner Owner;
    std::string Asked;
    SetNetResolverForTests([&](const std::string& Host, uint16_t) {
      Asked = Host;
      return Case.Lookup;
    });
    std::shared_ptr<TNetConnection> Connection =
        StartClient(Owner, "gallery.invalid", Listener.Port());
    ASSERT_TRUE(PollNetworkUntil([&] { return Owner.Events.size() == Case.Events.size(); }));
    EXPECT_EQ(Owner.Events, Case.Events);
    EXPECT_EQ(Asked, "gallery.invalid");
    Connection->Close();
  }
}

TEST_F(NetConnectionTest, ConnectThatNeverCompletesTimesOut) {
  // A listening socket whose queue is full and that never accepts: the kernel drops further
  // connection requests, so a connect waits.
  const int Full = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Length = sizeof(Address);
  ASSERT_EQ(::bind(Full, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)), 0);
  ASSERT_EQ(::listen(Full, 0), 0);
  ::getsockname(Full, reinterpret_cast<sockaddr*>(&Address), &Length);
  const uint16_t Port = ntohs(Address.sin_port);
  // A backlog of 0 holds one connection.
  TSilentPeer Queued(Port);
  ASSERT_TRUE(Queued.Connected);

  Clients.push_back(TNetConnection::Create(TNetDirection::ToClient, &Client));
  Clients.back()->SetConnectTimeout(std::chrono::milliseconds(200));
  ASSERT_TRUE(Clients.back()->Connect("127.0.0.1", Port));
  ASSERT_TRUE(PollNetworkUntil([&] { return Client.Events.size() == 2; }));
  EXPECT_EQ(Client.Events, (TEvents{"connecting", "error " + std::to_string(ETIMEDOUT)}));
  ::close(Full);
}

TEST(NetErrorNumberTest, SystemErrorsPassAsTheirErrno) {
  for (const int Code : {ECONNREFUSED, ECONNRESET, ETIMEDOUT, EPIPE}) {
    EXPECT_EQ(NetErrorNumber(std::error_code(Code, std::system_category())), Code);
  }
}

}  // namespace
}  // namespace qorvex
