// The game client without a socket: whole messages fed to its handler, events and sends
// recorded (tests/support/game_client_trace.h); the senders byte for byte, their refusals, the
// position pacing, the player list's bounds, the list paging and the LAN info strings.
#include "net/game_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "net/net_inbox.h"
#include "platform/disk_path.h"
#include "platform/processor_info.h"
#include "support/engine_folders.h"
#include "support/game_client_trace.h"
#include "support/hex_bytes.h"
#include "support/net_frames.h"
#include "support/net_golden_messages.h"
#include "support/record_bytes.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::HexBytes;
using test::RecordBytes;
using test::TGameClientTrace;
using Lines = std::vector<std::string>;

// [u16 length][bytes]
RecordBytes& NetStr(RecordBytes& Bytes, std::string_view Text) {
  // Returning the same RecordBytes lets a caller go straight on to Bytes() after the last text.
  return Bytes.Int16(static_cast<int16_t>(Text.size())).Raw(Text);
}

// A player record as the server sends it in message 5.
std::string PlayerInfo(int32_t Index, uint16_t PlayerID, std::string_view Nick,
                       std::string_view Model = "Ghost", uint16_t Mode = kPlayerModeInLobby) {
  RecordBytes Bytes;
  Bytes.Int8(5).Int32(Index).Int16(static_cast<int16_t>(PlayerID));
  NetStr(Bytes, Nick);
  NetStr(Bytes, Model);
  // Type, mode and a closing zero, two bytes each. The client reads these after the two texts, so
  // the order of the calls is the order on the wire.
  Bytes.Int16(kPlayerTypeNormal).Int16(static_cast<int16_t>(Mode)).Int16(0);
  return Bytes.Bytes();
}

// Builds the messages that consist of an id and 16-bit fields only: id 21 with {7, 6} gives 15
// 0700 0600. The casts to signed types keep the bits, so ids above 127 or values above 32767 would
// survive too.
std::string IdAndShorts(uint8_t Id, std::initializer_list<uint16_t> Values) {
  RecordBytes Bytes;
  Bytes.Int8(static_cast<int8_t>(Id));
  for (const uint16_t Value : Values) Bytes.Int16(static_cast<int16_t>(Value));
  return Bytes.Bytes();
}

// The server's form of a chat carries the speaker's id before the text. The client's own chat
// message has the same id 7 but no player id, so the two are not interchangeable.
std::string Chat(uint16_t PlayerID, std::string_view Text) {
  RecordBytes Bytes;
  Bytes.Int8(7).Int16(static_cast<int16_t>(PlayerID));
  return NetStr(Bytes, Text).Bytes();
}

// As with the chat, the server names the player whose nick changes, while the client sends message
// 9 with the text alone.
std::string Nick(uint16_t PlayerID, std::string_view Text) {
  RecordBytes Bytes;
  Bytes.Int8(9).Int16(static_cast<int16_t>(PlayerID));
  return NetStr(Bytes, Text).Bytes();
}

// Id 41 makes a map entry and 43 a gallery entry; both have an index and two texts. The end of a
// list is the same id with index -1 and no texts, so it is written as plain hex in the tests.
std::string ListEntry(uint8_t Id, int32_t Index, std::string_view FileName,
                      std::string_view Name) {
  RecordBytes Bytes;
  Bytes.Int8(static_cast<int8_t>(Id)).Int32(Index);
  NetStr(Bytes, FileName);
  return NetStr(Bytes, Name).Bytes();
}

// A client admitted as PlayerID 7 and logged in, its sends and events so far forgotten.
class GameClient : public ::testing::Test {
 protected:
  // The two answers make the client send its login and its first request for the player list, and
  // raise the logged in event; all that is cleared. The client is still paging the player list
  // afterwards, so a record fed by a test makes it ask for the next one until index -1 is fed.
  void SetUp() override {
    Trace.Client.Player.Nick = "Visitor";
    Trace.Client.Player.ModelName = "Ghost";
    Trace.Feed(HexBytes("03 0000 0700"));
    Trace.Feed(HexBytes("04 0000 00"));
    Trace.Sent.clear();
    Trace.Events.clear();
  }

  TGameClientTrace Trace;
};

