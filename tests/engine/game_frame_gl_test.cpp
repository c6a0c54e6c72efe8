// The game layer's frame on the walk level (walk_level.h) with a ring of path nodes
// (bot_fixture.h) and start places, loaded by the top engine class for a single-player visit:
// the bots, the actors drawn, the in-game menu surfaces.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/random_generator.h"
#include "core/script_event.h"
#include "core/texture_engine.h"
#include "engine/bot_fixture.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/ingame_menus.h"
#include "engine/key_assignment.h"
#include "engine/walk_level.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "level/path_node.h"
#include "level/path_node_table.h"
#include "level/position_marker.h"
#include "level/root_object.h"
#include "platform/disk_path.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/gl_window_font.h"
#include "platform/main_thread_queue.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_test_context.h"
#include "support/recording_script_target.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

// Tests one frame of the game layer from several sides: bots, collision between actors, actor
// drawing, menus shown on level surfaces, the path-node editor and the debug overlay. The base
// fixture saves a built level to a map file and loads it into a new engine, and the derived
// fixtures add their own bots, surfaces or options. The menu classes record what the engine asks
// of them, while key states and option globals serve as input. Freed path nodes are destroyed
// later by FlushFreedNodes, so tests that delete nodes call it between steps as the frame loop
// would.
constexpr double kFrame = 1.0 / 60;
// Used as a key to which the path editor gives no command; the link test holds it down to see that
// it stays down.
constexpr int kW = 87;
constexpr int32_t kBots = 3;
// Given to a bot as its ScriptOnHandle and compared in onRun, so that other scripts passing
// through the target are ignored.
constexpr char kHandleScript[] = "Bot.Handle";
// Start places on the floor, away from the wall and the steps.
const std::vector<TVec3d> kStartPlaces = {{-10, 0, 10}, {-4, 0, 10}, {2, 0, 10}};

// A menu that fills its top-left 10 x 10 pixels green over its blue background and records its
// mouse moves.
class RecordingMenu : public TIngameMenu {
 public:
  RecordingMenu(int32_t Id, int32_t Width, int32_t Height)
      : id_(Id), width_(Width), height_(Height) {}
  int32_t MenuID() const override { return id_; }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  // Opaque blue, distinct from the green that Render draws, so the texture test can tell
  // background from menu.
  TVec4f BackgroundColor() const override { return {0, 0, 1, 1}; }
  void DoCreate() override { ++created; }
  void Render(double, double) override {
    glColor4f(0, 1, 0, 1);
    glRectf(0, 0, 10, 10);
  }
  // A point is kept in a three-part vector with z 0, as are the cursor positions in GameMenus.
  void DispatchMouseMove(double X, double Y) override { moves.push_back({X, Y, 0}); }

  int created = 0;
  std::vector<TVec3d> moves;

 private:
  int32_t id_, width_, height_;
};

// The map's menu entry gives menus 7 (48 x 32) and 8 (100000 x 50).
class RecordingIngameMenus : public TIngameMenus {
 public:
  void LoadFromStream(TStream& Stream) override {
    ++loads;
    // Only the length of what is left is noted and nothing is read. The surface tests compare it
    // with the size of the entry they put into the map.
    loadedBytes = Stream.Size() - Stream.Position();
    menus.push_back(std::make_unique<RecordingMenu>(7, 48, 32));
    // Far wider than any texture may be, to make the engine apply its limit.
    menus.push_back(std::make_unique<RecordingMenu>(8, 100000, 50));
  }
  void Clear() override { menus.clear(); }
  int32_t Count() const override { return static_cast<int32_t>(menus.size()); }
  TIngameMenu* Item(int32_t Index) const override {
    // Any index outside the list gives null, negative ones included.
    return Index >= 0 && Index < Count() ? menus[static_cast<size_t>(Index)].get() : nullptr;
  }
  void SwitchToSkin(const std::string& Name) override { skins.push_back(Name); }

  std::vector<std::unique_ptr<RecordingMenu>> menus;
  std::vector<std::string> skins;
  int loads = 0;
  int64_t loadedBytes = 0;
};

// The recording in-game menu list; chat lines, cursor and font.
class GameMenus : public test::RecordingMenus {
 public:
  void AddChatLine(const std::string& Text, const std::string& Sender,
                   const std::string&) override {
    chat.push_back(Sender + ": " + Text);
  }
  std::unique_ptr<TIngameMenus> CreateIngameMenuList() override {
    auto List = std::make_unique<RecordingIngameMenus>();
    // The list is handed to the caller and only a plain pointer is kept, so ingame is usable just
    // as long as the new owner keeps the list.
    ingame = List.get();
    return List;
  }
  void AddLog(const std::string& Text, const std::string& Colour) override {
    logs.push_back(Colour + " " + Text);
  }
  void BeginOverlay(double, double) override { overlay.push_back("begin"); }
  void EndOverlay() override { overlay.push_back("end"); }
  void RenderDebugWindow() override {
    // The blend state is read at the moment of the call, which lets a test prove that the window
    // is drawn with blending on.
    overlay.push_back(glIsEnabled(GL_BLEND) ? "window blended" : "window");
  }
  void DrawCursor(int32_t X, int32_t Y) override { cursors.push_back({double(X), double(Y), 0}); }
  TGLWindowFont* MenuTextFont() override { return font; }

  std::vector<std::string> chat;
  std::vector<std::string> logs;
  std::vector<std::string> overlay;
  RecordingIngameMenus* ingame = nullptr;
  std::vector<TVec3d> cursors;
  // Not owned. Null means there is no font yet, and a test that sets it must clear it before its
  // font is destroyed.
  TGLWindowFont* font = nullptr;
};

class GameFrameGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    // These globals are read by the engine and changed below. The menu texture sizes are saved
    // here too, though only the menu surface fixture changes them.
    saved_.Save(KeyStates, RandomGenerator, vCameraPosition, vCameraView, CameraMatrix,
                dEngineDeltaTime, dEngineTotalTime, EngineOptions.iNumberOfBots,
                EngineOptions.bReflectPlayers, EngineOptions.dFieldOfView,
                EngineOptions.iDefMenuTexWidth, EngineOptions.iDefMenuTexHeight);
    KeyStates.fill(0);
    previousTarget_ = ScriptEventTarget();
    SetScriptEventTarget(&scripts_);
    EngineOptions.iNumberOfBots = kBots;
    EngineOptions.dFieldOfView = 60;
    host_.SetupProjection(-1, -1);
  }
  void TearDown() override {
    // Destroyed before the script target is put back and before the base fixture ends, because the
    // engine was built with both in place.
    engine_.reset();
    SetScriptEventTarget(previousTarget_);
    test::GlTest::TearDown();
  }

  // The walk level with a ring of path nodes that makes PathNodes in all (at least its own two),
  // their routes in the table, and the start places, loaded alone.
  void Load(int PathNodes, const TMapPackageExtras& Extras = {}) {
    // The walk level brings two path nodes, so Load(10) asks for a ring of eight and Load(2) for
    // none. Extras go into the package beside the level, which is how the menu tests supply their
    // menu entry. An assertion that fails here leaves Load but not the calling test.
    TLevel Walk;
    test::BuildWalkLevel(Walk);
    test::BuildBotLevel(Walk, PathNodes - Walk.PathNodes->Children.Count(), true);
    for (size_t Index = 0; Index < kStartPlaces.size(); ++Index) {
      auto* Marker = TLevel_RootObject::Create<TLevel_PositionMarker>(*test::WalkRoom(Walk).Root);
      Marker->SetPosition(kStartPlaces[Index]);
      Marker->SetMarkerID(static_cast<int32_t>(Index));
    }
    const std::string Map = SystemPath(folders_.Root() / "Bots.qmp");
    ASSERT_TRUE(SaveMapPackage(Walk, Extras, DiskPath(Map).string()));
    engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    // Host, menus and the single-player flag are set before LoadLevel, since loading already
    // creates the bots.
    engine_->SetHost(&host_);
    engine_->SetMenus(&menus_);
    engine_->UseServerClient = false;
    ASSERT_TRUE(engine_->LoadLevel(Map));
    engine_->Actor().Position = {0, 1.95, 0};
    // Actor and camera are separate objects, so both are put at the same eye point.
    engine_->Camera().SetPosition({0, 1.95, 0});
    engine_->Camera().ResetCalcPosition();
  }
  // Bot i at start place i, so that no two touch (drawn start places may coincide).
  void Spread() {
    for (int Index = 0; Index < bots().Count(); ++Index) {
      TEngine_KI_Actor& Bot = bot(Index);
      const TVec3d& Place = kStartPlaces[static_cast<size_t>(Index)];
      // The eye is Height above the start place; the bounds are calculated again because collision
      // uses them and they do not follow Position.
      Bot.Position = {Place.x, Place.y + Bot.Height, Place.z};
      Bot.CalculateBoundsCube();
    }
  }
  TEngine_KI_List& bots() const { return engine_->Bots(); }
  TEngine_KI_Actor& bot(int Index) const { return *bots().GetBot(Index); }
  // Frames as the main window runs them, the route searches' results delivered after each.
  void Frames(int Count) {
    for (int i = 0; i < Count; ++i) {
      // Time is kept across calls, so a second call to Frames goes on where the first stopped.
      total_ += kFrame;
      engine_->ProcessFrame(kFrame, total_);
      MainThreadQueue::Process().Drain();
    }
  }

  test::ScopedValues saved_;
  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::RecordingScriptTarget scripts_;
  TScriptEventTarget* previousTarget_ = nullptr;
  test::RecordingHost host_{64, 60};
  GameMenus menus_;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  double total_ = 0;
};

TEST_F(GameFrameGl, FivePathNodesGiveNoBotsSixGiveTheConfiguredNumberAtStartPlaces) {
  // Five is the last count without bots and six the first with them, so both sides of the limit
  // are tested.
  Load(5);
  EXPECT_EQ(bots().Count(), 0);
  Load(6);
  ASSERT_EQ(bots().Count(), kBots);
  for (int Index = 0; Index < kBots; ++Index) {
    const TEngine_KI_Actor& Bot = bot(Index);
    bool AtStart = false;
    for (const TVec3d& Place : kStartPlaces) {
      AtStart = AtStart || (Bot.Position.x == Place.x && Bot.Position.z == Place.z &&
                            Bot.Position.y == Place.y + Bot.Height);
    }
    EXPECT_TRUE(AtStart) << Index;
    EXPECT_TRUE(Bot.OnRender != nullptr);
    EXPECT_EQ(Bot.Color, (TVec3f{1, 1, 1}));
  }
}

TEST_F(GameFrameGl, BotsSpeakIntoTheLobbysChat) {
  Load(2);
  ASSERT_TRUE(bots().OnChatLine != nullptr);
  // The callback is called by hand, without waiting for a bot to speak; the text joined with its
  // sender shows that it reached the menus.
  bots().OnChatLine("Nice picture", "Bot0", "");
  EXPECT_EQ(menus_.chat, std::vector<std::string>{"Bot0: Nice picture"});
}

TEST_F(GameFrameGl, TheServerVisitGetsNoBots) {
  TLevel Walk;
  test::BuildWalkLevel(Walk);
  test::BuildBotLevel(Walk, 8, false);
  const std::string Map = SystemPath(folders_.Root() / "Server.qmp");
  ASSERT_TRUE(SaveMapPackage(Walk, {}, DiskPath(Map).string()));
  engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
  engine_->SetHost(&host_);
  // Neither UseServerClient nor the menus are set here, unlike in Load. The eight path nodes would
  // be enough for bots in a single-player visit.
  ASSERT_TRUE(engine_->LoadLevel(Map));
  EXPECT_EQ(bots().Count(), 0);
}

TEST_F(GameFrameGl, BotsWalkOnTheFloorWithCollisionWhileThePlayerFlies) {
  Load(8);
  Spread();
  // A fixed seed keeps the bots' choices the same from run to run.
  RandomGenerator.SetSeed(5);
  engine_->DoCollisionCheck = false;
  std::vector<TVec3d> Starts;
  for (int Index = 0; Index < bots().Count(); ++Index) Starts.push_back(bot(Index).Position);
  // 600 frames of a sixtieth are ten seconds, time enough for a bot to settle on the floor and
  // walk.
  Frames(600);
  EXPECT_FALSE(engine_->DoCollisionCheck);
  EXPECT_EQ(bots().CurrentBot, nullptr);
  EXPECT_EQ(&engine_->Actor(), &engine_->PlayerActor());
  EXPECT_EQ(&engine_->Camera(), &engine_->PlayerCamera());
  for (int Index = 0; Index < bots().Count(); ++Index) {
    const TEngine_KI_Actor& Bot = bot(Index);
    // Gravity and the floor: the eye rests just above Height over y 0.
    EXPECT_NEAR(Bot.Position.y, Bot.Height + 0.05, 0.05) << Index;
    EXPECT_TRUE(Bot.Active) << Index;
  }
  double Farthest = 0;
  for (int Index = 0; Index < bots().Count(); ++Index) {
    const TVec3d& Start = Starts[static_cast<size_t>(Index)];
    Farthest = std::max(Farthest, Vec3dDistance(bot(Index).Position, Start));
  }
  // Judged by the bot that got farthest; not every bot has to be away from its start.
  EXPECT_GT(Farthest, 1.0);
}

TEST_F(GameFrameGl, ABotWhoseStepRaisesLeavesTheEngineAsItWas) {
  Load(8);
  Spread();
  engine_->DoCollisionCheck = false;
  Frames(2);  // the bots start their visit
  bot(1).ScriptOnHandle = kHandleScript;
  // Called during bot 1's step, when the current actor is that bot and collision is on although
  // the player's is off. Throwing here leaves the step halfway, so the values checked below are
  // right only if they are restored during unwinding.
  scripts_.onRun = [&](std::string_view Name) {
    if (Name != kHandleScript) return;
    EXPECT_EQ(&engine_->Actor(), &bot(1));
    EXPECT_TRUE(engine_->DoCollisionCheck);
    throw std::runtime_error("bot script failed");
  };
  TLevelRoom& Room = test::WalkRoom(engine_->Level());
  Room.LevelRoomState = 1;  // a state the bot's own visibility pass does not give
  // The time is passed without changing total_, because this frame is not meant to complete.
  EXPECT_THROW(engine_->MovePlayer(kFrame, total_ + kFrame), std::runtime_error);
  EXPECT_EQ(&engine_->Actor(), &engine_->PlayerActor());
  EXPECT_EQ(&engine_->Camera(), &engine_->PlayerCamera());
  EXPECT_FALSE(engine_->DoCollisionCheck);
  EXPECT_FALSE(engine_->IsMovingCamera);
  EXPECT_FALSE(engine_->IsLiftingCamera);
  EXPECT_EQ(bots().CurrentBot, nullptr);
  EXPECT_EQ(Room.LevelRoomState, 1);
}

