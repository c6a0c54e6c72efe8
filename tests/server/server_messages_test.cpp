/*
 * Drives a running server with raw message bytes from three logged-in clients and compares what
 * each of them receives, what the server then holds about the players and what it logs. One table
 * of messages serves four tests: sent row by row, sent from a connection that has not logged in,
 * sent byte by byte and sent all in one go. Its rows build on each other, so their order matters.
 * The remaining tests start from a fresh server and look at single messages at their limits: full
 * lists, refused requests, clashing nicks, numbers that are not finite. Each check first syncs
 * with the clients, so that an expected silence is really a silence and not an answer still on its
 * way.
 */
#include "server/server_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/random_generator.h"
#include "level/level.h"
#include "net/game_player.h"
#include "net/net_message_layout.h"
#include "net/net_reader.h"
#include "net/net_string.h"
#include "net/server_info_answer.h"
#include "net/server_settings.h"
#include "server/qorvex_server.h"
#include "support/client_simulator.h"
#include "support/hex_bytes.h"
#include "support/map_fixture.h"
#include "support/net_frames.h"
#include "support/net_poll.h"
#include "support/temp_dir.h"
#include "support/vector_expect.h"
#include "logged_in_clients_fixture.h"

namespace qorvex {
namespace {

using test::Concatenated;
using test::HexBytes;
using test::PollNetworkUntil;
using test::TClientSimulator;
using test::ToHex;

// x 1, y 2, z 3; angles 0, 90, 0; colour FF 80 00; flags 0x85 (floor 5, running).
#define POSITION "0000803F 00000040 00004040 00000000 0000B442 00000000 FF8000 85"
// The same 28 bytes (six floats, three colour bytes, one flag byte) for a player that has not sent
// a position yet.
#define ZERO_POSITION "00000000 00000000 00000000 00000000 00000000 00000000 000000 00"
// Kind 1, position (1, 2, 3), direction (1, 0, 0), unit vector bytes.
#define FIRE "0100 0000803F 00000040 00004040 0000803F 00000000 00000000 FE 7F 7F"
// Four 32-bit values, little endian, the menu id 7 first. With the message id in front a menu
// state takes 17 bytes.
#define MENU_STATE "07000000 01000000 02000000 AABBCCDD"
// "Fixture Server", "Fixture.qMp", "Pictures.qGl"; the counts 3 logged in, 32, 0 in the game, 8;
// no password.
#define SHORT_INFO                                                                        \
  "0A00 0E00 46697874757265205365727665 72 0B00 46697874757265 2E714D70 0C00 5069637475" \
  "726573 2E71476C 0300 2000 0000 0800 00"

// A is Alice, B is Bob and C is Carol; all three start in the lobby.
class ServerMessagesTest : public test::LoggedInClientsTest {
 protected:
  // The whole table as one stream, sent by Send: A, B and C receive what the rows give one by
  // one, and the log holds their lines in order.
  void RunWholeTable(const std::function<void(const std::string&)>& Send);
};

// One message of the table, sent by A; what A, B and C receive (each client's messages as one
// hex text) and the log lines. The rows run in order on one server: the nick, the mode and the
// position carry over.
struct TMessageCase {
  const char* Name;
  // Hex text in which {A}, {B}, {C} and {SETTINGS} stand for values of the running server; Expand
  // puts them in and turns the text into bytes.
  const char* Sent;
  const char* ToA;
  const char* ToB;
  const char* ToC;
  std::vector<std::string> Log;
  // False where a connection without a login gets the same result as A. For the rows that expect
  // neither an answer nor a log line the flag makes no difference.
  bool NeedsLogin = true;
};

// A new row has to fit the state left by those before it. The nick row turns Alice into Dave, so
// later log lines name Dave; the mode row takes A out of the lobby, which is why the same shot is
// dropped before it and relayed after it. In the first row A asks for player 0, which is A itself,
// and is given player 1, Bob.
const std::vector<TMessageCase>& MessageCases() {
  // Built once and shared by the tests. The rows keep their placeholders, since the player ids are
  // known only to a fixture whose clients have logged in.
  static const std::vector<TMessageCase> Cases = {
      {"player info 0 skips the sender", "05 00000000",
       "05 01000000 {B} 0300 426F62 0000 0A00 0100 0000", "", "", {}},
      {"player info 2", "05 02000000", "05 02000000 {C} 0500 4361726F6C 0000 0A00 0100 0000", "",
       "", {}},
      {"chat", "07 0500 48656C6C6F", "", "07 {A} 0500 48656C6C6F", "07 {A} 0500 48656C6C6F",
       {"Chat: Alice: Hello"}},
      {"nick", "09 0400 44617665", "09 {A} 0400 44617665", "09 {A} 0400 44617665",
       "09 {A} 0400 44617665",
       {"Log: Alice@127.0.0.1: Query new nick name",
        "Log: Alice@127.0.0.1: changed nick to Dave"}},
      {"server settings", "0E", "{SETTINGS}", "", "", {"Log: 127.0.0.1: Query server info"},
       false},
      {"short server info", "1C", "1C " SHORT_INFO, "", "",
       {"Log: 127.0.0.1: Query short server info"}, false},
      {"big server info", "1D", "1D " SHORT_INFO " C3F51C41 0000C842 01 01", "", "",
       {"Log: 127.0.0.1: Query big server info"}, false},
      {"own position echoed", "0F " POSITION, "0F {A} " POSITION, "", "", {}},
      {"position of B", "10 {B}", "10 {B} " ZERO_POSITION, "", "", {}},
      {"position of nobody", "10 0000", "", "", "", {}},
      {"animation", "12 0700", "", "12 {A} 0700", "12 {A} 0700", {}},
      {"weapon", "13 0300", "13 {A} 0300", "13 {A} 0300", "13 {A} 0300", {}},
      {"fire in the lobby dropped", "14 " FIRE, "", "", "", {}},
      {"mode", "15 0500", "15 {A} 0500", "15 {A} 0500", "15 {A} 0500",
       {"Log: Dave@127.0.0.1: Query new use mode", "Log: Dave@127.0.0.1: New use mode: Team 1"}},
      {"fire while playing", "14 " FIRE, "14 " FIRE, "14 " FIRE, "14 " FIRE, {}},
      // Start marker 1 at (-3, 0, 4) raised by the first physics value 1.8; rotation (90, 90, 0);
      // the colour and flags as the position above left them.
      {"respawn at marker 1", "11 0100",
       "11 0500 000040C0 6666E63F 00008040 0000B442 0000B442 00000000 FF8000 85 15 {A} 0500",
       "15 {A} 0500", "15 {A} 0500",
       {"Log: Dave@127.0.0.1: Query respawn", "Log: Dave@127.0.0.1: Respawn successfull"}},
      {"join match", "17", "17 01", "", "", {"Log: Dave@127.0.0.1: Query join match granted"}},
      {"player damage ignored", "16", "", "", "", {}, false},
      // A map request for a file the map folder does not hold: status 402.
      {"file request", "1E 00 0A00 6E6F737563682E714D70", "1F 9201", "", "", {}},
      {"menu state", "26 " MENU_STATE, "", "26 " MENU_STATE, "26 " MENU_STATE, {}},
      {"menu state query", "27 07000000", "27 01 " MENU_STATE, "", "",
       {"Log: Dave@127.0.0.1: Query Menu State for id 7"}},
      {"unknown id", "C8", "", "", "", {}, false},
  };
  return Cases;
}

TEST_F(ServerMessagesTest, EachMessageAnswersRelaysAndLogsAsTheTableSays) {
  for (const TMessageCase& Case : MessageCases()) {
    SCOPED_TRACE(Case.Name);
    A().Send(Expand(Case.Sent));
    // Takes the messages of all three clients, so a row with an empty text also proves that
    // nothing went to that client.
    const std::vector<std::string> Received = SyncAndTake();
    EXPECT_EQ(ToHex(Received[0]), ToHex(Expand(Case.ToA)));
    EXPECT_EQ(ToHex(Received[1]), ToHex(Expand(Case.ToB)));
    EXPECT_EQ(ToHex(Received[2]), ToHex(Expand(Case.ToC)));
    // TakeLog also empties the log, which leaves each row with its own lines only.
    EXPECT_EQ(TakeLog(), Case.Log);
  }
  // Some rows answer only the other clients, so what was stored for A is checked at the end.
  // Position and view come from the respawn, the last row to move A, while running and floor 5
  // come from flags 0x85 of the earlier position row and outlive the respawn.
  const TQorvexGamePlayer& Player = PlayerOf(A());
  EXPECT_EQ(Player.Nick, "Dave");
  EXPECT_EQ(Player.PlayerMode, kPlayerModeTeam1);
  EXPECT_EQ(Player.Animation, 7);
  EXPECT_EQ(Player.Weapon, 3);
  test::ExpectNear(Player.Position, {-3, 1.8, 4}, "position");
  test::ExpectNear(Player.ViewDirection, {90, 90, 0}, "view direction");
  EXPECT_TRUE(Player.Running);
  EXPECT_EQ(Player.WalkOnMatType, 5);
}

// D is connected but never logs in. It may ask for the server's settings and infos; its other
// messages must change nothing, reach nobody and leave no log line.
TEST_F(ServerMessagesTest, MessagesFromAConnectionNotLoggedInAreDroppedButTheQueries) {
  TClientSimulator D(4);
  ASSERT_TRUE(D.Connect(Server.BoundPort()));
  ASSERT_TRUE(D.Admit());
  // Drops what was logged while D connected, so that the first row compares only its own lines.
  Log.clear();
  for (const TMessageCase& Case : MessageCases()) {
    SCOPED_TRACE(Case.Name);
    D.Send(Expand(Case.Sent));
    ASSERT_TRUE(D.Sync());
    const std::vector<std::string> Received = SyncAndTake();
    // The info answers still count 3 logged in, as D itself does not count.
    EXPECT_EQ(ToHex(Concatenated(D.Take())), Case.NeedsLogin ? "" : ToHex(Expand(Case.ToA)));
    for (const std::string& Bytes : Received) EXPECT_EQ(ToHex(Bytes), "");
    EXPECT_EQ(TakeLog(), Case.NeedsLogin ? std::vector<std::string>{} : Case.Log);
  }
  // A and the menu states are as they were at the start, so the dropped messages were not carried
  // out silently either.
  const TQorvexGamePlayer& Player = PlayerOf(A());
  EXPECT_EQ(Player.Nick, "Alice");
  EXPECT_EQ(Player.PlayerMode, kPlayerModeInLobby);
  EXPECT_EQ(Server.MenuStates.Count(), 0);
}

// Joins the rows into one stream and compares each client's whole stream once. A message cut at
// the wrong byte would shift everything behind it, so one such error shows in the comparison. Send
// decides only how the bytes are split up.
void ServerMessagesTest::RunWholeTable(const std::function<void(const std::string&)>& Send) {
  std::string Sent;
  std::string ToA;
  std::string ToB;
  std::string ToC;
  std::vector<std::string> Lines;
  for (const TMessageCase& Case : MessageCases()) {
    // The ids and the settings message stay as they are through the table.
    Sent += Expand(Case.Sent);
    ToA += Expand(Case.ToA);
    ToB += Expand(Case.ToB);
    ToC += Expand(Case.ToC);
    Lines.insert(Lines.end(), Case.Log.begin(), Case.Log.end());
  }
  Send(Sent);
  const std::vector<std::string> Received = SyncAndTake();
  EXPECT_EQ(ToHex(Received[0]), ToHex(ToA));
  EXPECT_EQ(ToHex(Received[1]), ToHex(ToB));
  EXPECT_EQ(ToHex(Received[2]), ToHex(ToC));
  EXPECT_EQ(TakeLog(), Lines);
}

// Every message is cut at each of its bytes, so the server has to keep an incomplete one until the
// rest arrives.
TEST_F(ServerMessagesTest, MessagesSentByteByByteAnswerAsWhole) {
  RunWholeTable([this](const std::string& Bytes) { SendByteByByte(A(), 0, Bytes); });
}

// The opposite case: many messages can arrive in one read, and the server has to go on to the next
// one after a message it drops or ignores.
TEST_F(ServerMessagesTest, MessagesSentInOneSendAnswerAsWhole) {
  RunWholeTable([this](const std::string& Bytes) { A().Send(Bytes); });
}

// The answer past the end is the message id and -1 with no player data, five bytes in all.
TEST_F(ServerMessagesTest, PlayerInfoPastTheEndIsMinusOne) {
  struct TInfoCase {
    TClientSimulator* Sender;
    const char* Sent;
  };
  // C is the last player: asking for itself moves past the end.
  for (const TInfoCase& Case : {TInfoCase{&C(), "05 02000000"}, TInfoCase{&A(), "05 03000000"},
                                TInfoCase{&A(), "05 FFFFFFFF"}}) {
    SCOPED_TRACE(Case.Sent);
    Case.Sender->Send(HexBytes(Case.Sent));
    ASSERT_TRUE(Case.Sender->Sync());
    EXPECT_EQ(ToHex(Concatenated(Case.Sender->Take())), "05FFFFFFFF");
  }
  // Destroying the simulators of B and C closes their connections. The server notices this only
  // while the network is polled, so without the wait below the request could still find Bob.
  Clients.resize(1);
  ASSERT_TRUE(PollNetworkUntil([this] { return Server.Players.Count() == 1; }));
  // Throws away what reached A in the meantime, so that only the answer is compared. Player 0 is
  // now A itself with nobody after it, hence -1 again.
  A().Take();
  A().Send(HexBytes("05 00000000"));
  ASSERT_TRUE(A().Sync());
  EXPECT_EQ(ToHex(Concatenated(A().Take())), "05FFFFFFFF");
}

TEST_F(ServerMessagesTest, ChatOfNoBytesOrBeyondItsBoundIsDroppedAndControlBytesLogAsBlanks) {
  using namespace std::string_literals;
  const std::string Forged = "hi\r\nAdmin - Shut down server initiated";
  struct TChatCase {
    std::string Text;
    // Empty means that the chat is dropped: the loop then expects no relay either.
    std::vector<std::string> Log;
  };
  const TChatCase Cases[] = {
      {"", {}},
      {std::string(1025, 'x'), {}},
      {Forged, {"Chat: Alice: hi  Admin - Shut down server initiated"}},
      {"\x1b[2J\x7f"s, {"Chat: Alice:  [2J "}},
  };
  // Only the log line is altered. ESC and DEL each become a blank, so ESC [2J DEL logs as " [2J ",
  // while B and C get the original bytes.
  for (const TChatCase& Case : Cases) {
    SCOPED_TRACE(Case.Text.size());
    TMemoryStream Message;
    BeginNetMessage(Message, TNetMessageId::nmChat);
    WriteString(Message, Case.Text);
    A().Send(Message);
    // The ping right after the message is answered: the whole frame was skipped.
    const std::vector<std::string> Received = SyncAndTake();
    EXPECT_EQ(Received[0], "");
    // The relay carries the text as it came.
    const std::string Relay =
        Case.Log.empty() ? "" : Expand("07 {A}") + std::string(Message.Bytes().substr(1));
    // The expected relay is the sent message with A's player id put in behind the message id.
    EXPECT_EQ(ToHex(Received[1]), ToHex(Relay));
    EXPECT_EQ(Received[2], Received[1]);
    EXPECT_EQ(TakeLog(), Case.Log);
  }
}

// The answer's second byte is 1 for granted and 0 for denied. Both reasons for a denial give the
// same answer and log line, so the test has to bring them about one at a time.
TEST_F(ServerMessagesTest, JoinMatchIsDeniedWhileAMapChangeIsPendingOrTheGameIsFull) {
  A().Send(HexBytes("17"));
  ASSERT_TRUE(A().Sync());
  EXPECT_EQ(ToHex(Concatenated(A().Take())), "1701");
  // Starts the delay before the change; until it ends, the change counts as pending.
  Server.ChangeMap();
  SyncAndTake();
  Log.clear();
  A().Send(HexBytes("17"));
  ASSERT_TRUE(A().Sync());
  EXPECT_EQ(ToHex(Concatenated(A().Take())), "1700");
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Log: Alice@127.0.0.1: Query join match denied"});
  // Stops the pending change, so that the next denial can come only from the number of players.
  Server.MapChangeTimer.SetEnabled(false);
  // Mode 5 is Team 1: B takes the one place that MaxPlayers = 1 leaves, and A is refused.
  B().Send(HexBytes("15 0500"));
  SyncAndTake();
  Server.Settings.MaxPlayers = 1;
  Log.clear();
  A().Send(HexBytes("17"));
  ASSERT_TRUE(A().Sync());
  EXPECT_EQ(ToHex(Concatenated(A().Take())), "1700");
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Log: Alice@127.0.0.1: Query join match denied"});
  // B, still in the game after a map change (modes are kept), holds its own place.
  B().Send(HexBytes("17"));
  ASSERT_TRUE(B().Sync());
  EXPECT_EQ(ToHex(Concatenated(B().Take())), "1701");
}

// A refused nick goes to nobody, not even back to the sender, and leaves the old one in place. An
// accepted nick may come back altered, so clients have to take the name from the relay and not
// from their own request.
TEST_F(ServerMessagesTest, NickIsDeniedOrMadeUniqueAndFitsTheReadersBound) {
  Server.Settings.UserCanChangeNick = false;
  A().Send(HexBytes("09 0400 44617665"));
  EXPECT_EQ(SyncAndTake(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Log: Alice@127.0.0.1: Query new nick name",
                                                 "Log: Alice@127.0.0.1: Query new nick name denied"}));
  EXPECT_EQ(PlayerOf(A()).Nick, "Alice");

