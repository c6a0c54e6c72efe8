// A visit on a server played by a scripted peer on 127.0.0.1: the top engine class connects,
// logs in, takes the server's settings, joins the shipped demo map (loaded on the test's GL
// context from the build's "Data\Maps\"), fetches the in-game menus' states, counts down an
// announced map change, goes back to the lobby and ends the connection. The peer checks every
// byte the client sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/memory_stream.h"
#include "core/random_generator.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/picture_hanging.h"
#include "engine/q3_game_player_model.h"
#include "engine/q3_player.h"
#include "engine/recording_ingame_menus.h"
#include "level/level.h"
#include "level/plane.h"
#include "net/game_client.h"
#include "net/net_loop.h"
#include "net/server_settings.h"
#include "net/socket_error_text.h"
#include "platform/disk_path.h"
#include "server/qorvex_server.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/net_poll.h"
#include "support/quartered_set.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
#include "support/scripted_peer.h"
#include "support/sound_loopback.h"
#include "support/tool_run.h"
#include "support/viewer_crowd.h"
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
// A loaded map places the player through the server (slot 33).
std::string RespawnRequest() { return Id(nmRespawn) + U16(static_cast<uint16_t>(-2)); }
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
  ExpectSent(MenuQuery(4) + RespawnRequest());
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
  ExpectSent(MenuQuery(4) + RespawnRequest());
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


// Two visitors together in the demo gallery on a real game server in this process (127.0.0.1,
// port 0): the viewer's engine, and Bob, a bare game client the test drives. Everything runs on
// the one network loop, pumped as the viewer's main loop does, with a frame of the viewer after
// each pass while it is in the game.
class TwoVisitorsGl : public ServerVisitGl {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    ServerVisitGl::SetUp();
    InstallGamePlayerModelFactory();
    twoSaved_.Save(dATotalTime);
    engine_->SetRenderWidth(kWidth);
    engine_->SetRenderHeight(kHeight);
    engine_->CheckOpenGL();
    test::SetCrowdServerSettings(server_, test::ShippedPath("Data/Maps/DemoMap.qMp"),
                                 "DemoGallery.qtp", 4);
    server_.Random.SetSeed(1);
    server_.SetMapChangeDelay(std::chrono::milliseconds(1000));
    server_.OnLog = [this](TQorvexServer&, const std::string& Line) { serverLog_.push_back(Line); };
    ASSERT_TRUE(server_.Start()) << testing::PrintToString(serverLog_);