TEST_F(GameFrameGl, BotColoursComeFromTheLightsOnlyInVisibleRooms) {
  Load(8);
  TLevelRoom& Room = test::WalkRoom(engine_->Level());
  const TVec3f Marker{0.25f, 0.5f, 0.75f};
  for (const uint8_t State : {uint8_t{0}, uint8_t{2}}) {
    for (int Index = 0; Index < bots().Count(); ++Index) bot(Index).Color = Marker;
    Room.LevelRoomState = State;
    engine_->MovePlayer(kFrame, total_ += kFrame);
    for (int Index = 0; Index < bots().Count(); ++Index) {
      // Compares two truths: the colour is unchanged exactly when the room's state is 0.
      EXPECT_EQ(bot(Index).Color == Marker, State == 0) << int(State) << " " << Index;
    }
  }
}

TEST_F(GameFrameGl, ABotsLightListDropsLightsFreedWhileItsRoomWasNotSeen) {
  Load(8);
  Spread();
  TLevelRoom& Room = test::WalkRoom(engine_->Level());
  Room.LevelRoomState = kRoomVisible;
  engine_->MovePlayer(kFrame, total_ += kFrame);
  bool Lit = false;
  for (int Index = 0; Index < bots().Count(); ++Index) Lit = Lit || !bot(Index).Lights.empty();
  // Without at least one light in a bot's list the rest of the test would prove nothing.
  ASSERT_TRUE(Lit);

  // A script frees the room's lights while the room is out of sight.
  const TVec3f Marker{0.25f, 0.5f, 0.75f};
  for (int Index = 0; Index < bots().Count(); ++Index) bot(Index).Color = Marker;
  Room.LevelRoomState = 0;
  // The lights are freed and then really destroyed by the flush, so a pointer left in a bot's list
  // would now point to released memory.
  Room.Lights->Children.Clear(true);
  FlushFreedNodes();
  // This step runs with the room out of sight. It must empty the light lists and yet leave the
  // colours alone.
  engine_->MovePlayer(kFrame, total_ += kFrame);
  // DrawBot skips a bot whose room is not seen, so the room is made visible again for the draw to
  // go through the light list.
  Room.LevelRoomState = kRoomVisible;
  for (int Index = 0; Index < bots().Count(); ++Index) {
    EXPECT_TRUE(bot(Index).Lights.empty()) << Index;
    EXPECT_EQ(bot(Index).Color, Marker) << Index;  // no colour from a room not seen
    engine_->DrawBot(&bot(Index), total_);        // lit by no freed light (ASan)
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// --- CheckActorCollision --------------------------------------------------------------------

class ActorCollisionGl : public GameFrameGl {
 protected:
  // Loads with two path nodes, below the number that brings bots, and adds one by hand; its only
  // neighbour in these tests is the player, unless a test adds another bot.
  void SetUp() override {
    GameFrameGl::SetUp();
    Load(2);
    standing_ = bots().AddBot();
    Place(*standing_, {0, 1.95, -1});
    standing_->Active = true;
  }
  static void Place(TEngine_Actor& Body, const TVec3d& Eye) {
    Body.Position = Eye;
    Body.CalculateBoundsCube();
  }
  // The collision layer's call for a move of the player from From to To.
  bool PlayerMay(const TVec3d& From, const TVec3d& To) {
    // The check is made with the body already at its target. Nothing moves it back after a
    // refusal, so each question gives its own starting point in From.
    Place(engine_->Actor(), To);
    TVec3d New = To;
    bool Allowed = true;
    engine_->CheckActorCollision(From, New, Allowed);
    return Allowed;
  }
  TEngine_KI_Actor* standing_ = nullptr;
};

TEST_F(ActorCollisionGl, WalkingIntoAnActiveBotIsRefused) {
  EXPECT_TRUE(PlayerMay({0, 1.95, 0}, {0, 1.95, -0.2}));
  // With the bot at z -1, the first step ends 0.8 away and is free, the second goes from 0.8 to
  // 0.5 and is refused. The last line repeats the second step with the bot inactive.
  EXPECT_FALSE(PlayerMay({0, 1.95, -0.2}, {0, 1.95, -0.5}));
  standing_->Active = false;
  EXPECT_TRUE(PlayerMay({0, 1.95, -0.2}, {0, 1.95, -0.5}));
}

TEST_F(ActorCollisionGl, APlayerOverlappingABotCanMoveOnAndAway) {
  // Where a bot walked into the standing player: the player's next move is free.
  EXPECT_TRUE(PlayerMay({0, 1.95, -0.8}, {0, 1.95, -0.7}));
  // From lies 0.2 from the bot, so the two already overlap. Refusing such moves would hold the
  // player fast, also when walking away.
  EXPECT_TRUE(PlayerMay({0, 1.95, -0.8}, {0, 1.95, -0.1}));
  // The check answers by its flag and does not push the actor elsewhere.
  EXPECT_EQ(engine_->Actor().Position, (TVec3d{0, 1.95, -0.1}));
}

TEST_F(ActorCollisionGl, ABotsMovesAreNotTestedAgainstBots) {
  TEngine_KI_Actor& Walker = *bots().AddBot();
  Place(Walker, {0, 1.95, -0.6});
  Walker.Active = true;
  Walker.ScriptOnHandle = kHandleScript;
  int Checked = 0;
  scripts_.onRun = [&](std::string_view Name) {
    if (Name != kHandleScript) return;
    ASSERT_EQ(&engine_->Actor(), &Walker);
    // This would end 0.1 from the standing bot. A player would be refused, but here the current
    // actor is the walker, which is true only while its step runs.
    TVec3d New{0, 1.95, -0.9};
    bool Allowed = true;
    engine_->CheckActorCollision(Walker.Position, New, Allowed);
    EXPECT_TRUE(Allowed);
    ++Checked;
  };
  engine_->MovePlayer(kFrame, 1);
  // Guards against a callback that never ran, in which case its expectation would have passed
  // unseen.
  EXPECT_EQ(Checked, 1);
}

// --- RenderActors -----------------------------------------------------------------------------

class RenderActorsGl : public GameFrameGl {
 protected:
  void SetUp() override {
    GameFrameGl::SetUp();
    Load(2);
    for (int Index = 0; Index < 2; ++Index) {
      TEngine_KI_Actor* Bot = bots().AddBot();
      // One active and one inactive bot: a count of one shows that the inactive one was left out.
      Bot->Active = Index == 0;
      // Counts and draws nothing, so the current colour is left for the own-model test to judge.
      Bot->OnRender = [this](TEngine_KI_Actor*, double) { ++drawn_; };
    }
  }
  // Draws of one pass and the culled face afterwards.
  int Pass(bool Reflection, bool Mirrored, GLint& Culled) {
    drawn_ = 0;
    // The room argument is what tells RenderActors that this is a reflection; the normal pass gets
    // null.
    TLevelRoom* Room = Reflection ? &test::WalkRoom(engine_->Level()) : nullptr;
    engine_->RenderActors(nullptr, Room, kFrame, 1, Mirrored);
    glGetIntegerv(GL_CULL_FACE_MODE, &Culled);
    // Checked after each pass, so that lighting switched on for an actor cannot leak into what is
    // drawn next.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    return drawn_;
  }
  int drawn_ = 0;
};

TEST_F(RenderActorsGl, TheActiveBotsShowInTheNormalPassAndInReflectionsOnlyWhenAsked) {
  // The own model is drawn lit, which leaves the current colour white.
  struct Case {
    bool reflectPlayers, reflection, mirrored;
    int drawn;
    bool ownModel;
    GLint culledAfter;
  };
  // Bots need the option only in a reflection, the own model needs option, reflection and
  // mirroring together, and the culled face follows mirroring alone. The third row is the one case
  // where the own model appears.
  const Case Cases[] = {
      {false, false, false, 1, false, GL_BACK}, {true, false, false, 1, false, GL_BACK},
      {true, true, true, 1, true, GL_FRONT},    {true, true, false, 1, false, GL_BACK},
      {false, true, true, 0, false, GL_FRONT},  {false, true, false, 0, false, GL_BACK},
  };
  for (const Case& C : Cases) {
    EngineOptions.bReflectPlayers = C.reflectPlayers;
    // Red starts at 0.1, so a value of exactly 1 afterwards can only mean that something was drawn
    // lit.
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    GLint Culled = 0;
    EXPECT_EQ(Pass(C.reflection, C.mirrored, Culled), C.drawn)
        << C.reflectPlayers << C.reflection << C.mirrored;
    EXPECT_EQ(Culled, C.culledAfter) << C.reflectPlayers << C.reflection << C.mirrored;
    GLfloat Colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, Colour);
    EXPECT_EQ(Colour[0] == 1.0f, C.ownModel) << C.reflectPlayers << C.reflection << C.mirrored;
  }
}

TEST_F(RenderActorsGl, ABotInARoomNotSeenThisFrameIsNotDrawn) {
  // A drawn bot is lit by its light list and so sets the colour white; an undrawn one leaves it.
  TLevelRoom& Room = test::WalkRoom(engine_->Level());
  TEngine_KI_Actor& Bot = bot(0);
  Bot.Position = {0, 1.95, 4};
  GLfloat Colour[4] = {};
  for (const uint8_t State : {uint8_t{0}, uint8_t{2}}) {
    Room.LevelRoomState = State;
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    // DrawBot is called directly, so the room's state alone decides: 0 leaves red at 0.1, 2 turns
    // it to 1.
    engine_->DrawBot(&Bot, 1);
    glGetFloatv(GL_CURRENT_COLOR, Colour);
    EXPECT_FLOAT_EQ(Colour[0], State == 0 ? 0.1f : 1.0f) << int(State);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  }
}

// --- in-game menu surfaces ----------------------------------------------------------------------

constexpr int kMenuBytes = 12;

class MenuSurfacesGl : public GameFrameGl {
 protected:
  void SetUp() override {
    GameFrameGl::SetUp();
    // The defaults are set after the base SetUp has saved them and before the textures are made;
    // menu 9, which does not exist, gets this size.
    EngineOptions.iDefMenuTexWidth = 64;
    EngineOptions.iDefMenuTexHeight = 64;
    TMapPackageExtras Extras;
    // The content is never parsed, since the recording menu list only notes its length.
    Extras.IngameMenus = std::string(kMenuBytes, 'm');
    Load(2, Extras);
    TLevelRoom& Room = test::WalkRoom(engine_->Level());
    for (const int32_t Id : {7, 8, 9}) {
      // 2 x 2 at z = -2 facing the player: vertex 0 top left, 1 below it, 3 right of it.
      TLevel_Plane* Surface = test::AddPlane(*Room.Root, "Menu" + std::to_string(Id),
                                             {-1, 3, -2}, {-1, 1, -2}, {1, 1, -2}, {1, 3, -2});
      Surface->TagOneI = 2;
      // Carries the menu's id. The surfaces ask for 7, 8 and 9 while the list has only 7 and 8, so
      // the third one has no menu.
      Surface->TagTwoI = Id;
      // The greatest distance at which pointing works. The camera is 2 away from the surface, so 5
      // is within reach.
      Surface->TagOneF = 5;
      Surface->RotationCentre = {0, 2, -2};
      Room.MenuElements->Children.Add(Surface);
      surfaces_.push_back(Surface);
    }
    // The surfaces were added after loading, so the textures for them have to be asked for here.
    engine_->CreateMenuTextures();
    Look({0, 0, 0});
  }
  void Look(const TVec3d& Angles) {
    engine_->Camera().SetPosition({0, 1.95, 0});
    engine_->Camera().SetRotation(Angles);
  }
  RecordingMenu& menu(int Index) const { return *menus_.ingame->menus[static_cast<size_t>(Index)]; }
  TglBitmap2D& texture(int32_t Id) const {
    // Textures are found by name, MENU_ and the id, so CreateMenuTextures must have run for that
    // surface.
    return *GlobalTextures->FindTexture("MENU_" + std::to_string(Id));
  }
  void Draw(int Surface) {
    // The argument is an index into surfaces_, not a menu id: Draw(0) shows menu 7 and Draw(2) the
    // missing menu 9.
    const int32_t Id = surfaces_[static_cast<size_t>(Surface)]->TagTwoI;
    engine_->RenderMenuObject(*surfaces_[static_cast<size_t>(Surface)], Id, texture(Id), kFrame, 1);
  }
  // The texture's pixels, bottom row first, RGBA.
  static std::vector<uint8_t> Pixels(const TglBitmap2D& Texture) {
    // Four bytes a pixel also keep each row on GL's default alignment of four, so the rows follow
    // each other without gaps.
    std::vector<uint8_t> Data(static_cast<size_t>(Texture.Width() * Texture.Height() * 4));
    glBindTexture(GL_TEXTURE_2D, Texture.ID());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, Data.data());
    return Data;
  }
  std::vector<TLevel_Plane*> surfaces_;
};