  Server.Settings.UserCanChangeNick = true;
  struct TNickCase {
    std::string OfB;  // B's nick, set first
    std::string Sent;
    std::string Stored;
  };
  const std::string LongB(127, 'B');
  // Nicks are compared without regard to case, so BOB clashes with Bob and carol with C's Carol.
  // In the last row 127 + 4 bytes would make 131; cutting the name to 124 gives 128 with the
  // suffix.
  const TNickCase Cases[] = {
      {"Bob", "BOB", "BOB (1)"},
      {"Bob", "carol", "carol (1)"},
      // Cut so that the suffix fits 128 bytes.
      {LongB, std::string(127, 'b'), std::string(124, 'b') + " (1)"},
  };
  for (const TNickCase& Case : Cases) {
    SCOPED_TRACE(Case.Sent);
    // Set directly on the server, so no nick message for B mixes with the relay checked below.
    PlayerOf(B()).Nick = Case.OfB;
    TMemoryStream Message;
    TQorvexGamePlayer::WriteNickRequest(Message, Case.Sent);
    A().Send(Message);
    const std::vector<std::string> Received = SyncAndTake();
    EXPECT_EQ(PlayerOf(A()).Nick, Case.Stored);
    // B reads the relay with the viewer's bounds.
    TNetReader Reader{std::string_view(Received[1]).substr(1)};
    uint16_t PlayerID = 0;
    std::string Nick;
    ASSERT_TRUE(Reader.ReadU16(PlayerID));
    // Fails for a nick outside the bounds, so a stored name that was too long would be caught here
    // and not only in the comparison.
    ASSERT_TRUE(ReceiveString(Reader, kMinNickBytes, kMaxNickBytes, Nick));
    EXPECT_EQ(PlayerID, A().PlayerID);
    EXPECT_EQ(Nick, Case.Stored);
    EXPECT_EQ(Received[0], Received[1]);
    EXPECT_EQ(Received[2], Received[1]);
    // The list of visitors is searched by the client's ID, not by its player id, and has to hold
    // the nick as stored, suffix included.
    const TUniqueIDListEntry* Visit =
        Server.IDLists.Visited.GetEntry(Server.IDLists.Visited.IndexOf(A().ID));
    ASSERT_NE(Visit, nullptr);
    EXPECT_EQ(Visit->LastNick, Case.Stored);
  }
}

TEST_F(ServerMessagesTest, RespawnPlacesThePlayerAtItsStartMarker) {
  struct TRespawnCase {
    // An index into the start markers; -2 asks for a random one.
    int16_t StartPlace;
    TVec3d Position;
    TVec3d Rotation;
  };
  // The random place: the marker the seeded generator draws among the three.
  const uint32_t Seed = 77;
  // The map's three markers with their height already raised by 1.8.
  const TVec3d Markers[] = {{1, 1.8, 2}, {-3, 1.8, 4}, {40, 1.8, 5}};
  // Repeats the server's draw with a second generator of the same seed. This holds only while the
  // server makes that draw first after being seeded and with the same bound of 3.
  const TVec3d Drawn = Markers[TRandomGenerator(Seed).NextBelow(3)];
  const TRespawnCase Cases[] = {
      {0, Markers[0], {90, 90, 0}},
      {2, Markers[2], {90, 90, 0}},
      {-2, Drawn, {90, 90, 0}},
      // No such marker: the origin and no rotation.
      {9, {0, 0, 0}, {0, 0, 0}},
  };
  for (const TRespawnCase& Case : Cases) {
    SCOPED_TRACE(Case.StartPlace);
    // Back to the lobby, so that each case goes through the change to Team 1 and logs it. The
    // respawn in the table starts in Team 1 and has no such line.
    PlayerOf(A()).PlayerMode = kPlayerModeInLobby;
    // Seeded anew for each case, as a draw made by an earlier one would move the result.
    Server.Random.SetSeed(Seed);
    TMemoryStream Message;
    TQorvexGamePlayer::WriteRespawnRequest(Message, Case.StartPlace);
    A().Send(Message);
    const std::vector<std::string> Received = SyncAndTake();
    const TQorvexGamePlayer& Player = PlayerOf(A());
    EXPECT_EQ(Player.PlayerMode, kPlayerModeTeam1);
    test::ExpectNear(Player.Position, Case.Position, "position");
    test::ExpectNear(Player.ViewDirection, Case.Rotation, "rotation");
    // The expected position bytes come from the player as stored, whose position and rotation were
    // just checked against the case.
    TMemoryStream Block;
    Player.WritePosition(Block);
    // A gets the respawn answer first, with mode 5 and the position block, and then the mode
    // message. B and C get the mode message alone and are not told the place.
    EXPECT_EQ(ToHex(Received[0]),
              ToHex("\x11" + Expand("0500") + std::string(Block.Bytes()) + Expand("15 {A} 0500")));
    EXPECT_EQ(ToHex(Received[1]), ToHex(Expand("15 {A} 0500")));
    EXPECT_EQ(ToHex(Received[2]), ToHex(Expand("15 {A} 0500")));
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"Log: Alice@127.0.0.1: Query respawn",
                                        "Log: Alice@127.0.0.1: Respawn - user mode changed to Team 1",
                                        "Log: Alice@127.0.0.1: Respawn successfull"}));
  }
}