TEST(GameClientHandshake, AdmissionSendsTheLoginAndTheLoginAnswerStartsThePaging) {
  TGameClientTrace Trace;
  TQorvexClient& Client = Trace.Client;
  Client.Player.Nick = "Ali";
  Client.Player.ModelName = "Monkey";
  Client.GamePassword = "pw";
  Trace.Feed(HexBytes("03 0000 0700"));
  EXPECT_EQ(Client.Player.PlayerID, 7);
  ASSERT_EQ(Trace.Sent.size(), 1u);
  // The player id comes first, then nick and model with their lengths, and the game password is
  // the last text: 0200 7077 is "pw".
  EXPECT_EQ(Trace.Sent[0], HexBytes("04 0700 0300 416C69 0600 4D6F6E6B6579 0000 0000 0000"
                                    "0200 7077"));
  // Checks the bytes against the framing used for the direction to the server, so a message the
  // server could not cut out of the stream fails here.
  test::ExpectOneFrame(TNetFrameContext(TNetDirection::ToServer), Trace.Sent[0]);

  // The flag 1 announces a changed nick: seven bytes, "Ali (1)". The client takes it over in place
  // of the one it asked for.
  Trace.Feed(HexBytes("04 0000 01 0700 416C6920283129"));
  EXPECT_EQ(Client.Player.Nick, "Ali (1)");
  EXPECT_EQ(Trace.Events, Lines{"logged in"});
  ASSERT_EQ(Trace.Sent.size(), 2u);
  // The login answer starts the paging at index 0.
  EXPECT_EQ(Trace.Sent[1], HexBytes("05 00000000"));
  EXPECT_TRUE(Client.Connected());
}

TEST(GameClientHandshake, AnswersThatRefuseOrCannotBeReadEndAsTheDesignSays) {
  struct Case {
    const char* Hex;
    Lines Events;
    // Tells a refusal that the client closes on itself from one that leaves the connection to the
    // server.
    bool StaysConnected;
  };
  const Case Cases[] = {
      {"03 0900", {"error 9 0", "disconnected"}, false},
      {"04 1F00", {"error 31 0"}, true},  // the server closes the connection itself
      {"04 0000 01 0200 4142", {"disconnected"}, false},  // a changed nick of 2 bytes
      {"04 2A00", {"error 42 0"}, true},                   // an unknown status as it stands
      {"25 78000000", {"error 11 120", "disconnected"}, false},
      {"17", {"disconnected"}, false},  // a join answer without its byte
  };
  for (const Case& Each : Cases) {
    // A new client for each row, because several rows end the connection. Without an argument the
    // trace starts connected, with no socket behind it.
    TGameClientTrace Trace;
    Trace.Feed(HexBytes(Each.Hex));
    EXPECT_EQ(Trace.Events, Each.Events) << Each.Hex;
    EXPECT_EQ(Trace.Client.Connected(), Each.StaysConnected) << Each.Hex;
    // No answer here may lead to a login or a list request.
    EXPECT_TRUE(Trace.Sent.empty()) << Each.Hex;
  }
}

TEST_F(GameClient, PagingAsksForIndexPlusOneUntilMinusOne) {
  Trace.Feed(PlayerInfo(0, 3, "Alice"));
  Trace.Feed(PlayerInfo(1, 4, "Bob"));
  // Index -1 is the end mark and has no record behind it.
  Trace.Feed(HexBytes("05 FFFFFFFF"));
  // Not paging any more: a record no longer asks for the next.
  Trace.Feed(PlayerInfo(5, 9, "Carol"));
  // Index 0 asks for 1 and index 1 asks for 2. Carol's record at index 5 is still listed, but asks
  // for nothing because the paging is over.
  EXPECT_EQ(Trace.Sent, (Lines{HexBytes("05 01000000"), HexBytes("05 02000000")}));
  EXPECT_EQ(Trace.Events,
            (Lines{"list 3 Alice joined", "list 4 Bob joined", "list 9 Carol joined"}));
  EXPECT_FALSE(Trace.Client.PagingPlayers);
  EXPECT_EQ(Trace.Client.Players.Count(), 3);
}

TEST_F(GameClient, RecordOfAListedPlayerUpdatesItAndRaisesJoinedAgain) {
  Trace.Feed(PlayerInfo(0, 3, "Alice"));
  // The player is found by the id 3, not by the index, so the same entry gets the new nick and
  // mode. The event is the same as for a new player, and a handler has to cope with hearing of one
  // player twice.
  Trace.Feed(PlayerInfo(0, 3, "Alicia", "Ghost", kPlayerModeTeam1));
  EXPECT_EQ(Trace.Events, (Lines{"list 3 Alice joined", "list 3 Alicia joined"}));
  ASSERT_EQ(Trace.Client.Players.Count(), 1);
  EXPECT_EQ(Trace.Client.Players.GetPlayer(0)->PlayerMode, kPlayerModeTeam1);
}

TEST_F(GameClient, RecordWithTheOwnIdChangesTheOwnPlayerAndIsNotListed) {
  // Id 7 is the client's own. The server can change the own nick and mode this way, but the list
  // holds only the others.
  Trace.Feed(PlayerInfo(0, 7, "Visitor (2)", "Ghost", kPlayerModeSpectator));
  EXPECT_EQ(Trace.Client.Players.Count(), 0);
  EXPECT_EQ(Trace.Client.Player.Nick, "Visitor (2)");
  EXPECT_EQ(Trace.Client.Player.PlayerMode, kPlayerModeSpectator);
}

