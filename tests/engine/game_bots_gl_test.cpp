// Bots in the game layer's frame: the walk level (walk_level.h) with a ring of path nodes
// (bot_fixture.h) and start places, loaded by the top engine class for a single-player visit.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/random_generator.h"
#include "core/script_event.h"
#include "engine/bot_fixture.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "engine/walk_level.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "level/position_marker.h"
#include "platform/disk_path.h"
#include "platform/main_thread_queue.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_test_context.h"
#include "support/recording_script_target.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

// Tests how the game layer creates, moves, collides and draws bots. A test builds a level in
// memory, saves it as a map file and loads it through a new engine, then drives that engine by
// whole frames or by single calls such as MovePlayer, CheckActorCollision and RenderActors. During
// a bot's step the engine's current actor is the bot, and the script target lets a test look
// inside such a step. Options, key states and other globals outlive a test, so SetUp saves them
// before changing them.
constexpr double kFrame = 1.0 / 60;
constexpr int32_t kBots = 3;
constexpr char kHandleScript[] = "Bot.Handle";
// Start places on the floor, away from the wall and the steps.
const std::vector<TVec3d> kStartPlaces = {{-10, 0, 10}, {-4, 0, 10}, {2, 0, 10}};

class ChatMenus : public test::RecordingMenus {
 public:
  void AddChatLine(const std::string& Text, const std::string& Sender,
                   const std::string&) override {
    chat.push_back(Sender + ": " + Text);
  }
  std::vector<std::string> chat;
};

class GameBotsGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    // Saving has to come before the assignments below, or the test's own values would be the ones
    // kept.
    saved_.Save(KeyStates, RandomGenerator, vCameraPosition, vCameraView, CameraMatrix,
                dEngineDeltaTime, dEngineTotalTime, EngineOptions.iNumberOfBots,
                EngineOptions.bReflectPlayers, EngineOptions.dFieldOfView);
    KeyStates.fill(0);
    previousTarget_ = ScriptEventTarget();
    SetScriptEventTarget(&scripts_);
    EngineOptions.iNumberOfBots = kBots;
    EngineOptions.dFieldOfView = 60;
    host_.SetupProjection(-1, -1);
  }
  void TearDown() override {
    // The engine goes first, while the GL context still exists and the recording script target is
    // still installed, so its destruction meets the same surroundings as its life.
    engine_.reset();
    SetScriptEventTarget(previousTarget_);
    test::GlTest::TearDown();
  }

  // The walk level with a ring of path nodes that makes PathNodes in all (at least its own two),
  // their routes in the table, and the start places, loaded alone.
  void Load(int PathNodes) {
    // The count passed to BuildBotLevel is what is missing after the walk level's own two nodes:
    // Load(8) adds a ring of six, Load(2) adds none. The assertions below end only Load, not the
    // test that called it, so a failed save or load shows up again in the caller's later steps.
    TLevel Walk;
    test::BuildWalkLevel(Walk);
    test::BuildBotLevel(Walk, PathNodes - Walk.PathNodes->Children.Count(), true);
    for (size_t Index = 0; Index < kStartPlaces.size(); ++Index) {
      auto* Marker = TLevel_RootObject::Create<TLevel_PositionMarker>(*test::WalkRoom(Walk).Root);
      Marker->SetPosition(kStartPlaces[Index]);
      Marker->SetMarkerID(static_cast<int32_t>(Index));
    }
    const std::string Map = SystemPath(folders_.Root() / "Bots.qmp");
    ASSERT_TRUE(SaveMapPackage(Walk, {}, DiskPath(Map).string()));
    // On a second Load the new engine is constructed before the assignment destroys the old one,
    // so both exist for a moment.
    engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    engine_->SetHost(&host_);
    engine_->SetMenus(&menus_);
    // Must be set before LoadLevel, which is where the bots are created. The server test leaves
    // this flag alone and expects none.
    engine_->UseServerClient = false;
    ASSERT_TRUE(engine_->LoadLevel(Map));
    engine_->Actor().Position = {0, 1.95, 0};
    engine_->Camera().SetPosition({0, 1.95, 0});
    engine_->Camera().ResetCalcPosition();
  }
  // Bot i at start place i, so that no two touch (drawn start places may coincide).
  void Spread() {
    for (int Index = 0; Index < bots().Count(); ++Index) {
      TEngine_KI_Actor& Bot = bot(Index);
      // Relies on there being no more bots than start places; kBots and the list are both three.
      const TVec3d& Place = kStartPlaces[static_cast<size_t>(Index)];
      // Position is the eye, so Height is added to the floor point. The bounds do not follow a
      // direct write to Position and are calculated again afterwards.
      Bot.Position = {Place.x, Place.y + Bot.Height, Place.z};
      Bot.CalculateBoundsCube();
    }
  }
  TEngine_KI_List& bots() const { return engine_->Bots(); }
  TEngine_KI_Actor& bot(int Index) const { return *bots().GetBot(Index); }
  // Frames as the main window runs them, the route searches' results delivered after each.
  void Frames(int Count) {
    for (int i = 0; i < Count; ++i) {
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
  ChatMenus menus_;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  double total_ = 0;
};

TEST_F(GameBotsGl, FivePathNodesGiveNoBotsSixGiveTheConfiguredNumberAtStartPlaces) {
  Load(5);
  EXPECT_EQ(bots().Count(), 0);
  Load(6);
  ASSERT_EQ(bots().Count(), kBots);
  for (int Index = 0; Index < kBots; ++Index) {
    const TEngine_KI_Actor& Bot = bot(Index);
    bool AtStart = false;
    // The places are drawn at random and may repeat, so a bot passes when it stands exactly on one
    // of the three, whichever its index.
    for (const TVec3d& Place : kStartPlaces) {
      AtStart = AtStart || (Bot.Position.x == Place.x && Bot.Position.z == Place.z &&
                            Bot.Position.y == Place.y + Bot.Height);
    }
    EXPECT_TRUE(AtStart) << Index;
    EXPECT_TRUE(Bot.OnRender != nullptr);
    EXPECT_EQ(Bot.Color, (TVec3f{1, 1, 1}));
  }
}

TEST_F(GameBotsGl, TheServerVisitGetsNoBots) {
  TLevel Walk;
  test::BuildWalkLevel(Walk);
  test::BuildBotLevel(Walk, 8, false);
  const std::string Map = SystemPath(folders_.Root() / "Server.qmp");
  ASSERT_TRUE(SaveMapPackage(Walk, {}, DiskPath(Map).string()));
  engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
  engine_->SetHost(&host_);
  ASSERT_TRUE(engine_->LoadLevel(Map));
  EXPECT_EQ(bots().Count(), 0);
}

TEST_F(GameBotsGl, BotsWalkOnTheFloorWithCollisionWhileThePlayerFlies) {
  Load(8);
  Spread();
  RandomGenerator.SetSeed(5);
  // Only the player's collision is switched off. The bots must still rest on the floor, and the
  // flag must read false again after their steps.
  engine_->DoCollisionCheck = false;
  std::vector<TVec3d> Starts;
  for (int Index = 0; Index < bots().Count(); ++Index) Starts.push_back(bot(Index).Position);
  // Ten seconds of game time at 60 frames a second.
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
    Farthest = std::max(Farthest, Vec3dDistance(bot(Index).Position, Starts[static_cast<size_t>(Index)]));
  }
  // One bot that has gone more than a unit is enough; the others may have stood still or come
  // back.
  EXPECT_GT(Farthest, 1.0);
}