TEST_F(ServerMessagesTest, MapChangeKeepsModesAndTypesAndForgetsMenuStates) {
  // Two messages in one send: mode 6, which is Team 2, and the menu state that the map change has
  // to forget.
  A().Send(HexBytes("15 0600 26 " MENU_STATE));
  SyncAndTake();
  // Short enough for the change to take place during the poll below; it has to be set before
  // ChangeMap starts the wait.
  Server.SetMapChangeDelay(std::chrono::milliseconds(1));
  Server.ChangeMap();
  ASSERT_TRUE(PollNetworkUntil([this] { return C().MessageCount() >= 3; }));
  EXPECT_EQ(PlayerOf(A()).PlayerMode, kPlayerModeTeam2);
  EXPECT_EQ(PlayerOf(B()).PlayerMode, kPlayerModeInLobby);
  for (const auto& Client : Clients) EXPECT_EQ(PlayerOf(*Client).PlayerType, kPlayerTypeNormal);
  SyncAndTake();
  B().Send(HexBytes("27 07000000"));
  ASSERT_TRUE(B().Sync());
  // The byte after the id is 0 for a menu that is not known, against 1 in the tests where it is.
  // The asked id 7 comes back and the other three values are zero.
  EXPECT_EQ(ToHex(Concatenated(B().Take())), ToHex(HexBytes("27 00 07000000 00000000 00000000 00000000")));
}