TEST_F(GameClient, NewPlayerWithoutItsModelPackageGetsMonkey) {
  test::EngineFolders Folders;
  // Only Ghost has a package on disk. The remaining rows cover a missing one, a name with a path
  // in it and an empty name.
  test::WriteFileBytes(Folders.Models() / "Ghost.qMd", "model");
  const struct {
    const char* Model;
    const char* Listed;
  } Cases[] = {{"Ghost", "Ghost"}, {"Missing", "Monkey"}, {"..\\Ghost", "Monkey"}, {"", "Monkey"}};
  // Each row uses a fresh id, since a record for an id already listed counts as an update and not
  // as a new player.
  uint16_t PlayerID = 20;
  for (const auto& Case : Cases) {
    Trace.Feed(PlayerInfo(0, PlayerID, "Other", Case.Model));
    const TQorvexGamePlayer* Listed =
        Trace.Client.Players.GetPlayer(Trace.Client.Players.IndexOfID(PlayerID++));
    ASSERT_NE(Listed, nullptr);
    EXPECT_EQ(Listed->ModelName, Case.Listed) << Case.Model;
  }
}

TEST_F(GameClient, ListHoldsAtMost1024OtherPlayers) {
  // Ending the paging first keeps the records below from each sending a request.
  Trace.Feed(HexBytes("05 FFFFFFFF"));
  // 1100 different ids, 76 more than the list takes.
  for (uint16_t PlayerID = 100; PlayerID < 1200; ++PlayerID) {
    Trace.Feed(PlayerInfo(0, PlayerID, "Someone"));
  }
  EXPECT_EQ(Trace.Client.Players.Count(), kMaxListedPlayers);
  // One event for each player listed and none for those left out.
  EXPECT_EQ(Trace.Events.size(), static_cast<size_t>(kMaxListedPlayers));
  // The records beyond were read and dropped: a listed player still updates.
  Trace.Feed(PlayerInfo(0, 100, "Renamed"));
  EXPECT_EQ(Trace.Client.Players.GetPlayer(0)->Nick, "Renamed");
}

TEST_F(GameClient, MessagesAboutPlayersReachTheOwnAndTheListedOnly) {
  Trace.Feed(PlayerInfo(0, 3, "Alice", "Ghost", kPlayerModeTeam1));
  Trace.Feed(HexBytes("05 FFFFFFFF"));
  // The joined event and the paging request of the set-up are dropped, so the first row starts
  // from empty records.
  Trace.Events.clear();
  Trace.Sent.clear();
  const std::string Position = HexBytes(test::kPositionBlockHex);
  // The rows run in order on one client and build on each other: Alice is renamed, leaves, comes
  // back and leaves again. Inserting or moving a row changes what the later ones should expect.
  const struct {
    std::string Message;
    Lines Events;
    Lines Sent;
  } Cases[] = {
      {IdAndShorts(21, {99, 5}), {}, {}},  // an unknown id: consumed, nothing changes
      {IdAndShorts(21, {7, 6}), {"mode 7 6"}, {}},
      {IdAndShorts(21, {3, 2}), {"mode 3 2"}, {}},
      {Chat(3, "hi"), {"chat Alice: hi"}, {}},
      {Chat(7, "own"), {}, {}},  // only listed players chat
      {Nick(3, "Alicia"), {"nick Alice -> Alicia"}, {}},
      {Nick(3, "Alicia"), {}, {}},  // unchanged
      {Nick(7, "Me too"), {"nick Visitor -> Me too own"}, {}},
      {Nick(55, "Stranger"), {}, {HexBytes("05 01000000")}},  // asks for index = count
      {IdAndShorts(19, {3, 4}), {"weapon 3 4"}, {}},
      {IdAndShorts(19, {98, 4}), {}, {}},
      {IdAndShorts(18, {3, 22}), {}, {}},
      {HexBytes("10 0300") + Position, {"moved 3 1 2 3"}, {}},
      {HexBytes("10 6300") + Position, {}, {}},
      {IdAndShorts(13, {12}), {"type 12"}, {}},
      {IdAndShorts(10, {3}), {"list 3 Alicia left"}, {}},
      {HexBytes("10 0300") + Position, {}, {}},  // the player found for 3 before is freed
      {PlayerInfo(0, 3, "Alice"), {"list 3 Alice joined"}, {}},
      {HexBytes("10 0300") + Position, {"moved 3 1 2 3"}, {}},  // the new record of 3
      {IdAndShorts(10, {3}), {"list 3 Alice left"}, {}},
      {IdAndShorts(10, {3}), {}, {}},
      {HexBytes("0B 04000000"), {}, {HexBytes("05 04000000")}},
      {HexBytes("18"), {}, {HexBytes("0E")}},
  };
  for (const auto& Case : Cases) {
    Trace.Feed(Case.Message);
    EXPECT_EQ(Trace.Events, Case.Events) << testing::PrintToString(Case.Message);
    EXPECT_EQ(Trace.Sent, Case.Sent) << testing::PrintToString(Case.Message);
    // Cleared after each row, so a row's lists hold only what its own message caused.
    Trace.Events.clear();
    Trace.Sent.clear();
  }
  // Type 12 came with message 13 and mode 6 with the second row; the later rows left both alone.
  EXPECT_EQ(Trace.Client.Player.PlayerType, kPlayerTypeAdmin);
  EXPECT_EQ(Trace.Client.Player.PlayerMode, 6);
}

