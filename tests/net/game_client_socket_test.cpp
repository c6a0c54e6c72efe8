// The game client on real sockets against a scripted peer on 127.0.0.1: the handshake's bytes
// and event order, socket faults, the queued application and its nested steps, a peer that
// floods or stops reading, and a file download through the client.
#include "net/game_client.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/folders.h"
#include "net/net_connection.h"
#include "net/net_listener.h"
#include "net/net_loop.h"
#include "net/socket_error_text.h"
#include "platform/disk_path.h"
#include "support/engine_folders.h"
#include "support/file_transfer_peer.h"
#include "support/game_client_trace.h"
#include "support/hex_bytes.h"
#include "support/record_bytes.h"
#include "support/scoped_values.h"
#include "support/scripted_peer.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::HexBytes;
using test::RecordBytes;
using test::TGameClientTrace;
using test::TScriptedPeer;
using Lines = std::vector<std::string>;

// Message 3, nineteen bytes: the id, the version 10 as a little-endian u16, then the four id words
// the fixture's constructor sets, each low byte first, so 0x12345678 ends the message as 78 56 34
// 12. A change to those words must be made here as well.
const char* const kConnectRequestHex = "03 0A00 01000000 EFCDAB00 10000000 78563412";

// The length goes out as a 16-bit count with no terminator after the text: "hi" becomes 02 00 68
// 69.
std::string NetStrBytes(std::string_view Text) {
  return RecordBytes().Int16(static_cast<int16_t>(Text.size())).Raw(Text).Bytes();
}

// A client with a recorded trace connected to a listening scripted peer.
class GameClientSocket : public ::testing::Test {
 protected:
  // With false the trace starts unconnected, so the client has to go through a real socket to
  // reach the peer.
  GameClientSocket() : Trace(false) {
    Trace.Client.Player.UniqueID.Words = {1, 0xABCDEF, 0x10, 0x12345678};
    Trace.Client.Player.Nick = "Visitor";
  }

  // Connects and waits for the connect request.
  void ConnectToPeer() {
    // Listen returns the port the peer got, so no fixed port number is needed and parallel runs do
    // not collide.
    Trace.Client.Connect("127.0.0.1", Peer.Listen());
    ASSERT_TRUE(Peer.WaitAccepted());
    ASSERT_TRUE(Peer.WaitForBytes(HexBytes(kConnectRequestHex)));
    // The request is taken out of the peer's buffer, so later checks of Received() see only what
    // the client sends after it.
    Peer.Take(Peer.Received().size());
  }

  // Admitted as 7, logged in, Alice (3) listed, the list's end sent.
  void LogIn() {
    ConnectToPeer();
    Peer.Send(HexBytes("03 0000 0700"));
    // The client answers its admission with the login. Waiting for those bytes keeps the login
    // answer from being sent ahead of the login itself.
    ASSERT_TRUE(Peer.WaitUntil([&] { return Peer.Received().size() > 0; }));
    // Status 0 and a zero flag: logged in with the nick unchanged. With the flag at 1 a new nick
    // would follow.
    Peer.Send(HexBytes("04 0000 00"));
    RecordBytes Alice;
    Alice.Int8(5).Int32(0).Int16(3).Raw(NetStrBytes("Alice")).Raw(NetStrBytes("Ghost"));
    // Type 10 and mode 1 (in the lobby), then a last zero field that closes the record.
    Alice.Int16(10).Int16(1).Int16(0);
    Peer.Send(Alice.Bytes());
    Peer.Send(HexBytes("05 FFFFFFFF"));
    // Alice's record at index 0 makes the client ask for index 1, while index -1 ends the paging.
    // Both conditions are needed: otherwise the last request could still arrive after the buffer
    // is emptied and spoil a later check that nothing was sent.
    ASSERT_TRUE(Peer.WaitUntil([&] {
      return !Trace.Client.PagingPlayers && Peer.Received().ends_with(HexBytes("05 01000000"));
    }));
    ASSERT_EQ(Trace.Client.Players.Count(), 1);
    Peer.Take(Peer.Received().size());
    Trace.Events.clear();
  }