    MakeUniqueID(1, 2, 3, engine_->OwnUniqueID);
    bob_.Player.Nick = "Bob";
    bob_.Player.ModelName = "Monkey";
    MakeUniqueID(4, 5, 6, bob_.Player.UniqueID);
    bob_.OnJoinReply = [this](TQorvexClient&, bool Granted) {
      if (!Granted) return;
      bob_.SetMode(kPlayerModeLoading);
      bob_.RequestRespawn();
    };
    bob_.OnMapChangeNow = [this](TQorvexClient&) { bobMapChanging_ = true; };
    bob_.OnChat = [this](TQorvexClient&, const std::string& Text, TQorvexGamePlayer& Player) {
      bobChat_.push_back(Player.Nick + ": " + Text);
    };
  }
  void TearDown() override {
    bob_.Disconnect();
    engine_->Disconnect();
    server_.Stop();
    SetGamePlayerModelFactory(nullptr);
    ServerVisitGl::TearDown();
  }

  // The viewer's loop until Condition holds: the network's top-level step (the server's
  // handlers run in it too), BobStep, and a frame while a level is loaded.
  template <typename TCondition>
  bool RunUntil(TCondition&& Condition,
                std::chrono::milliseconds Timeout = std::chrono::milliseconds(10000)) {
    return test::PumpNetworkUntil(
        [this] {
          ProcessNetwork(TNetworkStep::TopLevel);
          if (bobStep_) bobStep_();
          if (!engine_->LevelIsLoaded) return;
          total_ += kFrame;
          dATotalTime = total_;
          engine_->ProcessFrame(kFrame, total_);
        },
        Condition, Timeout);
  }
  // Bob as the viewer lists him; nil before.
  const TQorvexGamePlayer* BobSeen() const {
    const TQorvexGamePlayerDataBase& Players = client().Players;
    return Players.GetPlayer(Players.IndexOfID(bob_.Player.PlayerID));
  }
  // Bob walks to Target, 0.25 units a pass, sending his position when due; true once the viewer
  // has him there.
  bool BobWalksTo(const TVec3d& Target) {
    bobStep_ = [this, Target] {
      const TVec3d Way = Vec3dSub(Target, bob_.Player.Position);
      const double Left = Vec3dLength(Way);
      bob_.Player.Position = Left <= 0.25 ? Target : Vec3dAdd(bob_.Player.Position, Vec3dScale(Way, 0.25 / Left));
      bob_.SendPosition();
    };
    const bool There = RunUntil([&] {
      const TQorvexGamePlayer* Seen = BobSeen();
      return Seen != nullptr && Vec3dDistance(Seen->Position, Target) < 1e-3;
    });
    bobStep_ = nullptr;
    return There;
  }
  // The frame's pixels that differ from Before, as their mean column; -1 for fewer than 50.
  static double MeanChangedColumn(const std::vector<test::Rgba>& Before) {
    const std::vector<test::Rgba> Now = FramePixels();
    double Sum = 0;
    int Count = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
      if (test::NearRgba(Now[i], Before[i], 8)) continue;
      Sum += i % kWidth;
      ++Count;
    }
    return Count < 50 ? -1 : Sum / Count;
  }
  static std::vector<test::Rgba> FramePixels() {
    std::vector<test::Rgba> Pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) Pixels.push_back(test::ReadFramePixel(x, y));
    }
    return Pixels;
  }
  // The picture of each place, in place order.
  std::vector<std::string> Arrangement() const {
    std::vector<std::string> Names;
    for (const TNodeRef<TLevel_Plane>& Place : engine_->PicturePlaces) Names.push_back(Place ? Place->Texture1Name : "");
    return Names;
  }
  // Both ask to join; true once the viewer plays the loaded map and Bob is placed.
  bool BothJoin() {
    bobPlaced_ = false;
    bob_.OnPlayerMoved = [this](TQorvexClient&, TQorvexGamePlayer&, bool Respawned) {
      bobPlaced_ = bobPlaced_ || Respawned;
    };
    engine_->LoadMap("ignored");
    bob_.RequestJoinMatch();
    return RunUntil(
        [this] {
          return engine_->LevelIsLoaded && client().Player.PlayerMode == kPlayerModeTeam1 && bobPlaced_ &&
                 BobSeen() != nullptr && BobSeen()->PlayerMode == kPlayerModeTeam1;
        },
        kLoadTimeout);
  }

  test::ScopedValues twoSaved_;
  TQorvexServer server_;
  TQorvexClient bob_;
  std::vector<std::string> bobChat_;
  std::vector<std::string> serverLog_;
  std::function<void()> bobStep_;
  bool bobPlaced_ = false;
  bool bobMapChanging_ = false;
  double total_ = 0;
};