TEST_F(MenuSurfacesGl, TexturesTakeTheMenusSizeTheDefaultOrTheLimit) {
  EXPECT_EQ(menus_.ingame->loads, 1);
  EXPECT_EQ(menus_.ingame->loadedBytes, kMenuBytes);
  EXPECT_EQ(menu(0).created, 1);
  EXPECT_EQ(menu(1).created, 1);
  EXPECT_EQ(menus_.ingame->skins, std::vector<std::string>{"skin2"});
  EXPECT_EQ(texture(7).Width(), 48);
  EXPECT_EQ(texture(7).Height(), 32);
  GLint Largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &Largest);
  // Menu 8 asks for a width of 100000 and gets 4096, or less where GL allows less; its height of
  // 50 is within the limit and stays.
  EXPECT_EQ(texture(8).Width(), std::min(Largest, 4096));
  EXPECT_EQ(texture(8).Height(), 50);
  EXPECT_EQ(texture(9).Width(), 64);
  EXPECT_EQ(texture(9).Height(), 64);
}

TEST_F(MenuSurfacesGl, PointingFromWithinReachGivesTheMenuPoint) {
  engine_->BeforeRenderLevel(kFrame, 1);
  Draw(0);
  // The ray meets (0, 1.95, -2): half the width, 1.05 of the height 2 down.
  EXPECT_NEAR(engine_->MenuPoint.x, 24, 1e-9);
  // The surface spans y 3 down to 1 and the eye is at 1.95, so the hit is 1.05 of 2 below the top:
  // 0.525 * 32 = 16.8. The cursor takes whole pixels and is drawn at 17.
  EXPECT_NEAR(engine_->MenuPoint.y, 32 * 1.05 / 2, 1e-9);
  EXPECT_EQ(engine_->LookedAtMenu, &menu(0));
  ASSERT_EQ(menu(0).moves.size(), 1u);
  EXPECT_NEAR(menu(0).moves[0].x, 24, 1e-9);
  EXPECT_NEAR(menu(0).moves[0].y, 16.8, 1e-9);
  EXPECT_EQ(menus_.cursors, (std::vector<TVec3d>{{24, 17, 0}}));

  engine_->BeforeRenderLevel(kFrame, 1);
  // The hovered menu lasts for one frame: BeforeRenderLevel clears it and a later draw has to find
  // it again.
  EXPECT_EQ(engine_->LookedAtMenu, nullptr);
  Draw(0);
  engine_->UnloadLevel(true);
  // Unloading has to drop the pointer as well, since the menu it names belongs to the level's
  // list.
  EXPECT_EQ(engine_->LookedAtMenu, nullptr);
}