TEST_F(GameClient, MapChangeNowSendsPlayingPlayersToTheLobby) {
  Trace.Feed(PlayerInfo(0, 3, "Alice", "Ghost", kPlayerModeTeam1));
  // Bob is still connecting, so the map change must not put him in the lobby.
  Trace.Feed(PlayerInfo(1, 4, "Bob", "Ghost", kPlayerModeConnecting));
  Trace.Events.clear();
  Trace.Feed(HexBytes("1A"));
  EXPECT_EQ(Trace.Client.Players.GetPlayer(0)->PlayerMode, kPlayerModeInLobby);
  EXPECT_EQ(Trace.Client.Players.GetPlayer(1)->PlayerMode, kPlayerModeConnecting);
  EXPECT_EQ(Trace.Client.Player.PlayerMode, kPlayerModeInLobby);
  // The own change of mode raises an event; Alice's change is made silently.
  EXPECT_EQ(Trace.Events, (Lines{"mode 7 1", "map change now"}));
}

TEST_F(GameClient, ServerStateMessagesFillTheSettingsAndRaiseTheirEvents) {
  // Two texts, the first empty and the second "Gal1", then 0x2A = 42 for the seed and 0x1E = 30,
  // which appears in the event.
  Trace.Feed(HexBytes("19 0000 0400 47616C31 2A000000 1E000000"));
  EXPECT_EQ(Trace.Client.Settings.CurrentPictures, "Gal1");
  EXPECT_EQ(Trace.Client.Settings.Seed, 42u);
  Trace.Feed(HexBytes("1B 0500 612E714D70 78563412"));
  EXPECT_EQ(Trace.Client.Settings.CurrentMap, "a.qMp");
  EXPECT_EQ(Trace.Client.Settings.MapCRC, 0x12345678u);
  Trace.Feed(HexBytes("26 01000000 02000000 03000000 04000000"));
  // The byte after the id picks the event: 1 gives menu 2 and 0 gives menu 1, while message 26
  // gives menu 0. The number after the flag is passed on as the first value.
  Trace.Feed(HexBytes("27 01 05000000 01000000 02000000 03000000"));
  Trace.Feed(HexBytes("27 00 05000000 00000000 00000000 00000000"));
  Trace.Feed(HexBytes("17 01"));
  Trace.Feed(HexBytes("17 00"));
  // The last three bytes are a vector packed to one byte per axis, b / 127 - 1: FE (254) gives 1,
  // 7F (127) gives 0 and 00 gives -1. The position and the first vector are full floats.
  Trace.Feed(HexBytes("14 0100 0000803F 00000040 00004040 0000803F 00000000 00000000 FE 7F 00"));
  EXPECT_EQ(Trace.Events,
            (Lines{"announced  30", "new map", "menu 0 1 2 3 4", "menu 2 5 1 2 3",
                   "menu 1 5 0 0 0", "join granted", "join refused",
                   "fire 1 1 2 3 1 0 0 1.000 0.000 -1.000"}));
}

TEST_F(GameClient, ListEntriesCountOnlyWhileTheClientPagesThatList) {
  // Unsolicited entries raise nothing and ask for nothing.
  Trace.Feed(ListEntry(41, 0, "a.qMp", "A"));
  Trace.Feed(HexBytes("3A 00000000 01000000 EFCDAB00 10000000 78563412 000000004079E640"));
  EXPECT_TRUE(Trace.Events.empty());
  EXPECT_TRUE(Trace.Sent.empty());

  // The request opens the run for the map list. From here each map entry raises its event and asks
  // for the index after it, until -1 comes.
  ASSERT_TRUE(Trace.Client.RequestMapList());
  Trace.Feed(ListEntry(41, 0, "a.qMp", "A"));
  Trace.Feed(ListEntry(43, 0, "g.qtp", "G"));  // the gallery list was not asked for
  Trace.Feed(ListEntry(41, 1, "b.qMp", "B"));
  Trace.Feed(HexBytes("29 FFFFFFFF"));
  // The end mark has closed the run, so this entry counts as unsolicited again.
  Trace.Feed(ListEntry(41, 2, "c.qMp", "C"));
  // A refresh (42) starts the gallery list's run.
  Trace.Feed(HexBytes("2A"));
  // The refresh sent the request for index 0 by itself; this entry asks for index 1. The gallery
  // entry fed earlier left no trace.
  Trace.Feed(ListEntry(43, 0, "g.qtp", "G"));
  EXPECT_EQ(Trace.Events, (Lines{"map entry a.qMp A", "map entry b.qMp B", "gallery entry g.qtp G"}));
  EXPECT_EQ(Trace.Sent, (Lines{HexBytes("29 00000000"), HexBytes("29 01000000"),
                               HexBytes("29 02000000"), HexBytes("2B 00000000"),
                               HexBytes("2B 01000000")}));
}