  // Members are destroyed in reverse order, so the client in Trace goes first while the peer still
  // exists. Swapping the two lines would turn that round.
  TScriptedPeer Peer;
  TGameClientTrace Trace;
};

TEST_F(GameClientSocket, HandshakeSendsTheConnectRequestAfterTheConnectedEvent) {
  const uint16_t Port = Peer.Listen();
  Trace.Client.Connect("127.0.0.1", Port);
  EXPECT_EQ(Trace.Client.Host, "127.0.0.1");
  EXPECT_EQ(Trace.Client.Port, Port);
  ASSERT_TRUE(Peer.WaitForBytes(HexBytes(kConnectRequestHex)));
  EXPECT_EQ(Trace.Events, (Lines{"connecting", "connected"}));
  EXPECT_EQ(Trace.Client.RemoteAddress, "127.0.0.1");
  EXPECT_GT(Trace.Client.ConnectTime, 0);
  EXPECT_TRUE(Trace.Client.SendAllowed);

  Peer.Take(Peer.Received().size());
  Peer.Send(HexBytes("03 0000 0700"));
  // A single byte is enough here, because the first byte is the message id; the login's full
  // layout is checked in the tests without a socket.
  ASSERT_TRUE(Peer.WaitForCount(1));
  EXPECT_EQ(Peer.Received()[0], 4);
  EXPECT_EQ(Trace.Client.Player.PlayerID, 7);
}

TEST_F(GameClientSocket, RefusedConnectReportsTheStatusAndCloses) {
  ConnectToPeer();
  // Status 9 refuses the connect, and no player id follows it. The client reports the status as
  // the error's code with value 0 and closes the connection itself, which is why the peer sees the
  // end.
  Peer.Send(HexBytes("03 0900"));
  ASSERT_TRUE(Peer.WaitUntil([&] { return Peer.PeerClosed(); }));
  EXPECT_EQ(Trace.Events, (Lines{"connecting", "connected", "error 9 0", "disconnected"}));
  EXPECT_FALSE(Trace.Client.Connected());
}

TEST_F(GameClientSocket, RefusedLoginLeavesTheSocketOpen) {
  ConnectToPeer();
  Peer.Send(HexBytes("03 0000 0700"));
  Peer.Send(HexBytes("04 1F00"));
  // Three events are the two of the connect and the error, 0x1F being 31. A refused login differs
  // from a refused connect in that the client leaves the closing to the server.
  ASSERT_TRUE(Peer.WaitUntil([&] { return Trace.Events.size() == 3; }));
  EXPECT_EQ(Trace.Events.back(), "error 31 0");
  EXPECT_TRUE(Trace.Client.Connected());
  ASSERT_TRUE(Peer.WaitForCount(1));  // the login read, so the close is no reset
  // Then the server closes: one disconnected event, the list cleared.
  Peer.Close();
  ASSERT_TRUE(Peer.WaitUntil([&] { return !Trace.Client.Connected(); }));
  // The extra passes give a second disconnected event the chance to show up before the list is
  // compared.
  for (int Pass = 0; Pass < 3; ++Pass) ProcessNetwork(TNetworkStep::TopLevel);
  EXPECT_EQ(Trace.Events, (Lines{"connecting", "connected", "error 31 0", "disconnected"}));
}

