// The in-game menu's client over the game client: every request gives the client's bytes at a
// scripted server on 127.0.0.1; requests the client cannot send send nothing; the settings and
// players come from the client's copies, the own player first.
#include "gui/ingame_menu_client_bridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/game_client.h"
#include "net/unique_id.h"
#include "support/scripted_peer.h"
#include "support/wire_bytes.h"

namespace qorvex {
namespace {

using enum TNetMessageId;
using test::Id;
using test::Str;
using test::U16;
using test::U32;

// The float's four bytes as they are in memory, sent in the order U32 gives an integer. memcpy
// reads the bits without breaking the aliasing rules.
std::string F32(float Value) {
  uint32_t Bits = 0;
  std::memcpy(&Bits, &Value, sizeof Bits);
  return U32(Bits);
}

class IngameMenuClientBridgeTest : public testing::Test {
 protected:
  // Brings up a real connection before each test. The connect request's 19 bytes are taken off the
  // peer, or they would stand in front of the first request a test compares. The wait for
  // Connected comes last, so that no request is made while the client is still connecting.
  void SetUp() override {
    const uint16_t Port = peer_.Listen();
    client_.Connect("127.0.0.1", Port);
    ASSERT_TRUE(peer_.WaitAccepted());
    ASSERT_TRUE(peer_.WaitForCount(19));  // the connect request
    peer_.Take(19);
    ASSERT_TRUE(peer_.WaitUntil([this] { return client_.Connected(); }));
  }

  // The order matters: bridge_ is built from client_, so it must come after it, and on destruction
  // it goes first.
  test::TScriptedPeer peer_;
  TQorvexClient client_;
  TIngameMenuClientBridge bridge_{client_};
};

// Goes through the requests over one connection and compares the raw bytes. The rows with empty
// Bytes are requests that must be dropped before anything is sent.
TEST_F(IngameMenuClientBridgeTest, RequestsGiveTheClientsMessages) {
  TUniqueID Banned;
  MakeUniqueID(0x11223344, 5, 6, Banned);
  // UnbanID takes the ID as text, while the message carries its four 32-bit words, so this also
  // checks the way from text back to the words.
  const std::string BannedText = UniqueIDToText(Banned);
  struct Case {
    const char* What;
    std::function<void()> Request;
    std::string Bytes;  // empty: nothing sent
  };
  // Player IDs travel as 16 bits. Cut down to that size, 70000 would become 4464 and -1 would
  // become 65535, so a request sent anyway would name another player. The server settings end in
  // one byte for each flag, given here as different values so that a swap would show.
  const std::vector<Case> Cases = {
      {"maps", [&] { bridge_.RequestMapList(); }, Id(nmMapListEntry) + U32(0)},
      {"galleries", [&] { bridge_.RequestGalleryList(); }, Id(nmGalleryListEntry) + U32(0)},
      {"bans", [&] { bridge_.RequestBannedIDs(); }, Id(nmAdminBannedIDs) + U32(0)},
      {"map", [&] { bridge_.ChangeMap("Hall.qMp"); }, Id(nmAdminChangeMap) + Str("Hall.qMp")},
      {"gallery", [&] { bridge_.ChangeGallery("Sub\\G.qtp"); },
       Id(nmAdminChangeGallery) + Str("Sub\\G.qtp")},
      {"kick", [&] { bridge_.KickPlayer(3); }, Id(nmAdminKick) + U16(3)},
      {"ban", [&] { bridge_.BanPlayer(4); }, Id(nmAdminBan) + U16(4)},
      {"kick beyond 16 bits", [&] { bridge_.KickPlayer(70000); }, ""},
      {"ban below 0", [&] { bridge_.BanPlayer(-1); }, ""},
      {"unban", [&] { EXPECT_TRUE(bridge_.UnbanID(BannedText)); },
       Id(nmAdminUnban) + U32(Banned.Words[0]) + U32(Banned.Words[1]) + U32(Banned.Words[2]) +
           U32(Banned.Words[3])},
      {"unban of no ID", [&] { EXPECT_FALSE(bridge_.UnbanID("not an ID")); }, ""},
      {"type", [&] { bridge_.RequestType(12, "pw"); }, Id(nmPlayerType) + U16(12) + Str("pw")},
      {"game settings", [&] { bridge_.SendGameSettings(9.5f, 80, "pw"); },
       Id(nmAdminGameSettings) + F32(9.5f) + F32(80) + Str("pw")},
      {"server settings", [&] { bridge_.SendServerSettings("Hall", 8, 32, "News", true, false); },
       Id(nmAdminServerSettings) + Str("Hall") + U32(8) + U32(32) + Str("News") +
           std::string{'\1', '\0'}},
  };
  for (const Case& C : Cases) {
    C.Request();
    // A shut-down request behind each marks where the request's bytes end.
    bridge_.ShutDownServer();
    // For a request that must send nothing, this is the shut-down message alone, and a stray byte
    // would arrive ahead of it.
    const std::string Expected = C.Bytes + Id(nmAdminShutDown);
    EXPECT_TRUE(peer_.WaitForBytes(Expected)) << C.What;
    // Empties the peer so that the next case is compared from its own first byte.
    peer_.Take(peer_.Received().size());
  }
}

// Fills the client's copies directly, with no server message involved, so only the bridge's
// mapping of the fields is tested.
TEST_F(IngameMenuClientBridgeTest, SettingsAndPlayersComeFromTheClientOwnPlayerFirst) {
  TQorvexServerSettings& S = client_.Settings;
  S.ServerName = "Hall";
  S.MaxPlayers = 6;
  S.MaxConnections = 20;
  S.News = "Welcome";
  S.UserCanChangeNick = true;
  S.FilesDownloadable = true;
  S.GroundForce = 7.5;
  S.GameSpeed = 90;
  const TIngameServerSettings Shown = bridge_.ServerSettings();
  EXPECT_EQ(Shown.Name, "Hall");
  EXPECT_EQ(Shown.MaxPlayers, 6);
  EXPECT_EQ(Shown.MaxConnections, 20);
  EXPECT_EQ(Shown.News, "Welcome");
  EXPECT_TRUE(Shown.NickChangeable);
  EXPECT_TRUE(Shown.FilesDownloadable);
  EXPECT_EQ(Shown.GroundForce, 7.5);
  EXPECT_EQ(Shown.GameSpeed, 90);

  // The client keeps its own player apart from the Players list, and the bridge joins the two.
  client_.Player.Nick = "Me";
  client_.Player.PlayerID = 7;
  client_.Player.PlayerMode = 1;
  TQorvexGamePlayer& Other = client_.Players.Add();
  Other.Nick = "Anna";
  Other.PlayerID = 3;
  Other.PlayerMode = 5;
  std::vector<std::string> Rows;
  for (const TIngamePlayer& P : bridge_.Players())
    Rows.push_back(P.NickName + " " + std::to_string(P.PlayerID) + " " + std::to_string(P.Mode));
  // The own player has the higher ID and the later name, so sorting by either would put Anna first
  // and fail here.
  EXPECT_EQ(Rows, (std::vector<std::string>{"Me 7 1", "Anna 3 5"}));
}

}  // namespace
}  // namespace qorvex