TEST_F(GameClient, ListRunEndsAfterItsEntryBound) {
  ASSERT_TRUE(Trace.Client.RequestBannedIDs());
  // The same entry, with index 0, is fed again and again. The bound counts entries received, so a
  // server that repeats an index cannot keep the run going for ever.
  const std::string Entry = HexBytes("3A 00000000 01000000 EFCDAB00 10000000 78563412 0000000000000000");
  // Five entries past the bound must raise nothing.
  for (int Index = 0; Index < kMaxListEntriesPerRun + 5; ++Index) Trace.Feed(Entry);
  EXPECT_EQ(Trace.Events.size(), static_cast<size_t>(kMaxListEntriesPerRun));
}

// Senders -------------------------------------------------------------------------------------

TEST_F(GameClient, SendersWriteTheirMessagesByteForByte) {
  // The client here is logged in, as most senders need a connection to succeed.
  TQorvexClient& C = Trace.Client;
  // SendAnimation takes no argument and sends the player's current animation, 22 = 0x16.
  C.Player.Animation = 22;
  TUniqueID ID;
  ID.Words = {1, 0xABCDEF, 0x10, 0x12345678};
  // Notable rows: the connect request has a zero id because none was set; the fire direction {1,
  // 0, -1} is packed to FE 7F 00 by (v + 1) * 127; negative numbers go out in two's complement, -1
  // as FFFF; an empty server name is replaced by the 21-byte text "Another Qorvex Server".
  const struct {
    std::function<bool()> Send;
    const char* Hex;
  } Cases[] = {
      {[&] { return C.SendConnectRequest(); },
       "03 0A00 00000000 00000000 00000000 00000000"},
      {[&] { return C.SetMode(5); }, "15 0500"},
      {[&] { return C.SendChat("hi"); }, "07 0200 6869"},
      {[&] { return C.RequestServerSettings(); }, "0E"},
      {[&] { return C.RequestRespawn(); }, "11 FEFF"},
      {[&] { return C.SendAnimation(); }, "12 1600"},
      {[&] {
         return C.SendFireWeapon(1, {1, 2, 3}, {1, 0, 0}, {1, 0, -1});
       },
       "14 0100 0000803F 00000040 00004040 0000803F 00000000 00000000 FE 7F 00"},
      {[&] { return C.SendWeapon(-1); }, "13 FFFF"},
      {[&] { return C.SendNick("Alice"); }, "09 0500 416C696365"},
      {[&] { return C.RequestType(12, "pass"); }, "0D 0C00 0400 70617373"},
      {[&] { return C.RequestJoinMatch(); }, "17"},
      {[&] { return C.SendMenuState(1, 2, 3, -1); },
       "26 01000000 02000000 03000000 FFFFFFFF"},
      {[&] { return C.RequestMenuState(5); }, "27 05000000"},
      {[&] { return C.ChangeMap("a.qMp"); }, "32 0500 612E714D70"},
      {[&] { return C.ChangeGallery(""); }, "33 0000"},
      {[&] { return C.KickPlayer(3); }, "34 0300"},
      {[&] { return C.BanPlayer(4); }, "35 0400"},
      {[&] { return C.UnbanID(ID); }, "36 01000000 EFCDAB00 10000000 78563412"},
      {[&] { return C.SendGameSettings(1.5, 100, "pw"); }, "37 0000C03F 0000C842 0200 7077"},
      {[&] { return C.SendServerSettings("Srv", 8, 32, "News", true, false); },
       "38 0300 537276 08000000 20000000 0400 4E657773 01 00"},
      {[&] { return C.SendServerSettings("", 1, 2, "N", false, true); },
       "38 1500 416E6F74686572 20516F72766578 20536572766572 01000000 02000000 0100 4E 00 01"},
      {[&] { return C.ShutDownServer(); }, "39"},
      {[&] { return C.RequestMapList(); }, "29 00000000"},
      {[&] { return C.RequestGalleryList(); }, "2B 00000000"},
      {[&] { return C.RequestBannedIDs(); }, "3A 00000000"},
  };
  for (const auto& Case : Cases) {
    // One client serves all rows, so its record is emptied before each send and the message is
    // found at index 0.
    Trace.Sent.clear();
    EXPECT_TRUE(Case.Send()) << Case.Hex;
    ASSERT_EQ(Trace.Sent.size(), 1u) << Case.Hex;
    EXPECT_EQ(Trace.Sent[0], HexBytes(Case.Hex)) << Case.Hex;
    test::ExpectOneFrame(TNetFrameContext(TNetDirection::ToServer), Trace.Sent[0]);
    // The senders build their message in this buffer. Bytes left behind would become the start of
    // the next message.
    EXPECT_EQ(C.SendBuffer.Size(), 0);
  }
}