// A server refuses or bans and closes at once: what it sent before the close is applied first.
TEST(GameClientSocketEnd, MessagesBeforeThePeersCloseAreAppliedBeforeTheEnding) {
  const struct {
    // One string may hold several messages back to back. The last case is an admission, a login
    // answer and message 0x25 with the value 120, which comes out as error 11 120.
    const char* Hex;
    Lines Events;
  } Cases[] = {
      {"03 0900", {"error 9 0", "disconnected"}},
      {"03 0000 0700 04 1F00", {"error 31 0", "disconnected"}},
      {"03 0000 0700 04 0000 00 25 78000000", {"logged in", "error 11 120", "disconnected"}},
  };
  for (const auto& Case : Cases) {
    TScriptedPeer Peer;
    TGameClientTrace Trace(false);
    Trace.Client.Connect("127.0.0.1", Peer.Listen());
    // The connect request is 19 bytes: one for the id, two for the version and sixteen for the
    // unique id. Only the count is awaited, as this client's id is not set here.
    ASSERT_TRUE(Peer.WaitForCount(19));
    Trace.Events.clear();
    // Both arrive within one pass of the loop: the messages are queued, then the end is read.
    Peer.Pump = [] { PollNetwork(); };
    Peer.Send(HexBytes(Case.Hex));
    ASSERT_TRUE(Peer.WaitSent());
    Peer.Close();
    // From here on the pump also applies messages. What was queued must be worked through before
    // the ending is reported, or the error event would be lost.
    Peer.Pump = [] { ProcessNetwork(TNetworkStep::TopLevel); };
    // All four conditions are needed: the socket may be gone while messages still wait in the
    // queue, and the disconnected event has to be the last thing raised.
    ASSERT_TRUE(Peer.WaitUntil([&] { return !Trace.Client.Connected() && Trace.Client.QueuedMessages() == 0 && !Trace.Events.empty() && Trace.Events.back() == "disconnected"; }))
        << Case.Hex << " " << testing::PrintToString(Trace.Events);
    EXPECT_EQ(Trace.Events, Case.Events) << Case.Hex;
  }
}

TEST_F(GameClientSocket, PeerClosingGivesOneDisconnectedEvent) {
  LogIn();
  Peer.Close();
  ASSERT_TRUE(Peer.WaitUntil([&] { return !Trace.Events.empty(); }));
  for (int Pass = 0; Pass < 3; ++Pass) ProcessNetwork(TNetworkStep::TopLevel);
  EXPECT_EQ(Trace.Events, Lines{"disconnected"});
  // The ending empties the player list too; Alice was in it after the login.
  EXPECT_EQ(Trace.Client.Players.Count(), 0);
  // Disconnecting again, and connecting anew, raise no second one.
  Trace.Client.Disconnect();
  EXPECT_EQ(Trace.Events, Lines{"disconnected"});
}

TEST_F(GameClientSocket, ConnectWhileConnectedEndsTheOldConnectionFirst) {
  LogIn();
  TScriptedPeer Second;
  Trace.Client.Connect("127.0.0.1", Second.Listen());
  // Checked before any further network step: Connect itself ends the old connection and raises
  // both events before it returns. The connected event follows only once the loop has run.
  EXPECT_EQ(Trace.Events, (Lines{"disconnected", "connecting"}));
  ASSERT_TRUE(Second.WaitForBytes(HexBytes(kConnectRequestHex)));
  ASSERT_TRUE(Peer.WaitUntil([&] { return Peer.PeerClosed(); }));
  EXPECT_EQ(Trace.Events, (Lines{"disconnected", "connecting", "connected"}));
}

TEST_F(GameClientSocket, RefusedPortGivesOnlyTheError) {
  uint16_t Port = 0;
  {
    // This peer exists only to obtain a port. After the block nothing listens there any more, so
    // the system refuses the connect.
    TScriptedPeer Closed;
    Port = Closed.Listen();
  }
  Trace.Client.Connect("127.0.0.1", Port);
  ASSERT_TRUE(Peer.WaitUntil([&] { return Trace.Events.size() >= 2; }));
  for (int Pass = 0; Pass < 3; ++Pass) ProcessNetwork(TNetworkStep::TopLevel);
  // Code -1 marks a socket fault and the second number is the system's error value. No
  // disconnected event follows, because the connection never came up.
  EXPECT_EQ(Trace.Events, (Lines{"connecting", "error -1 " + std::to_string(ECONNREFUSED)}));
  EXPECT_EQ(SocketErrorText(ECONNREFUSED), "Connection refused");
}

TEST_F(GameClientSocket, UnresolvableHostGivesAResolverValueWithItsText) {
  // The stub answers in place of the real resolver, so the outcome does not depend on the
  // machine's name service.
  SetNetResolverForTests([](const std::string&, uint16_t) {
    TNetLookup Lookup;
    Lookup.Error = kResolverErrorBase + 1;  // host not found
    return Lookup;
  });
  Trace.Client.Connect("no-such-host.invalid", 16784);
  const bool Reported = Peer.WaitUntil([&] { return Trace.Events.size() >= 2; });
  // The resolver is put back before the assertion. A failing ASSERT returns at once, and the stub
  // would then stay in place for the tests that follow.
  SetNetResolverForTests(nullptr);
  ASSERT_TRUE(Reported);
  // The resolver base is 20000, so the stub's base + 1 arrives as 20001, in the same place where a
  // system error value would stand.
  EXPECT_EQ(Trace.Events, (Lines{"connecting", "error -1 20001"}));
  EXPECT_FALSE(SocketErrorText(20001).empty());
}