TEST_F(ServerMessagesTest, MenuStatesAreAnsweredToOthersAndBounded) {
  A().Send(HexBytes("26 " MENU_STATE));
  SyncAndTake();
  B().Send(HexBytes("27 07000000"));
  ASSERT_TRUE(B().Sync());
  EXPECT_EQ(ToHex(Concatenated(B().Take())), ToHex(HexBytes("27 01 " MENU_STATE)));
  Log.clear();
  // 4096 ids in all, then two new ones.
  std::string Sent;
  // Makes kMaxMenuStates + 1 new ids. As id 7 already holds one place, kMaxMenuStates - 1 of them
  // fit and the last two are dropped.
  for (uint32_t MenuID = 100; MenuID < 100 + TQorvexMenuState::kMaxMenuStates + 1; ++MenuID) {
    TMemoryStream Message;
    BeginNetMessage(Message, TNetMessageId::nmMenuState);
    TStreamWriter Writer(Message);
    for (const uint32_t Value : {MenuID, 1u, 2u, 3u}) Writer.WriteUInt32(Value);
    Sent += Message.Bytes();
  }
  A().Send(Sent);
  const std::vector<std::string> Received = SyncAndTake();
  EXPECT_EQ(Server.MenuStates.Count(), TQorvexMenuState::kMaxMenuStates);
  // Only stored states are relayed, 17 bytes each. The two dropped ones share a single log line.
  EXPECT_EQ(Received[1].size(), 17u * (TQorvexMenuState::kMaxMenuStates - 1));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{
                           "Log: Alice@127.0.0.1: Menu states full; new menu ids are dropped"});
  // A known id is still stored and relayed.
  A().Send(HexBytes("26 07000000 09000000 02000000 AABBCCDD"));
  EXPECT_EQ(ToHex(SyncAndTake()[1]), ToHex(HexBytes("26 07000000 09000000 02000000 AABBCCDD")));
}