TEST_F(MenuSurfacesGl, FromFartherOrMissingTheRootHoversNothing) {
  // The surface is 2 away, so a reach of 1 is too short although the camera looks straight at it.
  // The second draw restores the reach and turns the camera a quarter away instead.
  surfaces_[0]->TagOneF = 1;
  Draw(0);
  surfaces_[0]->TagOneF = 5;
  Look({0, 90, 0});
  Draw(0);
  // The menu is told of a point far outside itself rather than nothing at all, once for each draw.
  EXPECT_EQ(menu(0).moves, (std::vector<TVec3d>{{-100, -100, 0}, {-100, -100, 0}}));
  EXPECT_EQ(engine_->LookedAtMenu, nullptr);
  EXPECT_TRUE(menus_.cursors.empty());
}

TEST_F(MenuSurfacesGl, CoincidingVerticesGiveFiniteCoordinates) {
  // With vertex 3 on vertex 0 the top edge has no length, so dividing by the width would give no
  // finite number; x is expected to be 0.
  surfaces_[0]->Vertices[3] = surfaces_[0]->Vertices[0];
  // The box does not follow a direct write to the vertices.
  surfaces_[0]->UpdateBoundingBox();
  Draw(0);
  ASSERT_EQ(engine_->LookedAtMenu, &menu(0));
  EXPECT_TRUE(std::isfinite(engine_->MenuPoint.x));
  EXPECT_TRUE(std::isfinite(engine_->MenuPoint.y));
  EXPECT_EQ(engine_->MenuPoint.x, 0);
}

TEST_F(MenuSurfacesGl, TheTextureHoldsWhatTheMenuDrew) {
  Draw(0);
  const std::vector<uint8_t> P = Pixels(texture(7));
  const auto At = [&](int X, int RowFromTop) {
    // GL gives the bottom row first, so the row is turned over: (2, 2) from the top is row 29,
    // which begins at pixel 29 * 48 = 1392, and byte (1392 + 2) * 4 = 5576.
    const size_t I = static_cast<size_t>(((32 - 1 - RowFromTop) * 48 + X) * 4);
    return std::vector<uint8_t>{P[I], P[I + 1], P[I + 2]};
  };
  EXPECT_EQ(At(2, 2), (std::vector<uint8_t>{0, 255, 0}));
  // Lies outside the 10 x 10 square, so the background must show.
  EXPECT_EQ(At(30, 20), (std::vector<uint8_t>{0, 0, 255}));
}

TEST_F(MenuSurfacesGl, WithoutAMenuTheSurfaceShowsRedTextOnceTheFontExists) {
  const auto RedPixels = [&] {
    const std::vector<uint8_t> P = Pixels(texture(9));
    int Red = 0;
    for (size_t I = 0; I + 3 < P.size(); I += 4) {
      // Adds 1 for a pixel that is clearly red. The wide bounds allow for values that are not
      // pure.
      Red += P[I] > 200 && P[I + 1] < 50 && P[I + 2] < 50;
    }
    return Red;
  };
  Draw(2);
  // Without a font nothing can be written, and the draw has to get by without one.
  EXPECT_EQ(RedPixels(), 0);
  auto Font = std::make_unique<TGLWindowFont>(CurrentGLContext());
  Font->Canvas().Font.Name = "Verdana";
  Font->Canvas().Font.Size = 8;
  ASSERT_TRUE(Font->BuildFont());
  menus_.font = Font.get();
  Draw(2);
  EXPECT_GT(RedPixels(), 10);
  // Font is destroyed at the end of the test while menus_ lives on in the fixture.
  menus_.font = nullptr;
}

// --- path-node editor -------------------------------------------------------------------------

class PathEditorGl : public GameFrameGl {
 protected:
  void SetUp() override {
    GameFrameGl::SetUp();
    // The base fixture does not save this option, so it is added here before being changed.
    saved_.Save(EngineOptions.bPathEditorMode);
    EngineOptions.bPathEditorMode = true;
    // Replaces the number set by the base SetUp and must come before Load, which creates the bots.
    EngineOptions.iNumberOfBots = 1;
    Load(10);
    const TLevel_ObjectList& Children = level().PathNodes->Children;
    for (int Index = 0; Index < Children.Count(); ++Index) {
      auto* Node = dynamic_cast<TLevel_PathNode*>(Children.ItemI(Index));
      // Plain pointers in list order. After a test deletes a node its entry here stays, and may
      // only be compared, not followed, once the node is destroyed.
      if (Node != nullptr) nodes_.push_back(Node);
    }
    // The walk level's two nodes first, then the ring of eight around the origin.
    ASSERT_EQ(nodes_.size(), 10u);
  }
  TLevel& level() const { return engine_->Level(); }
  // Skips the walk level's own two nodes, so ring 0 is nodes_[2].
  TLevel_PathNode* ring(int Index) const { return nodes_[static_cast<size_t>(2 + Index)]; }
  // A left click while looking at Node from 2 units outside the ring.
  void Click(const TLevel_PathNode* Node) {
    const TVec3d P = Node->Position;
    const double R = std::hypot(P.x, P.z);
    // Scales the node's x and z so that the eye stands 2 farther from the axis at the node's own
    // height: at a radius of 4 the factor is 6 / 4. A node at the origin would divide by zero.
    engine_->Actor().Position = {P.x * (R + 2) / R, P.y, P.z * (R + 2) / R};
    // Yaw that looks from there toward the origin (the ring's centre).
    const double Yaw = std::atan2(-P.x, P.z) * 180 / 3.14159265358979323846;
    engine_->Actor().ViewDirection = {0, Yaw, 0};
    KeyStates[kKeyMouseLeft] = 1;
    engine_->EditPathNodes();
    // The editor releases the button itself, which makes one press count as one click even while
    // the key is held over several frames.
    EXPECT_EQ(KeyStates[kKeyMouseLeft], 0);
  }
  void Press(int32_t Key) {
    KeyStates[static_cast<size_t>(Key)] = 1;
    engine_->EditPathNodes();
    // Fits only keys that carry out their command; a key that finds nothing to do stays down and
    // would fail here.
    EXPECT_EQ(KeyStates[static_cast<size_t>(Key)], 0) << Key;
  }
  void Selected(const TLevel_PathNode* A, const TLevel_PathNode* B) {
    EXPECT_EQ(engine_->PathNodeA.Get(), A);
    EXPECT_EQ(engine_->PathNodeB.Get(), B);
    for (const TLevel_PathNode* Node : nodes_) {
      // The visible bounds are how a selection is shown, so just the selected nodes may have them.
      // With two null arguments no node may.
      EXPECT_EQ(Node->BoundsVisible != 0, Node == A || Node == B);
    }
  }
  int SourcesInTable() const {
    int Count = 0;
    // Counts the nodes from which the table holds routes.
    for (TLevel_PathNode* Node : nodes_) Count += level().PathNodeTable->ContainsSource(Node);
    return Count;
  }
  std::vector<TLevel_PathNode*> nodes_;
};