// System errors, resolver errors and address lookup errors share one number range, kept apart by
// their bases. A number without a known text must still give some text, so that a report is not
// blank.
TEST(SocketErrorText, NamesSystemAndResolverErrors) {
  EXPECT_EQ(SocketErrorText(ECONNREFUSED), "Connection refused");
  EXPECT_EQ(SocketErrorText(ENOBUFS), "No buffer space available");
  EXPECT_EQ(SocketErrorText(kResolverErrorBase + 1), "Unknown host");
  EXPECT_EQ(SocketErrorText(kAddrInfoErrorBase + 2), "Name or service not known");
  EXPECT_FALSE(SocketErrorText(kResolverErrorBase + 99).empty());
  EXPECT_FALSE(SocketErrorText(kAddrInfoErrorBase + 999).empty());
}

// Nested steps --------------------------------------------------------------------------------

TEST_F(GameClientSocket, KeepAliveAnswersPingsOnlyAndTheNextTopLevelAppliesInOrder) {
  LogIn();
  // A join answer, a chat from player 3 and a ping (message 1) in one write. The ping comes last,
  // so answering it means passing over two messages that have to wait.
  Peer.Send(HexBytes("17 01") + HexBytes("07 0300") + NetStrBytes("hi") + HexBytes("01"));
  Peer.Pump = [] { ProcessNetwork(TNetworkStep::KeepAlive); };
  ASSERT_TRUE(Peer.WaitForBytes(HexBytes("02")));
  // The join answer and the chat are held back; the ping is not among them, as it was answered on
  // the spot.
  ASSERT_TRUE(Peer.WaitUntil([&] { return Trace.Client.QueuedMessages() == 2; }));
  EXPECT_TRUE(Trace.Events.empty());

  // A top-level step reached while a message is applied applies nothing either.
  std::size_t EventsInsideJoin = 0;
  // The handler runs a nested step while the chat is still queued. If that step applied messages,
  // the chat would overtake the rest of the join's handling and the count taken here would be 2.
  Trace.Client.OnJoinReply = [&](TQorvexClient&, bool) {
    Trace.Add("join");
    ProcessNetwork(TNetworkStep::TopLevel);
    EventsInsideJoin = Trace.Events.size();
  };
  ProcessNetwork(TNetworkStep::TopLevel);
  EXPECT_EQ(EventsInsideJoin, 1u);
  EXPECT_EQ(Trace.Events, (Lines{"join", "chat Alice: hi"}));
  // Still a single answer: the top-level step does not answer the ping a second time.
  EXPECT_EQ(Peer.Received(), HexBytes("02"));
}

TEST_F(GameClientSocket, DisconnectInsideAHandlerEndsWhenTheHandlerReturns) {
  LogIn();
  int ListedInside = -1;
  // The handler gets the player by reference, out of the client's list. Disconnect must therefore
  // put off clearing the list until the handler has returned, or Player.Nick would be read after
  // the player was freed.
  Trace.Client.OnChat = [&](TQorvexClient& Client, const std::string&, TQorvexGamePlayer& Player) {
    Client.Disconnect();
    // The speaker is still listed and alive (ASan would see a freed one).
    ListedInside = Client.Players.Count();
    Trace.Add("chat by " + Player.Nick);
  };
  // The second chat is there to be dropped: it arrives with the first, but the connection has been
  // ended by the time its turn comes.
  Peer.Send(HexBytes("07 0300") + NetStrBytes("bye") + HexBytes("07 0300") + NetStrBytes("more"));
  ASSERT_TRUE(Peer.WaitUntil([&] { return !Trace.Events.empty(); }));
  EXPECT_EQ(ListedInside, 1);
  EXPECT_EQ(Trace.Events, (Lines{"chat by Alice", "disconnected"}));
  EXPECT_EQ(Trace.Client.Players.Count(), 0);
  EXPECT_EQ(Trace.Client.QueuedMessages(), 0u);
  ASSERT_TRUE(Peer.WaitUntil([&] { return Peer.PeerClosed(); }));
}