TEST_F(GameBotsGl, ABotWhoseStepRaisesLeavesTheEngineAsItWas) {
  Load(8);
  Spread();
  engine_->DoCollisionCheck = false;
  Frames(2);  // the bots start their visit
  bot(1).ScriptOnHandle = kHandleScript;
  // Runs inside MovePlayer, in the middle of bot 1's step, so it sees the engine while actor and
  // collision flag are switched. The exception then has to unwind through that switch, and the
  // checks after the throw show that each switched value was put back.
  scripts_.onRun = [&](std::string_view Name) {
    if (Name != kHandleScript) return;
    EXPECT_EQ(&engine_->Actor(), &bot(1));
    EXPECT_TRUE(engine_->DoCollisionCheck);
    throw std::runtime_error("bot script failed");
  };
  TLevelRoom& Room = test::WalkRoom(engine_->Level());
  Room.LevelRoomState = 1;  // a state the bot's own visibility pass does not give
  EXPECT_THROW(engine_->MovePlayer(kFrame, total_ + kFrame), std::runtime_error);
  EXPECT_EQ(&engine_->Actor(), &engine_->PlayerActor());
  EXPECT_EQ(&engine_->Camera(), &engine_->PlayerCamera());
  EXPECT_FALSE(engine_->DoCollisionCheck);
  EXPECT_FALSE(engine_->IsMovingCamera);
  EXPECT_FALSE(engine_->IsLiftingCamera);
  EXPECT_EQ(bots().CurrentBot, nullptr);
  EXPECT_EQ(Room.LevelRoomState, 1);
}

TEST_F(GameBotsGl, BotColoursComeFromTheLightsOnlyInVisibleRooms) {
  Load(8);
  TLevelRoom& Room = test::WalkRoom(engine_->Level());
  const TVec3f Marker{0.25f, 0.5f, 0.75f};
  for (const uint8_t State : {uint8_t{0}, uint8_t{2}}) {
    for (int Index = 0; Index < bots().Count(); ++Index) bot(Index).Color = Marker;
    Room.LevelRoomState = State;
    // The colour is written only for a room that is seen: with state 0 the marker must survive the
    // step, with state 2 it must be replaced.
    engine_->MovePlayer(kFrame, total_ += kFrame);
    for (int Index = 0; Index < bots().Count(); ++Index) {
      EXPECT_EQ(bot(Index).Color == Marker, State == 0) << int(State) << " " << Index;
    }
  }
}

