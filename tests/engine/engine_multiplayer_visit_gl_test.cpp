// A visit on a server played by a scripted peer on 127.0.0.1: the top engine class connects,
// logs in, takes the server's settings, joins the shipped demo map (loaded on the test's GL
// context from the build's "Data\Maps\"), fetches the in-game menus' states, counts down an
// announced map change, goes back to the lobby and ends the connection. The peer checks every
// byte the client sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/memory_stream.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/recording_ingame_menus.h"
#include "level/level.h"
#include "net/game_client.h"
#include "net/net_loop.h"
#include "net/server_settings.h"
#include "net/socket_error_text.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_settings.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_test_context.h"
#include "support/net_poll.h"
#include "support/quartered_set.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
#include "support/scripted_peer.h"
#include "support/sound_loopback.h"
#include "support/tool_run.h"
#include "support/wire_bytes.h"

namespace qorvex {
namespace {

namespace dp = default_playlists;
using enum TNetMessageId;
using test::Id;
using test::Str;
using test::U16;
using test::U32;

constexpr double kFieldOfView = 60;
// Loading the demo map under the sanitizers takes a while.
constexpr std::chrono::milliseconds kLoadTimeout{60000};

std::string ShippedFolder(const std::string& Relative) {
  return SystemPath(test::ShippedPath(Relative)) + "\\";
}

std::string Mode(uint16_t Value) { return Id(nmPlayerMode) + U16(Value); }
std::string MenuQuery(uint32_t MenuID) { return Id(nmMenuStateQuery) + U32(MenuID); }
std::string MenuAnswer(bool Found, uint32_t MenuID, uint32_t State) {
  return Id(nmMenuStateQuery) + std::string(1, Found ? '\1' : '\0') + U32(MenuID) + U32(State) +
         U32(State) + U32(State);
}

class ServerVisitGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    test::UseCleanSoundEnvironment();
    soundWasAvailable_ = SoundLibraryAvailable();
    SetSoundLibraryAvailable(true);
    saved_.Save(TexturesFolder, ModelsFolder, SoundsFolder, GalleriesFolder, MapsFolder,
                iViewPortWidth);
    TexturesFolder = ShippedFolder("Data/Textures");
    ModelsFolder = ShippedFolder("Data/Models");
    SoundsFolder = ShippedFolder("Data/Sounds");
    GalleriesFolder = ShippedFolder("Galleries");
    MapsFolder = ShippedFolder("Data/Maps");
    savedMenuSounds_ = std::exchange(MenuSoundsPlaylists, std::make_unique<TQorSound_PlaylistManager>());
    LoadMenuSoundsPlaylists(*MenuSoundsPlaylists);

    engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    engine_->SetHost(&host_);
    engine_->SetMenus(&menus_);
    engine_->OnError = [this](TObject*, int32_t Code, const std::string& Value,
                              const std::string&) {
      errors_.push_back(std::to_string(Code) + "|" + Value);
    };
    engine_->ScanTexturePackages("", true);
    port_ = peer_.Listen();
  }
  void TearDown() override {
    engine_.reset();
    MenuSoundsPlaylists = std::move(savedMenuSounds_);
    SetSoundLibraryAvailable(soundWasAvailable_);
    test::GlTest::TearDown();
  }

  TQorvexClient& client() const { return engine_->Client(); }
  bool Played(std::string_view Entry) const {
    return MenuSoundsPlaylists->IsPlaying(&engine_->SoundEngine(), dp::kMenuSound, Entry);
  }
  // The peer has received exactly Expected (and forgets it).
  void ExpectSent(const std::string& Expected,
                  std::chrono::milliseconds Timeout = test::kNetTestTimeout) {
    ASSERT_TRUE(peer_.WaitForCount(Expected.size(), Timeout));
    EXPECT_EQ(peer_.Take(Expected.size()), Expected);
  }
  bool VisitCalled(const std::string& Call) const {
    return std::find(menus_.visitCalls.begin(), menus_.visitCalls.end(), Call) !=
           menus_.visitCalls.end();
  }