TEST_F(GameClientSocket, ReconnectInsideTheDisconnectedEventStartsAfterTheEnding) {
  LogIn();
  TScriptedPeer Second;
  const uint16_t SecondPort = Second.Listen();
  // Connect is called from inside the chat handler, on a live connection. The new connect waits
  // until the handler has returned and the old connection has ended, which the order of the events
  // below shows.
  Trace.Client.OnChat = [&](TQorvexClient& Client, const std::string&, TQorvexGamePlayer&) {
    Client.Connect("127.0.0.1", SecondPort);
    Trace.Add("chat");
  };
  Peer.Send(HexBytes("07 0300") + NetStrBytes("go"));
  ASSERT_TRUE(Second.WaitForBytes(HexBytes(kConnectRequestHex)));
  EXPECT_EQ(Trace.Events, (Lines{"chat", "disconnected", "connecting", "connected"}));
}

// Hostile peers -------------------------------------------------------------------------------

TEST_F(GameClientSocket, PeerThatStopsReadingIsDroppedWithNoBufferSpace) {
  LogIn();
  Peer.StopReading();
  // 1024 bytes is the longest chat text the client sends; one byte more would be refused before
  // reaching the socket.
  const std::string Text(1024, 'c');
  bool Failed = false;
  // The handler writes the same kind of line as the trace and also sets the flag that stops the
  // sending loop.
  Trace.Client.OnError = [&](TQorvexClient&, int Code, int Value) {
    Trace.Add("error " + std::to_string(Code) + " " + std::to_string(Value));
    Failed = true;
  };
  // The kernel's buffers on loopback take a few mebibytes before the client's outbox fills:
  // up to 16 MiB are sent.
  for (int Sent = 0; Sent < 16 * 1024 && !Failed; ++Sent) {
    Trace.Client.SendChat(Text);
    // A step every 64 chats lets the loop hand data to the socket and report the fault while
    // sending goes on.
    if (Sent % 64 == 0) ProcessNetwork(TNetworkStep::TopLevel);
  }
  ASSERT_TRUE(Peer.WaitUntil([&] { return Failed; }));
  EXPECT_EQ(Trace.Events,
            (Lines{"error -1 " + std::to_string(ENOBUFS), "disconnected"}));
  EXPECT_FALSE(Trace.Client.Connected());
}

// Each entry has 521 bytes: an id, a 4-byte index and two texts of 2 + 256. Only whole entries are
// added, so the result may be slightly longer than asked: one mebibyte gives 2013 entries,
// 1,048,773 bytes.
std::string ListEntryFlood(std::size_t Bytes) {
  RecordBytes Entry;
  Entry.Int8(41).Int32(0).Raw(NetStrBytes(std::string(256, 'f')));
  Entry.Raw(NetStrBytes(std::string(256, 'n')));
  std::string Flood;
  // Room for one entry beyond the goal, since the last one added may overshoot it.
  Flood.reserve(Bytes + Entry.Size());
  while (Flood.size() < Bytes) Flood += Entry.Bytes();
  return Flood;
}

TEST_F(GameClientSocket, UnsolicitedListEntriesRaiseNothing) {
  LogIn();
  // 100 MiB, a mebibyte at a time: the peer shares the client's loop, so what one pass of the
  // loop carries is bounded by what the peer writes in it.
  const std::string Piece = ListEntryFlood(1024 * 1024);
  for (int Count = 0; Count < 100; ++Count) {
    Peer.Send(Piece);
    // Waiting after each piece lets the client work the data off before more comes, so its message
    // queue does not fill up.
    ASSERT_TRUE(Peer.WaitSent()) << testing::PrintToString(Trace.Events);
  }
  // The chat marks the end of the flood. Its arrival shows that the connection survived and that
  // every entry before it was read to its proper end.
  Peer.Send(HexBytes("07 0300") + NetStrBytes("end"));
  ASSERT_TRUE(Peer.WaitUntil([&] { return !Trace.Events.empty(); }));
  EXPECT_EQ(Trace.Events, Lines{"chat Alice: end"});
  EXPECT_TRUE(Peer.Received().empty());
}