TEST_F(TwoVisitorsGl, BothWalkTheGalleryChatShareMenusAndFollowAMapChange) {
  // The viewer logs in; Bob too, and the viewer lists him.
  engine_->Connect("127.0.0.1", server_.BoundPort(), "Visitor", "", "Monkey");
  ASSERT_TRUE(RunUntil([this] { return VisitCalled("LobbyUpdateServerInfo 0"); }))
      << testing::PrintToString(errors_) << testing::PrintToString(serverLog_);
  EXPECT_EQ(engine_->GalleryFileName, "DemoGallery.qtp");
  bob_.Connect("127.0.0.1", server_.BoundPort());
  ASSERT_TRUE(RunUntil([this] { return BobSeen() != nullptr; }, std::chrono::milliseconds(2000)));

  // Both join; the viewer has Bob playing, with his model.
  ASSERT_TRUE(BothJoin());
  ASSERT_NE(BobSeen()->Model, nullptr);
  EXPECT_EQ(engine_->GallerySeed, static_cast<int32_t>(server_.Settings.Seed));
  const std::vector<std::string> FirstArrangement = Arrangement();

  // The viewer stands where the server put it; Bob out of sight behind it, then walking a
  // straight line across the view 4 units ahead, from left to right.
  const TVec3d Eye = engine_->Actor().Position;
  const double Yaw = engine_->Camera().Angle.y * std::numbers::pi / 180;
  const TVec3d Ahead{std::sin(Yaw), 0, -std::cos(Yaw)};
  const TVec3d Right{std::cos(Yaw), 0, std::sin(Yaw)};
  const auto Along = [&](double Forward, double Side) {
    return Vec3dAdd(Eye, Vec3dAdd(Vec3dScale(Ahead, Forward), Vec3dScale(Right, Side)));
  };
  bob_.Player.WalkOnMatType = 2;  // metal
  bob_.Player.Position = Along(-6, 0);
  ASSERT_TRUE(BobWalksTo(Along(-6, 0.01)));
  const std::vector<test::Rgba> Empty = FramePixels();
  EXPECT_EQ(engine_->LookedAtPlayerName(), "");

  bob_.Player.Animation = kAnimLegsWalk;
  ASSERT_TRUE(bob_.SendAnimation());
  ASSERT_TRUE(BobWalksTo(Along(4, -1.5)));
  EXPECT_LT(MeanChangedColumn(Empty), kWidth / 2.0);
  ASSERT_TRUE(BobWalksTo(Along(4, 0)));
  EXPECT_EQ(engine_->LookedAtPlayerName(), "Bob");
  ASSERT_TRUE(BobWalksTo(Along(4, 1.5)));
  EXPECT_GT(MeanChangedColumn(Empty), kWidth / 2.0);

  // His steps, on metal, heard where he stands now: his next one.
  const double LastStep = BobSeen()->LastStepSoundTime;
  EXPECT_GT(LastStep, 0);
  ASSERT_TRUE(RunUntil([&] { return BobSeen()->LastStepSoundTime > LastStep; }));
  const TQorSound_StreamEntry* Steps = engine_->SoundEngine().Streams->FindByName(
      "Game_Step_Metal_" + std::to_string(bob_.Player.PlayerID));
  ASSERT_NE(Steps, nullptr);
  EXPECT_LT(Vec3dDistance(Steps->Position, Along(4, 1.5)), 1e-3);

  // Chat both ways.
  ASSERT_TRUE(bob_.SendChat("hello"));
  ASSERT_TRUE(RunUntil([this] { return !menus_.chatLines.empty() && menus_.chatLines.back() == "hello|Bob|"; }));
  ASSERT_TRUE(client().SendChat("hi Bob"));
  ASSERT_TRUE(RunUntil([this] { return !bobChat_.empty(); }));
  EXPECT_EQ(bobChat_, std::vector<std::string>{"Visitor: hi Bob"});

  // A menu state Bob pushes changes the viewer's in-game menu.
  const size_t Changes = menus_.list->changes.size();
  ASSERT_TRUE(bob_.SendMenuState(9, 1, 2, 3));
  ASSERT_TRUE(RunUntil([&] { return menus_.list->changes.size() > Changes; }));
  EXPECT_EQ(menus_.list->changes.back(), "9:1,2,3");

  // The operator's map change: the countdown, both back in the lobby, both in the new map with
  // the seed the server drew.
  server_.ChangeMap();
  ASSERT_TRUE(RunUntil([this] { return !engine_->CountdownText().empty(); }));
  EXPECT_EQ(engine_->CountdownText(), "Changing map to DemoMap.qMp");
  EXPECT_EQ(engine_->ServerMessageBox().Lines,
            std::vector<std::string>{"Changing map to DemoMap.qMp in 1.0 s"});
  ASSERT_TRUE(RunUntil([this] { return !engine_->LevelIsLoaded && bobMapChanging_; }));
  EXPECT_TRUE(VisitCalled("ShowLobby"));
  ASSERT_TRUE(RunUntil([this] {
    return menus_.chatLines.back() == "The server has changed the map|System message: |GREEN";
  }));
  ASSERT_TRUE(BothJoin()) << testing::PrintToString(errors_) << testing::PrintToString(serverLog_);
  const uint32_t Seed = server_.Settings.Seed;
  EXPECT_EQ(bob_.Settings.Seed, Seed);
  EXPECT_EQ(engine_->GallerySeed, static_cast<int32_t>(Seed));
  std::vector<std::string> Expected(engine_->PicturePlaces.size());
  TRandomGenerator Draws(Seed);
  size_t Place = 0;
  ArrangePictures(ListPicturePlaces(engine_->Level()), engine_->Gallery().TextureNames, Draws,
                  [&](TLevel_Plane&, const std::string& Name) { Expected.at(Place++) = Name; });
  EXPECT_EQ(Arrangement(), Expected);
  EXPECT_NE(Arrangement(), FirstArrangement);
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace qorvex