  // Connect, the handshake as player 7 and the login; the sends after it are checked.
  void ConnectAndLogIn() {
    engine_->Connect("127.0.0.1", port_, "Visitor", "secret", "Monkey");
    ASSERT_TRUE(peer_.WaitAccepted());
    ASSERT_TRUE(peer_.WaitForCount(19));
    const std::string Request = peer_.Take(19);
    EXPECT_EQ(Request.substr(0, 3), Id(nmConnect) + U16(10));
    peer_.Send(Id(nmConnect) + U16(0) + U16(7));
    ASSERT_TRUE(peer_.WaitUntil([this] {
      const std::string& Got = peer_.Received();
      return Got.size() > 8 && Got.ends_with(Str("secret"));
    }));
    EXPECT_EQ(peer_.Take(1), Id(nmLogin));
    peer_.Take(peer_.Received().size());
    menus_.visitCalls.clear();
    peer_.Send(Id(nmLogin) + U16(0) + std::string(1, '\0'));
    // Settings asked for and the own mode 1 (the layer), then the first player page (the client).
    ExpectSent(Id(nmServerSettings) + Mode(1) + Id(nmPlayerInfo) + U32(0));
  }
  void SendSettings(const std::string& Map, const std::string& Pictures, uint32_t Seed) {
    TQorvexServerSettings Settings;
    Settings.ServerName = "Hall";
    Settings.GroundForce = 7.5;
    Settings.GameSpeed = 100;
    Settings.CurrentMap = Map;
    Settings.CurrentPictures = Pictures;
    Settings.Seed = Seed;
    Settings.News = "Welcome";
    TMemoryStream Stream;
    Settings.WriteToStream(Stream);
    const size_t Lines = menus_.chatLines.size();
    peer_.Send(std::string(Stream.Bytes()));
    ASSERT_TRUE(peer_.WaitUntil([&] { return menus_.chatLines.size() > Lines; }));
  }
  // Slot 34, then the server's grant: the join's sends up to the own mode 3.
  void Join() {
    engine_->LoadMap("ignored");
    ExpectSent(Id(nmJoinMatch));
    peer_.Send(Id(nmJoinMatch) + std::string(1, '\1'));
    ExpectSent(Mode(3), kLoadTimeout);
  }

  test::ScopedValues saved_;
  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::RecordingHost host_{kWidth, kFieldOfView};
  test::MenusWithIngameList menus_;
  std::unique_ptr<TQorSound_PlaylistManager> savedMenuSounds_;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  std::vector<std::string> errors_;
  test::TScriptedPeer peer_;
  uint16_t port_ = 0;
  bool soundWasAvailable_ = false;
};

TEST_F(ServerVisitGl, ConnectPlaysTheSoundAndSetsTheOwnPlayer) {
  MakeUniqueID(1, 2, 3, engine_->OwnUniqueID);
  engine_->Connect("127.0.0.1", port_, "Visitor", "secret", "Monkey");
  EXPECT_TRUE(Played(dp::kMultiConnecting));
  EXPECT_TRUE(engine_->ConnectionRequested);
  EXPECT_EQ(client().Player.Nick, "Visitor");
  EXPECT_EQ(client().Player.ModelName, "Monkey");
  EXPECT_TRUE(SameUniqueID(client().Player.UniqueID, engine_->OwnUniqueID));
  EXPECT_EQ(client().GamePassword, "secret");
  ASSERT_TRUE(peer_.WaitAccepted());
  ASSERT_TRUE(peer_.WaitUntil([this] { return menus_.visitCalls.size() >= 2; }));
  EXPECT_EQ(menus_.visitCalls, (std::vector<std::string>{"ShowConnectMessage Connecting ...|0",
                                                         "ShowConnectMessage Synchronizing ...|0"}));
  EXPECT_EQ(menus_.logLines, (std::vector<std::string>{"Connecting ...", "Synchronizing ..."}));
}

