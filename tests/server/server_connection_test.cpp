// Connections without sockets: the seam the fuzzer uses, the byte counts, the bounds of both
// directions, broadcasts and the player-id draw.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "net/net_error_code.h"
#include "net/net_message_layout.h"
#include "net/net_outbox.h"
#include "game_server_fixture.h"
#include "support/net_frames.h"

namespace qorvex::test {
namespace {

using Id = TNetMessageId;

// The whole messages of Bytes, each checked to be one frame of the client's direction.
std::vector<std::string> SplitMessages(std::string_view Bytes) {
  const TNetFrameContext Context(TNetDirection::ToClient);
  std::vector<std::string> Messages;
  while (!Bytes.empty()) {
    const std::optional<std::size_t> Length = FrameLength(Context, Bytes);
    if (!Length) {
      // ADD_FAILURE does not leave the function and nothing was taken off Bytes, so without the
      // break the loop would never end.
      ADD_FAILURE() << "a partial message of " << Bytes.size() << " bytes";
      break;
    }
    Messages.emplace_back(Bytes.substr(0, *Length));
    ExpectOneFrame(Context, Messages.back());
    Bytes.remove_prefix(*Length);
  }
  return Messages;
}

// Login's answer with the nick kept.
std::string LoginAccepted() { return MessageU16(Id::nmLogin, 0) + '\0'; }

// Connections here have no socket: a test passes bytes in with ReceiveBytes and collects the
// answers with TakeSentBytes.
class SocketFreeTest : public GameServerTest {};

TEST_F(SocketFreeTest, AdmissionAndLoginInSmallChunksAreAnsweredAndCountedOnce) {
  TQorvexServerConnection& Connection = Server.AddSocketFreeConnection("10.0.0.9");
  const std::string Sent = ConnectMessage(kNetProtocolVersion, ClientID(1)) + LoginMessage("Alice");
  // Pieces of 3 bytes cut through the messages, so the connection must keep an unfinished message
  // until the rest arrives, without counting its bytes twice.
  for (std::size_t At = 0; At < Sent.size(); At += 3) Connection.ReceiveBytes(Sent.substr(At, 3));
  const std::string Answers = Connection.TakeSentBytes();
  const std::vector<std::string> Messages = SplitMessages(Answers);
  ASSERT_EQ(Messages.size(), 2u);
  // The answer is the message byte, the result 0 and the player's id. The second MessageU16 brings
  // a message byte of its own, which substr(1) drops.
  EXPECT_EQ(Messages[0], MessageU16(Id::nmConnect, 0) +
                             MessageU16(Id::nmConnect, Connection.Player->PlayerID).substr(1));
  EXPECT_EQ(Messages[1], LoginAccepted());
  EXPECT_EQ(Server.BytesReceived, Sent.size());
  EXPECT_EQ(Server.BytesSent, Answers.size());
  // Taking the bytes empties the outbox, so a second call gives nothing.
  EXPECT_EQ(Connection.TakeSentBytes(), "");
  EXPECT_EQ(LinesWith("Reg:"), std::vector<std::string>{"Reg: User validation successfull Alice@10.0.0.9"});
}

TEST_F(SocketFreeTest, AClientThatDoesNotReadIsClosedAtTheOutboxBound) {
  TQorvexServerConnection& Connection = Server.AddSocketFreeConnection("10.0.0.9");
  const std::string Pings(64 * 1024, static_cast<char>(Id::nmPing));
  // The answers to the pings are never taken, so they pile up to the bound. The limit on
  // BytesReceived ends the loop if the connection should fail to close.
  while (!Connection.Closing && Server.BytesReceived < 2 * kMaxNetQueuedBytes) {
    Connection.ReceiveBytes(Pings);
  }
  EXPECT_TRUE(Connection.Closing);
  // What was queued up to the bound is still there after closing, and not a byte more.
  EXPECT_EQ(Connection.TakeSentBytes().size(), kMaxNetQueuedBytes);
  EXPECT_EQ(Lines, std::vector<std::string>{"Error: Socket: " + std::string(std::strerror(ENOBUFS)) +
                                            " Code: " + std::to_string(ENOBUFS)});
  // Closing is just a mark at first; CheckConnections takes the connection off the list.
  Server.CheckConnections();
  EXPECT_EQ(Server.ConnectionListCount(), 0);
}

TEST_F(SocketFreeTest, BytesBeyondTheInboxBoundCloseTheConnection) {
  TQorvexServerConnection& Connection = Server.AddSocketFreeConnection("10.0.0.9");
  // A login whose nick never ends: the inbox holds the largest message and one read, no more.
  Connection.ReceiveBytes(std::string("\x04\x00\x00\xFF\xFF", 5));
  // Together with the five bytes above this is five more than the inbox may hold.
  Connection.ReceiveBytes(std::string(kMaxFrameBytesToServer + kNetReadBytes, 'n'));
  EXPECT_TRUE(Connection.Closing);
  EXPECT_EQ(LinesWith("Error: Socket:").size(), 1u);
  EXPECT_EQ(Connection.TakeSentBytes(), "");
}

TEST_F(SocketFreeTest, BroadcastsReachAdmittedConnectionsExceptTheOneNamed) {
  TQorvexServerConnection& First = Server.AddSocketFreeConnection("10.0.0.1");
  TQorvexServerConnection& Second = Server.AddSocketFreeConnection("10.0.0.2");
  TQorvexServerConnection& Visitor = Server.AddSocketFreeConnection("10.0.0.3");
  First.ReceiveBytes(ConnectMessage(kNetProtocolVersion, ClientID(10)));
  Second.ReceiveBytes(ConnectMessage(kNetProtocolVersion, ClientID(20)));
  // Drops the answers to the connect messages, so that only broadcasts are compared below. Visitor
  // sent no connect message and is therefore not admitted.
  for (TQorvexServerConnection* Each : {&First, &Second, &Visitor}) Each->TakeSentBytes();
  Server.SettingsChanged();
  Server.BroadcastBuffer.Clear();
  // The player named here is left out, so First gets only the 0x18 of SettingsChanged. With an
  // empty buffer the message is its single byte 0x1A.
  Server.Broadcast(Id::nmMapChangeNow, First.Player->PlayerID);
  EXPECT_EQ(SplitMessages(First.TakeSentBytes()), std::vector<std::string>{"\x18"});
  EXPECT_EQ(SplitMessages(Second.TakeSentBytes()), (std::vector<std::string>{"\x18", "\x1A"}));
  EXPECT_EQ(Visitor.TakeSentBytes(), "");
  EXPECT_EQ(Server.BroadcastBuffer.Size(), 0);
}

TEST_F(SocketFreeTest, PlayerIDsFallBackToTheLowestFreeOneAndRunOut) {
  uint16_t PlayerID = 0;
  ASSERT_TRUE(Server.DrawPlayerID(PlayerID));
  EXPECT_GE(PlayerID, 1);
  EXPECT_LE(PlayerID, 4000);
  // Every id a draw can give (no connections: 1 to 4000) is taken.
  for (uint32_t Taken = 1; Taken <= 4000; ++Taken) {
    // The 17th player takes 4001 instead, which leaves 17 as the one free id from 1 to 4000.
    Server.Players.Add().PlayerID = static_cast<uint16_t>(Taken == 17 ? 4001 : Taken);
  }
  ASSERT_TRUE(Server.DrawPlayerID(PlayerID));
  EXPECT_EQ(PlayerID, 17);
  // 4001 is in use already. With these and the 17 added below, each id from 1 to 65535 is taken,
  // and the draw fails rather than giving 0.
  for (uint32_t Taken = 4002; Taken <= 65535; ++Taken) {
    Server.Players.Add().PlayerID = static_cast<uint16_t>(Taken);
  }
  Server.Players.Add().PlayerID = 17;
  EXPECT_FALSE(Server.DrawPlayerID(PlayerID));

  // A visitor for whom no id is left is told that the server is full and is then closed.
  TQorvexServerConnection& Connection = Server.AddSocketFreeConnection("10.0.0.9");
  Connection.ReceiveBytes(ConnectMessage(kNetProtocolVersion, ClientID(1)));
  EXPECT_EQ(Connection.TakeSentBytes(),
            MessageU16(Id::nmConnect, static_cast<uint16_t>(TNetErrorCode::neServerIsFull)));
  EXPECT_TRUE(Connection.Closing);
}

TEST_F(SocketFreeTest, FindNickIgnoresASCIICaseAndSkipsTheOwnPlayer) {
  TQorvexServerConnection& First = Server.AddSocketFreeConnection("10.0.0.1");
  // 0xC4 and 0xE4 are the two cases of one letter in Latin-1, but only A to Z are compared without
  // regard to case, so they stay different.
  First.ReceiveBytes(ConnectMessage(kNetProtocolVersion, ClientID(10)) + LoginMessage("\xC4rger"));
  const uint16_t OwnID = First.Player->PlayerID;
  EXPECT_EQ(Server.FindNick("\xC4RGER", 0), First.Player);
  EXPECT_EQ(Server.FindNick("\xE4rger", 0), nullptr);  // not an ASCII letter
  EXPECT_EQ(Server.FindNick("\xC4rger", OwnID), nullptr);
  // The nick is in use, so a number is added. With the player's own id given, the nick does not
  // collide with itself.
  EXPECT_EQ(Server.UniqueNick("\xC4rger", 0), "\xC4rger (1)");
  EXPECT_EQ(Server.UniqueNick("\xC4rger", OwnID), "\xC4rger");
}

TEST_F(SocketFreeTest, CountsTellSocketsLoggedInPlayersAndPlayersInTheGame) {
  EXPECT_EQ(Server.MapChangeTimer.Interval(), std::chrono::milliseconds(20000));
  EXPECT_FALSE(Server.MapChangeTimer.Enabled());
  EXPECT_EQ(Server.Advertiser.Port(), kServerAdvertiserPort);
  EXPECT_FALSE(Server.Advertiser.Active());
  TQorvexServerConnection& Player = Server.AddSocketFreeConnection("10.0.0.1");
  TQorvexServerConnection& Admitted = Server.AddSocketFreeConnection("10.0.0.2");
  Server.AddSocketFreeConnection("10.0.0.3");
  Player.ReceiveBytes(ConnectMessage(kNetProtocolVersion, ClientID(10)) + LoginMessage("Alice"));
  Admitted.ReceiveBytes(ConnectMessage(kNetProtocolVersion, ClientID(20)));
  // False counts all three connections; true counts only Alice, who has logged in.
  EXPECT_EQ(Server.ConnectionCount(false), 3);
  EXPECT_EQ(Server.ConnectionCount(true), 1);
  EXPECT_EQ(Server.InGameCount(), 0);
  // Loading, playing in a team and being dead count as in the game. Being logged in without such a
  // mode does not, and neither does watching.
  for (const uint16_t Mode : {kPlayerModeLoading, kPlayerModeTeam2, kPlayerModeDead}) {
    Player.Player->PlayerMode = Mode;
    EXPECT_EQ(Server.InGameCount(), 1) << Mode;
  }
  Player.Player->PlayerMode = kPlayerModeSpectator;
  EXPECT_EQ(Server.InGameCount(), 0);
}

TEST_F(SocketFreeTest, ABanOfAPlayerLastsThroughTheIDListsFile) {
  TQorvexServerConnection& Connection = Server.AddSocketFreeConnection("10.0.0.1");
  Connection.ReceiveBytes(ConnectMessage(kNetProtocolVersion, ClientID(10)) + LoginMessage("Alice"));
  ASSERT_TRUE(Server.BanPlayer(Connection.Player->PlayerID));
  const std::string File = (Folders.Config() / "ServerIDs.qBl").string();
  ASSERT_TRUE(Server.SaveIDLists(File));
  // A second server that knows nothing but the file must refuse the player too.
  TQorvexServer Later;
  Later.LoadIDLists(File);
  EXPECT_TRUE(Later.IDLists.IsBanned(ClientID(10)));
  EXPECT_GE(Later.IDLists.Visited.IndexOf(ClientID(10)), 0);
}

}  // namespace
}  // namespace qorvex::test