TEST_F(GameClientSocket, MoreThanTheQueueHoldsInOnePassDropsTheServer) {
  LogIn();
  // Twice the queue's limit is handed over in one piece, without the pauses of the test above. The
  // client then gives up the connection with the same error as for a full outbox, and the queue is
  // emptied with it.
  Peer.Send(ListEntryFlood(2 * kMaxQueuedMessageBytes));
  ASSERT_TRUE(Peer.WaitUntil([&] { return !Trace.Events.empty(); }));
  EXPECT_EQ(Trace.Events, (Lines{"error -1 " + std::to_string(ENOBUFS), "disconnected"}));
  EXPECT_EQ(Trace.Client.QueuedMessages(), 0u);
}

// The file transfer through the client --------------------------------------------------------

std::string RandomMapBytes(std::size_t Count) {
  // The fixed seed gives the same bytes on each run, as the standard defines this generator's
  // sequence exactly.
  std::mt19937 Generator(4711);
  std::string Bytes(Count, '\0');
  for (char& Byte : Bytes) Byte = static_cast<char>(Generator());
  return Bytes;
}

TEST(GameClientTransfer, ThreeMebibyteMapDownloadsWithinThreeHundredFramePasses) {
  test::EngineFolders Folders;
  test::ScopedValues Saved;
  // The folders are globals shared by both ends in this process, so they are saved before being
  // changed.
  Saved.Save(MapsFolder, UserMapsFolder, UseApplicationFolder);
  fs::create_directories(Folders.Root() / "Data" / "Maps");
  fs::create_directories(Folders.Root() / "User" / "Maps");
  // The folder strings end in a separator because file names are appended to them directly.
  MapsFolder = SystemPath(Folders.Root() / "Data" / "Maps") + "\\";
  UserMapsFolder = SystemPath(Folders.Root() / "User" / "Maps") + "\\";
  UseApplicationFolder = false;
  const std::string Bytes = RandomMapBytes(3 * 1024 * 1024);
  test::WriteFileBytes(DiskPath(MapsFolder + "Big.qMp"), Bytes);
  // An older file of the same name lies where the download will go; it has to be replaced.
  test::WriteFileBytes(DiskPath(UserMapsFolder + "Big.qMp"), "old");

  test::TTransferConnectionOwner Server;
  TNetListener Listener(TNetDirection::ToServer, &Server);
  // Port 0 lets the system choose a free port, which Port() then gives to the client.
  ASSERT_EQ(Listener.Listen(0, "127.0.0.1"), 0);
  TGameClientTrace Viewer(false);
  bool Finished = false;
  Viewer.Client.FileTransfer.OnFinished = [&](TQorvex_NetworkFileTransfer&) { Finished = true; };
  Viewer.Client.Connect("127.0.0.1", Listener.Port());
  TScriptedPeer Waiter;  // only its waits
  ASSERT_TRUE(Waiter.WaitUntil([&] { return Viewer.Client.Connected() && Server.Connection; }));
  ASSERT_TRUE(Viewer.Client.RequestFile(nftMap, "Big.qMp"));
  EXPECT_FALSE(Viewer.Client.RequestFile(nftMap, "Other.qMp"));  // one download at a time
  int Passes = 0;
  // Three mebibytes in 300 passes need over 10 KiB per pass on average. A transfer that moved only
  // one small block per pass would run out of passes here.
  while (!Finished && Passes < 300) {
    WaitNetwork(std::chrono::milliseconds(16));
    ProcessNetwork(TNetworkStep::TopLevel);
    ++Passes;
  }
  EXPECT_TRUE(Finished) << "after " << Passes << " passes";
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
  EXPECT_TRUE(test::ReadFileBytes(DiskPath(UserMapsFolder + "Big.qMp")) == Bytes);
  EXPECT_FALSE(fs::exists(DiskPath(UserMapsFolder + std::string(kDownloadTempName))));
  // Finished is declared after Viewer and so destroyed before it; the connection is ended while
  // the callback's target still exists.
  Viewer.Client.Disconnect();
}

}  // namespace
}  // namespace qorvex