TEST_F(GameClient, SendersRefuseTextsOutsideTheServersBounds) {
  TQorvexClient& C = Trace.Client;
  // The client already has the normal type, which is what makes the request for it in the table a
  // refusal.
  C.Player.PlayerType = kPlayerTypeNormal;
  // Texts one byte over the limits: 128 bytes for nicks, passwords, server names and news, 256 for
  // file names and 1024 for a chat.
  const std::string Long129(129, 'x');
  const std::string Long257(257, 'x');
  const struct {
    std::function<bool()> Send;
    const char* What;
  } Cases[] = {
      {[&] { return C.SendNick("9x"); }, "2-byte nick"},
      {[&] { return C.SendNick(Long129); }, "129-byte nick"},
      {[&] { return C.SendChat(""); }, "empty chat"},
      {[&] { return C.SendChat(std::string(1025, 'c')); }, "1025-byte chat"},
      {[&] { return C.RequestType(12, Long129); }, "129-byte password"},
      {[&] { return C.RequestType(kPlayerTypeNormal, ""); }, "own type"},
      {[&] { return C.ChangeMap(Long257); }, "257-byte map"},
      {[&] { return C.ChangeGallery(Long257); }, "257-byte gallery"},
      {[&] { return C.SendGameSettings(1, 1, Long129); }, "129-byte game password"},
      {[&] { return C.SendServerSettings(Long129, 1, 1, "N", true, true); }, "129-byte name"},
      {[&] { return C.SendServerSettings("S", 1, 1, "", true, true); }, "empty news"},
      {[&] { return C.SendServerSettings("S", 1, 1, Long129, true, true); }, "129-byte news"},
  };
  for (const auto& Case : Cases) {
    EXPECT_FALSE(Case.Send()) << Case.What;
    // A refusal must leave nothing half written, or the next message that is accepted would carry
    // it along.
    EXPECT_EQ(C.SendBuffer.Size(), 0) << Case.What;
  }
  EXPECT_TRUE(Trace.Sent.empty());
  // Type 10 carries no password, whatever is given.
  C.Player.PlayerType = kPlayerTypeAdmin;
  // The overlong password is no reason to refuse here, since it is not written at all: the message
  // ends after the type, 0A00.
  EXPECT_TRUE(C.RequestType(kPlayerTypeNormal, Long129));
  EXPECT_EQ(Trace.Sent, Lines{HexBytes("0D 0A00")});
}

TEST(GameClientSend, NothingGoesOutWhileNotConnected) {
  TGameClientTrace Unconnected(false);
  TQorvexClient& C = Unconnected.Client;
  EXPECT_FALSE(C.Connected());
  EXPECT_FALSE(C.SetMode(5));
  EXPECT_FALSE(C.SendChat("hi"));
  EXPECT_FALSE(C.RequestFile(nftMap, "a.qMp"));
  // Bytes written by hand before any connection exists. SendStream fails but empties the buffer
  // all the same, so they cannot turn up later in front of a real message.
  C.SendBuffer.WriteBuffer("xyz", 3);
  EXPECT_FALSE(C.SendStream());
  EXPECT_EQ(C.SendBuffer.Size(), 0);

  // After a disconnect in socket-free mode too.
  TGameClientTrace Trace;
  Trace.Client.Disconnect();
  EXPECT_EQ(Trace.Events, Lines{"disconnected"});
  EXPECT_FALSE(Trace.Client.SendChat("hi"));
  EXPECT_TRUE(Trace.Sent.empty());
}

// Replaces the performance counter with a clock the test sets by hand, so the pacing is checked to
// the millisecond without waiting. The clock is set before the source is installed, after the base
// class has logged the client in.
class GameClientPacing : public GameClient {
 protected:
  void SetUp() override {
    GameClient::SetUp();
    Saved.Save(PerformanceFrequency, Clock);
    // A million ticks a second, so one millisecond is 1000 ticks, the factor AtMs uses.
    PerformanceFrequency = 1000000;
    AtMs(0);
    SetPerformanceCounterSource(&ClockNow);
  }
  // The counter source is global; without this reset, later tests would read a clock that stands
  // still.
  void TearDown() override { SetPerformanceCounterSource(nullptr); }
  // The clock starts at a billion ticks, 1000 seconds, so a stamp of 0 lies far in the past.
  // AtMs(5) gives 1,000,005,000. Times may also be set backwards.
  static void AtMs(int64_t Ms) { Clock = 1000000000 + Ms * 1000; }
  static int64_t ClockNow() { return Clock; }

  // Static because the source is a plain function with no object to refer to. The value outlives a
  // test, so SetUp sets it anew.
  static inline int64_t Clock = 0;
  test::ScopedValues Saved;
};