TEST_F(PathEditorGl, ClicksSelectAThenBAndToggleThem) {
  level().PathNodeTable->Clear();
  struct Step {
    int click;
    int a, b;  // ring indexes, -1 none
  };
  // The steps share one selection, so each starts from the result of the one before it and their
  // order matters.
  const Step Steps[] = {
      {0, 0, -1},  // A
      {2, 0, 2},   // B
      {4, 0, 4},   // a new B
      {0, 4, -1},  // A again: B becomes A
      {6, 4, 6},   // B
      {6, 4, -1},  // B again: deselected
      {4, -1, -1}, // A again without B: nothing selected
  };
  for (const Step& S : Steps) {
    Click(ring(S.click));
    Selected(S.a < 0 ? nullptr : ring(S.a), S.b < 0 ? nullptr : ring(S.b));
  }
  // A click on nothing changes nothing and still releases the button.
  engine_->Actor().Position = {0, 30, 0};
  engine_->Actor().ViewDirection = {-90, 0, 0};
  KeyStates[kKeyMouseLeft] = 1;
  engine_->EditPathNodes();
  EXPECT_EQ(KeyStates[kKeyMouseLeft], 0);
  Selected(nullptr, nullptr);
}

TEST_F(PathEditorGl, OLinksAToBAndPUnlinksBothClearingSelectionsAndTable) {
  level().PathNodeTable->Clear();
  Click(ring(0));
  Click(ring(3));
  KeyStates[kW] = 1;  // not an editor key: nothing happens
  engine_->EditPathNodes();
  EXPECT_EQ(KeyStates[kW], 1);
  KeyStates[kW] = 0;
  // Puts one source into the table first, so that the empty table after linking is known to come
  // from the link command.
  level().PathNodeTable->BuildRoutesFrom(ring(1), level().PathNodes.get());
  Press(TQorvexEngine_Game::kKeyLink);
  // IndexOf gives a negative number for a node that is not in the list.
  EXPECT_GE(ring(0)->Links.IndexOf(ring(3)), 0);
  EXPECT_LT(ring(3)->Links.IndexOf(ring(0)), 0);  // one way
  Selected(nullptr, nullptr);
  EXPECT_EQ(SourcesInTable(), 0);

  Click(ring(0));
  Click(ring(3));
  // Linking emptied both the selection and the table, so both are filled again before unlinking is
  // tried.
  level().PathNodeTable->BuildRoutesFrom(ring(1), level().PathNodes.get());
  Press(TQorvexEngine_Game::kKeyUnlink);
  EXPECT_LT(ring(0)->Links.IndexOf(ring(3)), 0);
  Selected(nullptr, nullptr);
  EXPECT_EQ(SourcesInTable(), 0);
}

TEST_F(PathEditorGl, JBuildsOneNodesRoutesPerPressAndHClearsTheTable) {
  level().PathNodeTable->Clear();
  for (int Press = 1; Press <= 3; ++Press) {
    // The loop variable hides the method of the same name, hence this->. Each press takes the next
    // node without routes in list order, so after press n the first n nodes are sources.
    this->Press(TQorvexEngine_Game::kKeyBuildRoute);
    EXPECT_EQ(SourcesInTable(), Press);
    EXPECT_TRUE(level().PathNodeTable->ContainsSource(nodes_[static_cast<size_t>(Press - 1)]));
  }
  Press(TQorvexEngine_Game::kKeyClearTable);
  EXPECT_EQ(SourcesInTable(), 0);
}

TEST_F(PathEditorGl, KWritesTheNodesAndTheTableIntoTheMapFile) {
  level().PathNodeTable->Clear();
  Press(TQorvexEngine_Game::kKeyBuildRoute);
  Click(ring(0));
  Click(ring(5));
  // Linking clears the table, so the route built before it is lost. The press after it starts
  // again with the first node, which is why the file has Reread[0] as a source and not Reread[1].
  Press(TQorvexEngine_Game::kKeyLink);
  Press(TQorvexEngine_Game::kKeyBuildRoute);
  Press(TQorvexEngine_Game::kKeySave);
  EXPECT_TRUE(menus_.logs.empty());

  TLevel Saved;
  // Read into a second level from disk, so the checks see the file and not the engine's own nodes.
  ASSERT_TRUE(Saved.LoadWithoutTextures(DiskPath(level().FileName).string()));
  std::vector<TLevel_PathNode*> Reread;
  const TLevel_ObjectList& Children = Saved.PathNodes->Children;
  for (int Index = 0; Index < Children.Count(); ++Index) {
    if (auto* Node = dynamic_cast<TLevel_PathNode*>(Children.ItemI(Index))) Reread.push_back(Node);
  }
  ASSERT_EQ(Reread.size(), nodes_.size());
  // Ring 0 and ring 5 are entries 2 and 7, after the walk level's two nodes.
  EXPECT_GE(Reread[2]->Links.IndexOf(Reread[7]), 0);
  EXPECT_TRUE(Saved.PathNodeTable->ContainsSource(Reread[0]));
  EXPECT_FALSE(Saved.PathNodeTable->ContainsSource(Reread[1]));
}

TEST_F(PathEditorGl, AFailedSaveIsLoggedAndTheNodesStay) {
  level().PathNodeTable->Clear();
  // With the map file gone the save cannot succeed. The failure must reach the log with the file's
  // path, while the nodes and routes in memory remain.
  std::filesystem::remove(DiskPath(level().FileName));
  Press(TQorvexEngine_Game::kKeyBuildRoute);
  Press(TQorvexEngine_Game::kKeySave);
  ASSERT_EQ(menus_.logs.size(), 1u);
  EXPECT_NE(menus_.logs[0].find(DiskPath(level().FileName).string()), std::string::npos);
  EXPECT_EQ(level().PathNodes->Children.Count(), 10);
  EXPECT_EQ(SourcesInTable(), 1);
}

TEST_F(PathEditorGl, LDeletesANodeWhileABotWalksAndSearchesThroughIt) {
  ASSERT_EQ(bots().Count(), 1);
  TEngine_KI_Actor& Bot = bot(0);
  Spread();
  // Walk until the bot has a route (bots choose no targets in editor mode), then delete a node of
  // it; afterwards the bot searches anew over the changed graph.
  EngineOptions.bPathEditorMode = false;
  RandomGenerator.SetSeed(5);
  TLevel_PathNode* Doomed = nullptr;
  // Waits up to 20 seconds of game time and stops at the first route; a RouteIndex below 0 means
  // the bot has none yet.
  for (int Frame = 0; Frame < 1200 && Doomed == nullptr; ++Frame) {
    Frames(1);
    FlushFreedNodes();
    if (Bot.RouteIndex >= 0) Doomed = Bot.Route.Item(Bot.RouteIndex);
  }
  ASSERT_NE(Doomed, nullptr);
  EngineOptions.bPathEditorMode = true;
  Click(Doomed);
  ASSERT_EQ(engine_->PathNodeA.Get(), Doomed);
  Press(TQorvexEngine_Game::kKeyDelete);
  EXPECT_EQ(engine_->PathNodeA.Get(), nullptr);
  EXPECT_EQ(level().PathNodes->Children.Count(), 9);
  for (TLevel_PathNode* Node : nodes_) {
    // Doomed is freed but still used as a value to compare with. No remaining node may keep a link
    // to it.
    if (Node != Doomed) {
      EXPECT_LT(Node->Links.IndexOf(Doomed), 0);
    }
  }
  FlushFreedNodes();
  // The bot goes on without the node: it chooses again (no use of the freed node under ASan).
  EngineOptions.bPathEditorMode = false;
  for (int Frame = 0; Frame < 600; ++Frame) {
    Frames(1);
    FlushFreedNodes();
  }
  FlushFreedNodes();
  // A search started in the last frames may still be running, so its result is awaited before the
  // route is judged.
  test::WaitForSearches(MainThreadQueue::Process());
  EXPECT_NE(Bot.CurrentNode, Doomed);
  for (int Index = 0; Index < Bot.Route.Count(); ++Index) EXPECT_NE(Bot.Route.Item(Index), Doomed);
}