TEST_F(ServerVisitGl, LoginJoinMenuStatesAndAMapChange) {
  ConnectAndLogIn();
  EXPECT_EQ(menus_.visitCalls,
            (std::vector<std::string>{"LobbyShowPage 0", "ShowConnectMessage |0",
                                      "HideServerBrowser", "SetLobbyOpenedForChat 0", "ShowLobby",
                                      "SetMainMenuEnabled 0", "LobbyUpdatePlayerList 0"}));
  EXPECT_EQ(menus_.logLines.back(), "Connection established");

  SendSettings("DemoMap.qMp", "DemoGallery.qtp", 7);
  EXPECT_EQ(engine_->Gravitation, 7.5f);
  EXPECT_EQ(engine_->GallerySeed, 7);
  EXPECT_EQ(engine_->GalleryFileName, "DemoGallery.qtp");
  EXPECT_EQ(menus_.chatLines.back(), "Welcome|Server news|GREEN");

  menus_.visitCalls.clear();
  Join();
  ExpectSent(MenuQuery(4));
  ASSERT_TRUE(engine_->LevelIsLoaded);
  EXPECT_EQ(engine_->Level().FileName, MapsFolder + "DemoMap.qMp");
  EXPECT_EQ(host_.renderModes.back(), 4);
  EXPECT_TRUE(errors_.empty());
  EXPECT_FALSE(engine_->Gallery().TextureNames.empty());
  EXPECT_EQ(menus_.visitCalls,
            (std::vector<std::string>{"SetLobbyInGameButtons 0", "SetLobbyJoinLevel 0",
                                      "SetLobbyJoinLevel 0 Loading level",
                                      "SetLobbyJoinLevel 0 Join level", "SetLobbyOpenedForChat 0",
                                      "HideLobby", "SetLobbyInGameButtons 1"}));

  // The three menus' states, one after the other; a menu without a stored state keeps its own.
  peer_.Send(MenuAnswer(true, 4, 1));
  ExpectSent(MenuQuery(9));
  peer_.Send(MenuAnswer(false, 9, 0));
  ExpectSent(MenuQuery(2));
  peer_.Send(MenuAnswer(true, 2, 5));
  peer_.Send(Id(nmMenuState) + U32(9) + U32(6) + U32(6) + U32(6));
  ASSERT_TRUE(peer_.WaitUntil([this] { return menus_.list->changes.size() == 3; }));
  EXPECT_EQ(menus_.list->changes, (std::vector<std::string>{"4:1,1,1", "2:5,5,5", "9:6,6,6"}));
  // A menu's request goes to the server; its state waits for the answer.
  menus_.list->OnStateChange(nullptr, 0, 9, 1, 2, 3);
  ExpectSent(Id(nmMenuState) + U32(9) + U32(1) + U32(2) + U32(3));

  // The announcement: the box counts down from 10.0 s.
  peer_.Send(Id(nmMapChangeAnnounced) + Str("Yard.qMp") + Str("DemoGallery.qtp") + U32(9) + U32(10));
  ASSERT_TRUE(peer_.WaitUntil([this] { return !engine_->CountdownText().empty(); }));
  EXPECT_EQ(engine_->CountdownText(), "Changing map to Yard.qMp");
  EXPECT_EQ(engine_->GallerySeed, 9);
  engine_->ProcessFrame(0, 1);
  EXPECT_EQ(engine_->ServerMessageBox().Lines,
            std::vector<std::string>{"Changing map to Yard.qMp in 10.0 s"});
  EXPECT_TRUE(engine_->ServerMessageBox().Visible);

  // 26: the level goes, the lobby comes.
  menus_.visitCalls.clear();
  peer_.Send(Id(nmMapChangeNow));
  ASSERT_TRUE(peer_.WaitUntil([this] { return !engine_->LevelIsLoaded; }));
  EXPECT_EQ(host_.renderModes.back(), 2);
  EXPECT_TRUE(VisitCalled("ShowLobby"));
  EXPECT_EQ(menus_.visitCalls.back(), "LobbyShowPage 0");
  EXPECT_EQ(menus_.chatLines.back(), "The server is changing the map|System message: |RED");

  // 27: the lobby's pages refreshed, the box hidden at once.
  menus_.visitCalls.clear();
  peer_.Send(Id(nmNewMap) + Str("Yard.qMp") + U32(0x1234));
  ASSERT_TRUE(peer_.WaitUntil([this] { return !menus_.visitCalls.empty(); }));
  EXPECT_EQ(menus_.visitCalls, (std::vector<std::string>{"LobbyUpdateServerInfo 0",
                                                         "LobbyUpdateLevelInfo 0"}));
  EXPECT_EQ(menus_.chatLines.back(), "The server has changed the map|System message: |GREEN");
  EXPECT_FALSE(engine_->ServerMessageBox().Visible);
  EXPECT_EQ(static_cast<test::RecordingMessageBox&>(engine_->ServerMessageBox()).calls,
            (std::vector<std::string>{"Show", "Hide now"}));
}