TEST_F(GameClientPacing, OnePositionOnItsWayAndFiveMillisecondsBetweenSends) {
  TQorvexClient& C = Trace.Client;
  C.SendAllowed = true;
  // A stamp of 0 makes the interval count as long past, so the first position goes out at once.
  C.SendStamp = 0;
  C.Player.Position = {1, 2, 3};
  EXPECT_TRUE(C.SendPosition());
  AtMs(1);
  EXPECT_FALSE(C.SendPosition());
  // The five milliseconds are over, so only the missing echo can be holding the send back.
  AtMs(10);
  EXPECT_FALSE(C.SendPosition());  // no echo yet
  // The echo bears the own id 7 and sets SendAllowed again.
  Trace.Feed(HexBytes("0F 0700 ") + HexBytes(test::kPositionBlockHex));
  EXPECT_TRUE(C.SendAllowed);
  // With the echo in, turning the clock back leaves the interval as the only reason to refuse.
  // Exactly 5 ms after the send is then enough.
  AtMs(3);  // back to 3 ms after the send
  EXPECT_FALSE(C.SendPosition());
  AtMs(5);
  EXPECT_TRUE(C.SendPosition());
  ASSERT_EQ(Trace.Sent.size(), 2u);
  EXPECT_EQ(Trace.Sent[0].substr(0, 1), "\x0F");
  // The own position is the id and the block with no player id between them, as the server knows
  // who sent it.
  EXPECT_EQ(Trace.Sent[0].size(), 1 + kPositionBlockBytes);
  // The respawn answer allows the next send too.
  C.ResetSendTimer();
  Trace.Feed(HexBytes("11 0500 ") + HexBytes(test::kPositionBlockHex));
  EXPECT_TRUE(C.SendAllowed);
  EXPECT_EQ(Trace.Events.back(), "moved 7 1 2 3 respawned");
}

TEST_F(GameClientPacing, PlayingPlayersArePolledEach33Milliseconds) {
  Trace.Feed(PlayerInfo(0, 3, "Alice", "Ghost", kPlayerModeTeam1));
  Trace.Feed(PlayerInfo(1, 4, "Bob", "Ghost", kPlayerModeInLobby));
  Trace.Sent.clear();
  // Alice is in a team and is asked about; Bob in the lobby is not.
  Trace.Client.PollPlayers();
  EXPECT_EQ(Trace.Sent, Lines{HexBytes("10 0300")});
  AtMs(40);
  // Forty milliseconds are more than the 33 of the interval, but the first request is still
  // unanswered, so no second one is sent.
  Trace.Client.PollPlayers();  // no answer yet
  Trace.Feed(HexBytes("10 0300 ") + HexBytes(test::kPositionBlockHex));
  AtMs(80);
  Trace.Client.PollPlayers();
  // The second request goes out at 80 ms, once the answer has come and the interval is over.
  EXPECT_EQ(Trace.Sent, (Lines{HexBytes("10 0300"), HexBytes("10 0300")}));
}

// LAN -----------------------------------------------------------------------------------------

TEST(GameClientLAN, InfoStringsGiveNameAndPortOrNothing) {
  // The form is QOR--port--name--. The name runs to the last separator, so it may contain "--"
  // itself. Without a name, with a broken first separator or with anything in front of QOR, no
  // event is raised.
  const struct {
    const char* Info;
    Lines Events;
  } Cases[] = {
      {"QOR--16784--Name--", {"lan Name 10.0.0.5 16784"}},
      {"QOR--16784--My--Server--", {"lan My--Server 10.0.0.5 16784"}},
      {"QOR--16784--", {}},
      {"QOR--16784", {}},
      {"QOR-16784--Name--", {}},
      {"XQOR--16784--Name--", {}},
      {"", {}},
  };
  for (const auto& Case : Cases) {
    TGameClientTrace Trace;
    // The address comes from the sender of the packet and not from the string; the last argument
    // plays no part in the event.
    Trace.Client.AdvertisementReceived(Case.Info, "10.0.0.5", "Box");
    EXPECT_EQ(Trace.Events, Case.Events) << Case.Info;
  }
}

TEST(GameClientLAN, ListenerIsSetUpForTheAdvertisersPort) {
  TQorvexClient Client;
  EXPECT_EQ(Client.LANListener.Port(), kLANListenerPort);
  EXPECT_EQ(Client.LANListener.BroadCastInterval(), kLANProbeInterval);
  // The transfer points at the client's own settings and keeps no copy, so it sees what the
  // server's messages put there.
  EXPECT_EQ(Client.FileTransfer.Settings, &Client.Settings);
  // A download is written under the temporary name first, so a broken transfer does not leave a
  // partial file under the map's name.
  EXPECT_TRUE(Client.FileTransfer.UseTempFile);
  EXPECT_EQ(Client.FileTransfer.TempName, kDownloadTempName);
  // The same 10 that stands as 0A00 in the connect request. Raising the version means changing the
  // expected bytes in both test files.
  EXPECT_EQ(Client.GetProtocolVersion(), 10);
}

// The stream as a whole ------------------------------------------------------------------------