// 0000C07F is a NaN and 0000807F is infinity, both little endian. A bad position loses only the
// value concerned, whereas a bad shot is dropped whole.
TEST_F(ServerMessagesTest, NonFinitePositionsKeepTheOldValueAndNonFiniteShotsAreDropped) {
  A().Send(HexBytes("0F " POSITION));
  SyncAndTake();
  // x NaN: the stored x stays 1.
  A().Send(HexBytes("0F 0000C07F 00000040 00004040 00000000 0000B442 00000000 FF8000 85"));
  B().Send(Expand("10 {A}"));
  const std::vector<std::string> Received = SyncAndTake();
  // A is sent the corrected position, not its own bytes, and B is given the same one when it asks.
  EXPECT_EQ(ToHex(Received[0]), ToHex(Expand("0F {A} " POSITION)));
  EXPECT_EQ(ToHex(Received[1]), ToHex(Expand("10 {A} " POSITION)));
  EXPECT_EQ(PlayerOf(A()).Position.x, 1);

  // A shot from the lobby is dropped in any case, so A must be playing for the silence below to
  // say something about the numbers.
  A().Send(HexBytes("15 0500"));
  SyncAndTake();
  // The first shot has a NaN as x of its position, the second infinity as y of its direction.
  for (const char* Fire : {"14 0100 0000C07F 00000040 00004040 0000803F 00000000 00000000 FE 7F 7F",
                           "14 0100 0000803F 00000040 00004040 0000803F 0000807F 00000000 FE 7F 7F"}) {
    A().Send(HexBytes(Fire));
    EXPECT_EQ(SyncAndTake(), (std::vector<std::string>{"", "", ""})) << Fire;
  }
}