TEST_F(ServerVisitGl, MapsAndGalleriesOfTheServerStayInsideTheirFolders) {
  ConnectAndLogIn();
  struct Case {
    const char* Map;
    const char* Gallery;
  };
  // A map leading out of the folder fails as a missing one does: no level, back in the lobby.
  for (const Case& C : {Case{"..\\x.qMp", "..\\..\\g.qtp"}, Case{"Nope.qMp", "DemoGallery.qtp"}}) {
    errors_.clear();
    SendSettings(C.Map, C.Gallery, 1);
    menus_.visitCalls.clear();
    Join();
    ExpectSent(Mode(1));
    EXPECT_FALSE(engine_->LevelIsLoaded) << C.Map;
    ASSERT_EQ(errors_.size(), 1u) << C.Map;
    EXPECT_EQ(errors_[0].substr(0, 3), "13|") << C.Map;
    EXPECT_EQ(menus_.visitCalls.back(), "SetLobbyInGameButtons 0") << C.Map;
    EXPECT_TRUE(VisitCalled("SetLobbyJoinLevel 1 Join level")) << C.Map;
    EXPECT_FALSE(VisitCalled("HideLobby")) << C.Map;
  }
  EXPECT_EQ(engine_->GalleryFileName, "DemoGallery.qtp");
  SendSettings("DemoMap.qMp", "..\\..\\g.qtp", 1);
  EXPECT_EQ(engine_->GalleryFileName, "");

  // A gallery in a category's sub-folder of the user's picture sets.
  test::SaveQuarteredSet(folders_.UserGalleries() / "Sub" / "G.qtp", "G", {{{64, 64}, ""}});
  SendSettings("DemoMap.qMp", "Sub\\G.qtp", 1);
  Join();
  ExpectSent(MenuQuery(4));
  ASSERT_TRUE(engine_->LevelIsLoaded);
  EXPECT_EQ(engine_->Gallery().TextureNames, std::vector<std::string>{"Image1"});
}

TEST_F(ServerVisitGl, ALostConnectionIsReportedUntilOkButADisconnectIsNot) {
  ConnectAndLogIn();
  menus_.visitCalls.clear();
  peer_.Close();
  ASSERT_TRUE(test::PollNetworkUntil([this] {
    ProcessNetwork(TNetworkStep::TopLevel);
    return VisitCalled("SetMenusRootEnabled 0");
  }));
  EXPECT_EQ(menus_.visitCalls,
            (std::vector<std::string>{
                "ClearLobbyChat", "LobbyUpdatePlayerList 1", "LobbyUpdateServerInfo 1",
                "SetLobbyJoinLevel 1", "SetLobbyOpenedForChat 0", "HideLobby",
                "SetMainMenuEnabled 1", "SetSinglePlayerEnabled 1",
                "ShowMessage The connection to the server has been lost.",
                "SetMenusRootEnabled 0"}));
  EXPECT_EQ(host_.renderModes.back(), 2);
  EXPECT_FALSE(engine_->LevelIsLoaded);
  EXPECT_EQ(menus_.logLines.back(), "The connection has been closed");
  ASSERT_TRUE(menus_.messageClose);
  menus_.messageClose();
  EXPECT_EQ(menus_.visitCalls.back(), "SetMenusRootEnabled 1");
  EXPECT_TRUE(Played(dp::kDefClose));
}

TEST_F(ServerVisitGl, DisconnectEndsTheVisitWithoutTheLostConnectionDialog) {
  ConnectAndLogIn();
  menus_.serverBrowserVisible = true;
  menus_.visitCalls.clear();
  engine_->Disconnect();
  EXPECT_FALSE(engine_->ConnectionRequested);
  EXPECT_TRUE(VisitCalled("HideLobby"));
  EXPECT_TRUE(VisitCalled("SetMainMenuEnabled 0"));  // the browser stays over it
  EXPECT_TRUE(menus_.VisitCallsOf("ShowMessage").empty());
  EXPECT_TRUE(menus_.VisitCallsOf("SetMenusRootEnabled").empty());
  EXPECT_EQ(host_.renderModes.back(), 2);
  EXPECT_TRUE(Played(dp::kMultiDisConnected));
  EXPECT_TRUE(peer_.WaitUntil([this] { return peer_.PeerClosed(); }));
}

TEST_F(ServerVisitGl, ARefusedConnectRaisesErrorTwentyOneAlone) {
  uint16_t Closed = 0;
  {
    test::TScriptedPeer Gone;
    Closed = Gone.Listen();
  }
  engine_->Connect("127.0.0.1", Closed, "Visitor", "", "Monkey");
  ASSERT_TRUE(test::PollNetworkUntil([this] {
    ProcessNetwork(TNetworkStep::TopLevel);
    return !errors_.empty();
  }));
  EXPECT_EQ(errors_, std::vector<std::string>{"21|System message: " + SocketErrorText(ECONNREFUSED)});
  EXPECT_TRUE(Played(dp::kDefError));
  EXPECT_TRUE(menus_.VisitCallsOf("ClearLobbyChat").empty());
}

}  // namespace
}  // namespace qorvex