// Every golden message to the client after the handshake, then split at every byte: the client
// frames and applies the same messages either way.
TEST(GameClientStream, EveryServerMessageGivesTheSameEventsAndSendsWhateverTheCuts) {
  // The admission and the login answer come first, so that the messages behind them meet a client
  // that is logged in.
  std::string Stream = HexBytes("03 0000 0700") + HexBytes("04 0000 00");
  // Without the answers that end the connection (3, 4, 37): the edge-case tests cover them.
  for (const test::GoldenCase& Case : test::kGoldenMessages) {
    const std::string Message = HexBytes(Case.Hex);
    // Messages that need a file request under way are left out as well, because no download runs
    // here.
    if (Case.Direction == TNetDirection::ToClient && !Case.PendingFileType &&
        Message[0] != 3 && Message[0] != 4 && Message[0] != 37) {
      Stream += Message;
    }
  }
  for (const int Id : test::kOneByteToClient) Stream += static_cast<char>(Id);
  // An out-of-bounds chat text is skipped whole; the chat after it is read.
  Stream += PlayerInfo(0, 3, "Alice");
  // Built by hand with 1025 bytes, one over the limit. Alice is listed just before, so it is the
  // length and not an unknown speaker that silences this chat.
  RecordBytes LongChat;
  LongChat.Int8(7).Int16(3);
  NetStr(LongChat, std::string(1025, 'x'));
  Stream += LongChat.Bytes() + Chat(3, "after");

  // Plays the whole stream in pieces of Cut bytes into a new client and inbox, and returns the
  // events and sends. Nothing carries over between runs, so two results can be compared directly.
  const auto Run = [&](std::size_t Cut) {
    TGameClientTrace Trace;
    TNetInbox Inbox(TNetDirection::ToClient);
    const TNetFrameContext Context(TNetDirection::ToClient);
    for (std::size_t At = 0; At < Stream.size(); At += Cut) {
      EXPECT_TRUE(Inbox.Append(std::string_view(Stream).substr(At, Cut)));
      // One piece may complete several messages or none, so the inbox is emptied of whole messages
      // before the next piece is added.
      while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
        Trace.Client.HandleMessage(Message->Id, Message->Reader);
      }
    }
    // A byte left over would mean that the framing and the stream disagree on where a message
    // ends.
    EXPECT_EQ(Inbox.Size(), 0u) << "cut " << Cut;
    return std::make_pair(Trace.Events, Trace.Sent);
  };
  // A cut as long as the stream gives it in one piece; that result is what the others are measured
  // against.
  const auto Whole = Run(Stream.size());
  EXPECT_EQ(Whole.first.back(), "chat Alice: after");
  for (const std::string& Sent : Whole.second) {
    test::ExpectOneFrame(TNetFrameContext(TNetDirection::ToServer), Sent);
  }
  EXPECT_TRUE(std::find(Whole.first.begin(), Whole.first.end(), "disconnected") ==
              Whole.first.end());
  // Cuts from 1 to 39 bytes split ids, length fields and texts at changing places, as a socket
  // may.
  for (std::size_t Cut = 1; Cut < 40; ++Cut) EXPECT_EQ(Run(Cut), Whole) << "cut " << Cut;
}

// A request still owed its reply when the connection ended must not make the next
// connection's reply count as someone else's.
TEST(GameClientTransferReplies, ReplyOnANewConnectionAnswersItsOwnRequest) {
  test::EngineFolders Folders;
  test::ScopedValues Saved;
  Saved.Save(UserMapsFolder, UseApplicationFolder);
  std::filesystem::create_directories(Folders.Root() / "User" / "Maps");
  // The trailing separator is needed because the file name is appended as it is.
  UserMapsFolder = SystemPath(Folders.Root() / "User" / "Maps") + "\\";
  UseApplicationFolder = false;

  TGameClientTrace Trace;
  // This request gets no reply; it is still open when the connection ends.
  ASSERT_TRUE(Trace.Client.RequestFile(nftMap, "a.qMp"));
  Trace.Client.Disconnect();
  // A new sink stands for a new connection: after Disconnect the client sends nothing until it has
  // one again.
  Trace.Client.SetSendSinkForTests([&](std::string_view M) { Trace.Sent.emplace_back(M); });
  Trace.Sent.clear();
  ASSERT_TRUE(Trace.Client.RequestFile(nftMap, "a.qMp"));
  // Status 0 and a size of 5 bytes. If the first request were still counted, this reply would be
  // taken as belonging to it and no block would be asked for.
  Trace.Feed(HexBytes("1F 0000 05000000"));
  ASSERT_EQ(Trace.Sent.size(), 2u);
  EXPECT_EQ(Trace.Sent[1], HexBytes("20 00000000"));  // the first block asked for
  // A block with its length in front, 5 bytes spelling "abcde". Message 0x24 with status 0 then
  // completes the file.
  Trace.Feed(HexBytes("22 0500 6162636465"));
  Trace.Feed(HexBytes("24 0000"));
  // Read under the final name, so the finished download has been moved to its place.
  EXPECT_EQ(test::ReadFileBytes(DiskPath(UserMapsFolder + "a.qMp")), "abcde");
}

}  // namespace
}  // namespace qorvex