// A script frees selected nodes (ring 0 as A, its neighbour ring 1 as B) through the path-node
// group's list. No node left that links A links B, so deleting A reads no freed link.
struct FreedSelectionCase {
  // Also names the test instance through the generator below.
  const char* Label;
  bool FreeA, FreeB;
};

// Adds the parameter to the editor fixture, so every case starts from the same ten nodes with one
// bot.
class FreedSelectionGl : public PathEditorGl,
                         public testing::WithParamInterface<FreedSelectionCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedSelectionGl,
    testing::Values(FreedSelectionCase{"AFreed", true, false},
                    FreedSelectionCase{"BFreed", false, true},
                    FreedSelectionCase{"BothFreed", true, true}),
    [](const testing::TestParamInfo<FreedSelectionCase>& Info) { return Info.param.Label; });

TEST_P(FreedSelectionGl, TheSelectionsReadNilAndTheEditorKeysLeaveThem) {
  const FreedSelectionCase& C = GetParam();
  TLevel_PathNode* const A = ring(0);
  TLevel_PathNode* const B = ring(1);
  Click(A);
  Click(B);
  ASSERT_EQ(engine_->PathNodeB.Get(), B);

  TLevel_ObjectList& Nodes = level().PathNodes->Children;
  // A node that the case keeps is entered as null and passed over by the loop.
  for (TLevel_PathNode* Node : {C.FreeA ? A : nullptr, C.FreeB ? B : nullptr}) {
    if (Node != nullptr) {
      ASSERT_TRUE(Nodes.DeleteO(Node, true));
    }
  }
  // Read before the flush: the selection turns to null when the node is removed from the list, not
  // only when its memory is released.
  EXPECT_EQ(engine_->PathNodeA.Get(), C.FreeA ? nullptr : A);
  EXPECT_EQ(engine_->PathNodeB.Get(), C.FreeB ? nullptr : B);
  FlushFreedNodes();
  std::vector<TLevel_PathNode*> Live;
  for (TLevel_PathNode* Node : nodes_) {
    // Leaves out the freed nodes, since the loops below follow these pointers.
    if (!((C.FreeA && Node == A) || (C.FreeB && Node == B))) Live.push_back(Node);
  }
  std::vector<int32_t> Links;
  for (const TLevel_PathNode* Node : Live) Links.push_back(Node->Links.Count());

  // O and P need both selections: nothing happens and the keys stay down.
  for (const int32_t Key : {TQorvexEngine_Game::kKeyLink, TQorvexEngine_Game::kKeyUnlink}) {
    KeyStates[static_cast<size_t>(Key)] = 1;
    engine_->EditPathNodes();
    // A key that could not act keeps its state, which is how a refused command differs from a
    // completed one.
    EXPECT_EQ(KeyStates[static_cast<size_t>(Key)], 1) << Key;
    KeyStates[static_cast<size_t>(Key)] = 0;
  }
  for (size_t i = 0; i < Live.size(); ++i) EXPECT_EQ(Live[i]->Links.Count(), Links[i]);

  // L deletes A when A alone is left selected, and nothing otherwise.
  const bool Deletes = !C.FreeA && C.FreeB;
  KeyStates[TQorvexEngine_Game::kKeyDelete] = 1;
  engine_->EditPathNodes();
  EXPECT_EQ(KeyStates[TQorvexEngine_Game::kKeyDelete] == 0, Deletes);
  KeyStates[TQorvexEngine_Game::kKeyDelete] = 0;
  // From ten nodes, AFreed leaves 9, BFreed 8 because L removes A as well, and BothFreed 8.
  EXPECT_EQ(Nodes.Count(), 10 - int32_t(C.FreeA) - int32_t(C.FreeB) - int32_t(Deletes));
  FlushFreedNodes();
  // In the AFreed case B is still selected here, in the others nothing is; clearing has to work
  // for both.
  engine_->ClearPathNodeSelection();
  EXPECT_EQ(engine_->PathNodeA.Get(), nullptr);
  EXPECT_EQ(engine_->PathNodeB.Get(), nullptr);
}

TEST_F(PathEditorGl, TheEditorRunsFromTheFrameOnlyInEditorMode) {
  level().PathNodeTable->Clear();
  EngineOptions.bPathEditorMode = false;
  KeyStates[TQorvexEngine_Game::kKeyBuildRoute] = 1;
  // Outside editor mode the key is neither acted on nor released, so the same press is still there
  // for the next frame, which carries it out.
  Frames(1);
  EXPECT_EQ(SourcesInTable(), 0);
  EngineOptions.bPathEditorMode = true;
  Frames(1);
  EXPECT_EQ(SourcesInTable(), 1);
  EXPECT_EQ(KeyStates[TQorvexEngine_Game::kKeyBuildRoute], 0);
}

// --- overlay ------------------------------------------------------------------------------------

TEST(GameOverlayText, NumbersAndColoursInTheSystemsFormat) {
  // The width counts the separators: 1,234.50 has eight characters, so one blank fills it to nine.
  // Longer results are not cut, as the width of 3 below shows.
  EXPECT_EQ(TQorvexEngine_Game::FormatNumber(9, 1234.5), " 1,234.50");
  EXPECT_EQ(TQorvexEngine_Game::FormatNumber(0, 1234567.891), "1,234,567.89");
  EXPECT_EQ(TQorvexEngine_Game::FormatNumber(3, 0), "0.00");
  // Parts are scaled by 255 and rounded: 0.5 gives 127.5 and becomes 128.
  EXPECT_EQ(TQorvexEngine_Game::ColorToText({1, 0.5f, 0}), "R:255 G:128 B:0");
}

class OverlayGl : public GameFrameGl {
 protected:
  void SetUp() override {
    GameFrameGl::SetUp();
    // The counters are globals that these tests fill with made-up values, so they are saved along
    // with the two options.
    saved_.Save(EngineOptions.bPathEditorMode, EngineOptions.bShowDebugInfo, iLoadedTextureMemory,
                TextureLookupCount, TextureLookupTimeMs, ScriptsExecutedCount, ScriptTimeMs,
                RenderedVertexCount, PolygonRenderTimeMs, RenderPassCount, RenderTimeMs,
                CollisionTestCount, CollisionTimeMs, TextureSwitchCount, SmokeTimeMs, FrameTimeMs,
                FrameRate);
    Load(2);
  }
  static void FillStatistics() {
    TextureLookupCount = 3;
    TextureLookupTimeMs = 2;
    ScriptsExecutedCount = 4;
    ScriptTimeMs = 5;
    RenderedVertexCount = 2000000;
    PolygonRenderTimeMs = 6;
    RenderPassCount = 2;
    RenderTimeMs = 10;
    CollisionTestCount = 7;
    // Left at zero on purpose: its row has to stay blank, since a rate cannot be worked out from
    // no time.
    CollisionTimeMs = 0;
    TextureSwitchCount = 9;
    SmokeTimeMs = 1;
  }
  static void ExpectReset() {
    // The size of the loaded textures is not among these. It is a running total, not a count for
    // one frame, and the tests check separately that it stays.
    EXPECT_EQ(TextureLookupCount, 0);
    EXPECT_EQ(TextureLookupTimeMs, 0);
    EXPECT_EQ(ScriptsExecutedCount, 0);
    EXPECT_EQ(ScriptTimeMs, 0);
    EXPECT_EQ(RenderedVertexCount, 0);
    EXPECT_EQ(PolygonRenderTimeMs, 0);
    EXPECT_EQ(RenderPassCount, 0);
    EXPECT_EQ(RenderTimeMs, 0);
    EXPECT_EQ(CollisionTestCount, 0);
    EXPECT_EQ(CollisionTimeMs, 0);
    EXPECT_EQ(TextureSwitchCount, 0);
    EXPECT_EQ(SmokeTimeMs, 0);
    EXPECT_EQ(FrameTimeMs, 0);
    EXPECT_EQ(FrameRate, 0);
  }
  const TDebugRow& row(const std::string& Caption) const {
    for (const TDebugRow& Row : menus_.DebugRows) {
      if (Row.Caption == Caption) return Row;
    }
    // An unknown caption gives this row, so the comparison fails with readable text; being static,
    // it outlives the call that returns it.
    static const TDebugRow kMissing{"missing", "", "", std::nullopt};
    return kMissing;
  }
};