// --- CheckActorCollision --------------------------------------------------------------------

class ActorCollisionGl : public GameBotsGl {
 protected:
  // Two path nodes are too few for automatic bots, so the one added here by hand is the only bot.
  // The list owns it; standing_ merely points to it.
  void SetUp() override {
    GameBotsGl::SetUp();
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
    // The body is moved to the target before the question is asked, so that its bounds are those
    // of the new place. It stays there even when the move is refused.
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
  // The bot stands at z -1. A step that ends 0.8 away is free, and one from there to 0.5 away is
  // refused; once the bot is inactive the same step is allowed.
  EXPECT_FALSE(PlayerMay({0, 1.95, -0.2}, {0, 1.95, -0.5}));
  standing_->Active = false;
  EXPECT_TRUE(PlayerMay({0, 1.95, -0.2}, {0, 1.95, -0.5}));
}

TEST_F(ActorCollisionGl, APlayerOverlappingABotCanMoveOnAndAway) {
  // Where a bot walked into the standing player: the player's next move is free.
  EXPECT_TRUE(PlayerMay({0, 1.95, -0.8}, {0, 1.95, -0.7}));
  EXPECT_TRUE(PlayerMay({0, 1.95, -0.8}, {0, 1.95, -0.1}));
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
    // The target is 0.1 from the standing bot, nearer than the 0.5 at which a player is refused.
    // The check has to be made from the script, because only during the step is the walker the
    // engine's current actor.
    TVec3d New{0, 1.95, -0.9};
    bool Allowed = true;
    engine_->CheckActorCollision(Walker.Position, New, Allowed);
    EXPECT_TRUE(Allowed);
    ++Checked;
  };
  engine_->MovePlayer(kFrame, 1);
  // Shows that the callback, and with it the expectation inside, really ran, and only once.
  EXPECT_EQ(Checked, 1);
}

// --- RenderActors -----------------------------------------------------------------------------

class RenderActorsGl : public GameBotsGl {
 protected:
  void SetUp() override {
    GameBotsGl::SetUp();
    Load(2);
    for (int Index = 0; Index < 2; ++Index) {
      TEngine_KI_Actor* Bot = bots().AddBot();
      // Only the first bot is active, so a pass that draws the bots counts one, not two.
      Bot->Active = Index == 0;
      Bot->OnRender = [this](TEngine_KI_Actor*, double) { ++drawn_; };
    }
  }
  // Draws of one pass and the culled face afterwards.
  int Pass(bool Reflection, bool Mirrored, GLint& Culled) {
    drawn_ = 0;
    // A room argument marks the pass as a reflection; null is the normal pass.
    TLevelRoom* Room = Reflection ? &test::WalkRoom(engine_->Level()) : nullptr;
    engine_->RenderActors(nullptr, Room, kFrame, 1, Mirrored);
    glGetIntegerv(GL_CULL_FACE_MODE, &Culled);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    return drawn_;
  }
  int drawn_ = 0;
};

TEST_F(RenderActorsGl, TheActiveBotsShowInTheNormalPassAndInReflectionsOnlyWhenAsked) {
  struct Case {
    bool reflectPlayers, reflection, mirrored;
    int drawn;
    GLint culledAfter;
  };
  // The bot count depends on the option only in reflections. The culled face follows Mirrored
  // alone, also in the two last rows where no bot is drawn.
  const Case Cases[] = {
      {false, false, false, 1, GL_BACK}, {true, false, false, 1, GL_BACK},
      {true, true, true, 1, GL_FRONT},   {true, true, false, 1, GL_BACK},
      {false, true, true, 0, GL_FRONT},  {false, true, false, 0, GL_BACK},
  };
  for (const Case& C : Cases) {
    EngineOptions.bReflectPlayers = C.reflectPlayers;
    GLint Culled = 0;
    EXPECT_EQ(Pass(C.reflection, C.mirrored, Culled), C.drawn)
        << C.reflectPlayers << C.reflection << C.mirrored;
    EXPECT_EQ(Culled, C.culledAfter) << C.reflectPlayers << C.reflection << C.mirrored;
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
    engine_->DrawBot(&Bot, 1);
    glGetFloatv(GL_CURRENT_COLOR, Colour);
    EXPECT_FLOAT_EQ(Colour[0], State == 0 ? 0.1f : 1.0f) << int(State);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  }
}

}  // namespace
}  // namespace qorvex