// The browser connects and asks straight away, with neither Admit nor a login, as someone choosing
// a server would.
TEST_F(ServerMessagesTest, QueriesFromAnUnadmittedSocketAnswerWithTheSettings) {
  Server.Settings.Password = "secret";
  // More than the 16-bit field can hold. The answers have to carry 65535; cutting off the upper
  // bits would give 4464.
  Server.Settings.MaxConnections = 70000;
  TClientSimulator Browser(9);
  ASSERT_TRUE(Browser.Connect(Server.BoundPort()));
  Browser.Send(HexBytes("0E 1C 1D"));
  ASSERT_TRUE(Browser.Sync());
  const std::vector<std::string> Answers = Browser.Take();
  ASSERT_EQ(Answers.size(), 3u);
  for (const std::string& Answer : Answers) {
    // Each answer has to be exactly one message as a client splits the stream, with no byte
    // missing or left over.
    test::ExpectOneFrame(TNetFrameContext(TNetDirection::ToClient), Answer);
  }
  TQorvexServerSettings Read;
  // The reader starts behind the message id, which is passed to the read function separately.
  TNetReader SettingsReader{std::string_view(Answers[0]).substr(1)};
  ASSERT_TRUE(Read.ReadFromSocket(SettingsReader, Answers[0][0]));
  EXPECT_EQ(Read.ServerName, "Fixture Server");
  EXPECT_EQ(Read.CurrentMap, "Fixture.qMp");
  EXPECT_EQ(Read.MaxConnections, 65535);
  // The short and the big answer are read by the same function into the same record, so their
  // common fields must agree.
  for (const std::string& Answer : {Answers[1], Answers[2]}) {
    TShortServerSettingsRec Info;
    TNetReader Reader{std::string_view(Answer).substr(1)};
    ASSERT_EQ(ReadServerInfoAnswer(Answer[0], Reader, Info), TServerInfoRead::Answered);
    EXPECT_EQ(Info.ServerName, "Fixture Server");
    EXPECT_EQ(Info.CurrentMap, "Fixture.qMp");
    EXPECT_EQ(Info.CurrentGallery, "Pictures.qGl");
    // A, B and C; the browser does not count, as it has not logged in. For the same reason its log
    // lines show an address without a nick.
    EXPECT_EQ(Info.Connections, 3);
    EXPECT_EQ(Info.MaxConnections, 65535);
    EXPECT_EQ(Info.MaxPlayers, 8);
    EXPECT_TRUE(Info.HasPassword);
  }
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Log: 127.0.0.1: Query server info",
                                                 "Log: 127.0.0.1: Query short server info",
                                                 "Log: 127.0.0.1: Query big server info"}));
}

}  // namespace
}  // namespace qorvex