TEST_F(OverlayGl, TheStatisticsRowsInTheirOrder) {
  EngineOptions.bShowDebugInfo = true;
  EngineOptions.bPathEditorMode = false;
  // One and a half times 1024 * 1024 bytes, shown as 1.50 MB.
  iLoadedTextureMemory = 3 * 1024 * 1024 / 2;
  engine_->Actor().Color = {1, 0.5f, 0};
  FillStatistics();
  engine_->DrawDebugOverlay(1, 0.02);
  std::vector<std::string> Captions;
  for (const TDebugRow& Row : menus_.DebugRows) Captions.push_back(Row.Caption);
  EXPECT_EQ(Captions, (std::vector<std::string>{
                          "FPS", "Position Color", "Rendered vertexes", "Texture switches",
                          "Collision detection", "Render passes", "Scripts executed",
                          "Texture search time", "Render delta time", "Smoke delta time",
                          "Total delta time", "Collision delta time", "Script delta time",
                          "GL delta time", "Loaded Texture size", "Active sound streams",
                          "Sound CPU Usage", "glErrors"}));
  EXPECT_EQ(row("Position Color"), (TDebugRow{"Position Color", "R:255 G:128 B:0", "",
                                              TVec4f{1, 0.5f, 0, 1}}));
  // 2,000,000 vertices at 50 frames a second.
  EXPECT_EQ(row("Rendered vertexes").First, "2000000");
  // 2,000,000 * 50 is 100 million a second, and the number is filled to nine characters with three
  // blanks.
  EXPECT_EQ(row("Rendered vertexes").Second, "   100.00 MVert/sec");
  EXPECT_EQ(row("Texture switches").First, "9");
  EXPECT_EQ(row("Render passes").First, "2");
  EXPECT_EQ(row("Render delta time").First, "10.00 ms");
  // 10 ms would allow 1000 / 10 = 100 frames a second and is half of the frame's 20 ms.
  EXPECT_EQ(row("Render delta time").Second, "100.00 FPS  (50.00%)");
  EXPECT_EQ(row("Collision delta time").First, "");
  EXPECT_EQ(row("Collision delta time").Second, "");
  EXPECT_EQ(row("Total delta time").Second, "50.00 FPS  (100.00%)");
  EXPECT_EQ(row("GL delta time").First, "20.00 ms");
  EXPECT_EQ(row("GL delta time").Second, "50.00 FPS");
  EXPECT_EQ(row("Loaded Texture size").First, "1.50 MB");
  EXPECT_EQ(row("glErrors").First, "0");
  EXPECT_EQ(row("glErrors").Second, "no error");
  EXPECT_EQ(menus_.overlay, (std::vector<std::string>{"begin", "window blended", "end"}));
  ExpectReset();
  EXPECT_EQ(iLoadedTextureMemory, 3 * 1024 * 1024 / 2);
}

TEST_F(OverlayGl, AFrameTimeOfZeroCountsAsAThousandFramesAndErrorsAreNamed) {
  EngineOptions.bShowDebugInfo = true;
  RenderedVertexCount = 1000000;
  // Leaves GL_INVALID_ENUM pending, so the overlay has an error to report in its last row.
  glEnable(GL_TEXTURE_2D + 12345);  // an invalid enumerant
  engine_->DrawDebugOverlay(1, 0);
  EXPECT_EQ(row("GL delta time").Second, "1,000.00 FPS");
  // A zero frame time is taken as 1,000 frames a second, so one million vertices make 1,000
  // million a second.
  EXPECT_EQ(row("Rendered vertexes").Second, " 1,000.00 MVert/sec");
  EXPECT_EQ(row("glErrors").First, std::to_string(GL_INVALID_ENUM));
  EXPECT_EQ(row("glErrors").Second, "invalid enumerant");
}

TEST_F(OverlayGl, TheEditorsEightRowsInEditorMode) {
  EngineOptions.bPathEditorMode = true;
  // Both options are on, and the editor's rows must replace the statistics, not join them.
  EngineOptions.bShowDebugInfo = true;
  engine_->DrawDebugOverlay(1, 0.02);
  ASSERT_EQ(menus_.DebugRows.size(), 8u);
  EXPECT_EQ(menus_.DebugRows[0], (TDebugRow{"Add path node", "I", "i", std::nullopt}));
  EXPECT_EQ(menus_.DebugRows[7], (TDebugRow{"Leave editor mode", "M", "m", std::nullopt}));
  EXPECT_EQ(menus_.DebugRows[3].Caption, "Delete selected");
}

TEST_F(OverlayGl, TheCountersAreResetAlsoWhenNothingIsDrawn) {
  EngineOptions.bShowDebugInfo = false;
  EngineOptions.bPathEditorMode = false;
  iLoadedTextureMemory = 4096;
  FillStatistics();
  engine_->DrawDebugOverlay(1, 0.02);
  EXPECT_TRUE(menus_.overlay.empty());
  // The counters start afresh each frame; were they reset only while drawing, they would grow for
  // as long as the overlay was hidden.
  ExpectReset();
  EXPECT_EQ(iLoadedTextureMemory, 4096);
  // The top class's frame draws the overlay after the game layer's frame.
  EngineOptions.bShowDebugInfo = true;
  Frames(1);
  EXPECT_EQ(menus_.overlay, (std::vector<std::string>{"begin", "window blended", "end"}));
}

// Freeing the path nodes (the editor's U key) frees the nodes that the selections and a bot's
// route point into; the frames after it go on with neither.
TEST_F(PathEditorGl, UFreesTheNodesOfTheSelectionsAndOfABotsRoute) {
  ASSERT_EQ(bots().Count(), 1);
  // The selections are set directly, since this test is about freeing and not about clicking.
  engine_->PathNodeA = ring(0);
  engine_->PathNodeB = ring(4);
  // In editor mode the bot chooses no target of its own, so the route is asked for by hand. The
  // following frames deliver the result of the search.
  bot(0).RouteTo(ring(4)->Position, level(), *level().PathNodeTable);
  Frames(3);
  ASSERT_GT(bot(0).Route.Count(), 0);

  engine_->FreePathNodes();
  EXPECT_EQ(level().PathNodes->Children.Count(), 0);
  EXPECT_EQ(engine_->PathNodeA.Get(), nullptr);
  EXPECT_EQ(engine_->PathNodeB.Get(), nullptr);
  // As the frame loop: the freed nodes destroyed before each frame.
  for (int i = 0; i < 30; ++i) {
    FlushFreedNodes();
    Frames(1);
  }
  // The bot has to drop the whole route, because each node in it was destroyed.
  EXPECT_EQ(bot(0).Route.Count(), 0);
}

}  // namespace
}  // namespace qorvex
