// The player and collision layers walking the walk level (walk_level.h), loaded as a map and
// driven frame by frame with injected frame times. Frames render the level, so the rooms' states
// come from the render layer's visibility pass as in the viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_collision.h"
#include "engine/engine_host.h"
#include "engine/key_assignment.h"
#include "engine/walk_level.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "level/lens_flare.h"
#include "level/light.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "platform/disk_path.h"
#include "platform/gl_projection.h"
#include "support/gl_test_context.h"
#include "support/recording_script_target.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

// Key codes used as indexes into KeyStates; the letters equal their upper-case character codes. A
// test holds a key down by writing 1 there and lets go by writing 0.
constexpr int kW = 87, kS = 83, kD = 68, kShift = 16, kCaps = 20, kSpace = 32;

// One angle serves the projection, GetFieldOfView and EngineOptions.dFieldOfView, so what is drawn
// and what the engine computes from the option agree.
constexpr double kFieldOfView = 60;
constexpr int kSide = 64;  // the fixture context's side

// The main window as the engine sees it: a 60 degree perspective over the context, and a cursor
// that tests place and read back.
class FakeHost : public TEngineHost {
 public:
  // Ignores the size it is given, which is why SetUp can pass -1, -1. The context is square, hence
  // the aspect of 1. The modelview matrix is made current again at the end, so later matrix calls
  // don't land in the projection.
  void SetupProjection(int32_t, int32_t) override {
    glViewport(0, 0, kSide, kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    MultiplyPerspective(kFieldOfView, 1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
  }
  double GetFieldOfView() override { return kFieldOfView; }
  void SetFieldOfView(double) override {}
  void ResetTimer() override {}
  void RenderOneFrame() override {}
  void ProcessMessages() override {}
  void SetRenderMode(int32_t) override {}
  // Fixed, because SetRenderMode drops what it is told: a mode change asked for by the engine does
  // not show here.
  int32_t GetRenderMode() override { return 4; }
  void CloseMainWindow() override {}
  TPoint GetCursorPos() override { return cursor; }
  // Keeps the position so that the next GetCursorPos returns it. Mouse look depends on this: once
  // the cursor is put back at the centre, the following frame measures no way and the view stops
  // turning.
  void SetCursorPos(const TPoint& Position) override {
    cursor = Position;
    ++cursorSets;
  }
  TPoint cursor{100, 100};
  int cursorSets = 0;
};

// Loads the walk level from a map file into a collision-layer engine. Tests set KeyStates, the
// cursor or the engine's switches, run frames with chosen times and read the actor and camera
// back. In the actor's MoveVector, x is the speed along the view, negative forwards, and z the
// vertical speed, negative when falling; neither is a world axis.
class PlayerWalkGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    // Has to come before the lines below and the frames, which overwrite these process-wide
    // values.
    saved_.Save(KeyStates, KeyAssignment, vCameraPosition, vCameraView, CameraMatrix,
                dEngineDeltaTime, dEngineTotalTime, CollisionTestCount, CollisionTimeMs,
                EngineOptions.dFieldOfView);
    KeyStates.fill(0);
    previousTarget_ = ScriptEventTarget();
    // Set before the level is loaded, so that script calls from loading and from every later frame
    // land in scripts_.
    SetScriptEventTarget(&scripts_);
    TLevel walk;
    test::BuildWalkLevel(walk);
    mapFile_ = SystemPath(folders_.Root() / "Walk.qmp");
    // The engine gets the level through a real map file, not from the local object, which ends
    // with SetUp. The path is kept because a test loads the same map a second time.
    ASSERT_TRUE(SaveMapPackage(walk, {}, DiskPath(mapFile_).string()));
    engine_ = std::make_unique<TQorvexEngine_Collision>();
    engine_->SetHost(&host_);
    ASSERT_TRUE(engine_->LoadLevel(mapFile_));
    EngineOptions.dFieldOfView = kFieldOfView;
    host_.SetupProjection(-1, -1);
  }
  void TearDown() override {
    // The engine goes first, while the GL context and the recording script target it works with
    // still exist. Only then is the earlier target put back and the context torn down.
    engine_.reset();
    SetScriptEventTarget(previousTarget_);
    test::GlTest::TearDown();
  }

  TEngine_Actor& actor() const { return engine_->Actor(); }
  TDGL_Framework_Camera& camera() const { return engine_->Camera(); }

  // Puts the player at Position with view Angles, standing still.
  void Place(const TVec3d& Position, const TVec3d& Angles = {}) {
    // Actor and camera each hold a position, so both are set. Clearing MoveVector and InAir keeps
    // the speed or fall of an earlier step from carrying over. InAir is false even for a place
    // above the floor; the next frames have to find out that the player falls.
    actor().Position = Position;
    actor().MoveVector = {};
    actor().InAir = false;
    camera().SetPosition(Position);
    camera().SetRotation(Angles);
    camera().ResetCalcPosition();
  }
  // Frames of Seconds each.
  void Frames(int Count, double Seconds) {
    for (int i = 0; i < Count; ++i) engine_->ProcessFrame(Seconds, 0);
  }
  // Places the player and lets it settle on the floor below.
  void Stand(const TVec3d& Position, const TVec3d& Angles = {}) {
    // Five frames make 0.1 s, which also lets the engine find the player's room. Keys still held
    // act during these frames: with W down and smooth walking off, the player already walks 0.2
    // units here.
    Place(Position, Angles);
    Frames(5, 0.02);
  }

  test::ScopedValues saved_;
  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::RecordingScriptTarget scripts_;
  TScriptEventTarget* previousTarget_ = nullptr;
  FakeHost host_;
  std::string mapFile_;
  std::unique_ptr<TQorvexEngine_Collision> engine_;
};

// --- time ---------------------------------------------------------------------------------

TEST_F(PlayerWalkGl, GameSpeedScalesTheGameTimeAndTheWay) {
  engine_->SmoothWalking = false;
  Stand({-14, 1.95, 10});
  KeyStates[kW] = 1;
  const double z0 = actor().Position.z;
  const double t0 = engine_->TotalTime;
  engine_->ProcessFrame(0.02, 0);
  const double fullWay = z0 - actor().Position.z;
  // Walking speed is 2 units a second, so 0.02 s gives 0.04 units from the first frame on, as
  // there is no smooth start.
  EXPECT_NEAR(fullWay, 0.04, 1e-9);
  EXPECT_NEAR(engine_->TotalTime - t0, 0.02, 1e-12);

  // GameSpeed is a percentage: 50 turns the 0.02 s frame into 0.01 s of game time, and the way
  // shrinks to 0.02 units.
  engine_->GameSpeed = 50;
  const double z1 = actor().Position.z;
  const double t1 = engine_->TotalTime;
  engine_->ProcessFrame(0.02, 123);  // the render window's total time is not used
  EXPECT_NEAR(engine_->TotalTime - t1, 0.01, 1e-12);
  EXPECT_DOUBLE_EQ(dEngineDeltaTime, 0.01);
  EXPECT_DOUBLE_EQ(dEngineTotalTime, engine_->TotalTime);
  EXPECT_NEAR(z1 - actor().Position.z, fullWay / 2, 1e-9);
}

TEST_F(PlayerWalkGl, ALongFrameMovesAsOneOfATenthOfASecond) {
  engine_->SmoothWalking = false;
  Stand({-14, 1.95, 10});
  KeyStates[kW] = 1;
  const double z0 = actor().Position.z;
  const double t0 = engine_->TotalTime;
  engine_->ProcessFrame(0.5, 0);
  // Movement counts at most 0.1 s of a frame: 2 units a second give 0.2 units here, where the full
  // 0.5 s would give 1.0. This bounds how far one slow frame can carry the player in a single
  // step.
  EXPECT_NEAR(z0 - actor().Position.z, 0.2, 1e-9);
  EXPECT_NEAR(engine_->TotalTime - t0, 0.5, 1e-12) << "the game time still advances fully";
}

TEST_F(PlayerWalkGl, NonFiniteGameSpeedMovesNothing) {
  for (float speed : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
    Stand({-14, 1.95, 10});
    KeyStates[kW] = 1;
    engine_->GameSpeed = speed;
    const TVec3d before = actor().Position;
    const double t0 = engine_->TotalTime;
    Frames(3, 0.02);
    EXPECT_DOUBLE_EQ(actor().Position.z, before.z) << speed;
    EXPECT_DOUBLE_EQ(actor().Position.y, before.y) << speed;
    // Compared exactly, since the time must not change at all. A NaN added once would stay in the
    // running total for every later frame, even after the speed is valid again.
    EXPECT_EQ(engine_->TotalTime, t0) << speed;
    EXPECT_TRUE(std::isfinite(engine_->TotalTime) && std::isfinite(dEngineTotalTime));
    // The next round's Stand needs running time to settle the player and a released key so that it
    // doesn't walk off meanwhile.
    engine_->GameSpeed = 100;
    KeyStates[kW] = 0;
  }
}

// --- walking --------------------------------------------------------------------------------

TEST_F(PlayerWalkGl, WithoutSmoothWalkingFullSpeedAtOnceAndAStopOnRelease) {
  engine_->SmoothWalking = false;
  Stand({-14, 1.95, 10});
  KeyStates[kW] = 1;
  engine_->ProcessFrame(0.02, 0);
  EXPECT_DOUBLE_EQ(actor().MoveVector.x, -2.0);
  KeyStates[kW] = 0;
  const double z = actor().Position.z;
  engine_->ProcessFrame(0.02, 0);
  EXPECT_EQ(actor().MoveVector.x, 0);
  EXPECT_EQ(actor().Position.z, z);
}

TEST_F(PlayerWalkGl, SmoothWalkingReachesWalkingSpeedAfterAnEighthOfASecond) {
  Stand({-14, 1.95, 10});
  KeyStates[kW] = 1;
  Frames(4, 0.025);
  // The speed grows by 16 units a second each second: four frames of 0.025 s give 1.6, and the
  // fifth reaches 2.0 at 0.125 s.
  EXPECT_NEAR(actor().MoveVector.x, -1.6, 1e-9);
  engine_->ProcessFrame(0.025, 0);
  EXPECT_NEAR(actor().MoveVector.x, -2.0, 1e-9);
  Frames(4, 0.025);
  EXPECT_NEAR(actor().MoveVector.x, -2.0, 1e-9) << "held at the walking speed";
}

TEST_F(PlayerWalkGl, RunningMovesFourUnitsASecond) {
  engine_->SmoothWalking = false;
  Stand({-14, 1.95, 10});
  KeyStates[kW] = 1;
  KeyStates[kShift] = 1;
  const double z0 = actor().Position.z;
  // Ten frames of 0.1 s make one second. A frame of 0.1 s is the longest that still moves in full,
  // so nothing is cut off.
  Frames(10, 0.1);
  EXPECT_NEAR(z0 - actor().Position.z, 4.0, 1e-9);
  EXPECT_NEAR(actor().Position.y, 1.95, 1e-9);
}

TEST_F(PlayerWalkGl, StrafingLeansTheCameraByUpToTwoDegrees) {
  Stand({-14, 1.95, 10});
  KeyStates[kD] = 1;
  engine_->ProcessFrame(0.1, 0);
  // The lean changes by 1.6 degrees in a 0.1 s frame and is held at 2.0. After the key is released
  // one frame takes the same 1.6 off again, leaving 0.4.
  EXPECT_DOUBLE_EQ(camera().Angle.z, 1.6);
  EXPECT_GT(actor().Position.x, -14) << "to the right";
  Frames(5, 0.1);
  EXPECT_DOUBLE_EQ(camera().Angle.z, 2.0);
  KeyStates[kD] = 0;
  engine_->ProcessFrame(0.1, 0);
  EXPECT_DOUBLE_EQ(camera().Angle.z, 0.4);
  // Switched off while 0.4 degrees of lean remain, so the zero below shows that the rest is
  // dropped at once rather than faded out.
  engine_->SmoothWalking = false;
  KeyStates[kD] = 1;
  engine_->ProcessFrame(0.1, 0);
  EXPECT_EQ(camera().Angle.z, 0) << "no lean without smooth walking";
}

TEST_F(PlayerWalkGl, AJumpPeaksAfterAboutAThirdOfASecondWithoutSteering) {
  Stand({-14, 1.95, 10});
  KeyStates[kSpace] = 1;
  engine_->ProcessFrame(0.01, 0);
  KeyStates[kSpace] = 0;
  KeyStates[kW] = 1;  // no steering in the air
  EXPECT_TRUE(actor().InAir);
  double top = actor().Position.y, topTime = 0;
  // Bounded to one second, so a jump that never lands ends the loop and fails the landing check
  // below instead of hanging.
  for (int frame = 1; frame <= 100 && actor().InAir; ++frame) {
    engine_->ProcessFrame(0.01, 0);
    if (actor().Position.y > top) {
      top = actor().Position.y;
      topTime = frame * 0.01;
    }
    // Checked only in the air: W is held, so from the landing on the player may walk and z may
    // change.
    if (actor().InAir) {
      EXPECT_DOUBLE_EQ(actor().Position.z, 10) << "frame " << frame;
    }
  }
  // Take-off at 3 units a second against a gravity of 9.81 peaks after 3 / 9.81 = 0.306 s, at 9 /
  // 19.62 = 0.459 units. The tolerance leaves room for the 0.01 s frame steps.
  EXPECT_NEAR(topTime, 0.31, 0.015);
  EXPECT_NEAR(top - 1.95, 3.0 * 3.0 / (2 * 9.81), 0.03);
  EXPECT_FALSE(actor().InAir) << "landed";
  EXPECT_DOUBLE_EQ(actor().Position.y, 1.95);
}

TEST_F(PlayerWalkGl, TheEyeRestsHeightAndAHairAboveTheFloor) {
  Place({-14, 4, 10});
  // Two seconds are ample: falling the 2.05 units from 4 to 1.95 takes about 0.65 s.
  Frames(100, 0.02);
  EXPECT_DOUBLE_EQ(actor().Position.y, 1.95);
  EXPECT_FALSE(actor().InAir);
  EXPECT_EQ(actor().MoveVector.z, 0);
  EXPECT_EQ(actor().WalkOnMaterial, "Game_Step_Wood");
  TObject* floor = engine_->Level().Rooms.at(0)->Geometry->Children.ItemN("Floor");
  const test::RecordingScriptTarget::Call walk{floor, test::kFloorScript};
  EXPECT_NE(std::find(scripts_.calls.begin(), scripts_.calls.end(), walk), scripts_.calls.end())
      << "the floor's walk script with the floor as sender";
  EXPECT_GT(CollisionTestCount, 0);
}

TEST_F(PlayerWalkGl, TheWallStopsThePlayer) {
  engine_->SmoothWalking = false;
  Stand({0, 1.95, 0});
  KeyStates[kW] = 1;
  // Five seconds of walking would lead to z = -10 without the wall.
  Frames(100, 0.05);
  EXPECT_GT(actor().Position.z, -6);
  EXPECT_LT(actor().Position.z, -5);
}

TEST_F(PlayerWalkGl, FreeFlightFollowsThePitchAndPassesTheWall) {
  engine_->SmoothWalking = false;
  engine_->DoCollisionCheck = false;
  Place({0, 3, 0}, {10, 0, 0});  // looking a little down
  KeyStates[kW] = 1;
  Frames(50, 0.1);  // 10 units
  // Ten units along a view pitched 10 degrees down split into 9.85 forwards and 1.74 downwards.
  // Place is used instead of Stand, and with the collision check off nothing pulls the player to
  // the floor or stops it on the line where the wall blocks a walker.
  EXPECT_NEAR(actor().Position.z, -10 * std::cos(10 * 3.14159265358979 / 180), 1e-6);
  EXPECT_NEAR(actor().Position.y, 3 - 10 * std::sin(10 * 3.14159265358979 / 180), 1e-6);
}

TEST_F(PlayerWalkGl, TheLowStepIsClimbedAndTheHighOneBlocks) {
  engine_->SmoothWalking = false;
  Stand({test::kStepLowX, 1.95, 0});
  KeyStates[kW] = 1;
  Frames(125, 0.02);  // 5 units
  // The full 5 units are covered, so the climb costs no way; the eye ends 0.5 higher, at 2.45.
  EXPECT_NEAR(actor().Position.z, -5, 1e-9);
  EXPECT_DOUBLE_EQ(actor().Position.y, 2.45);

  Stand({test::kStepHighX, 1.95, 0});
  // W is still down from the first half, so these frames push against the riser without a new key
  // press.
  Frames(125, 0.02);
  EXPECT_GT(actor().Position.z, test::kRiserZ + 0.26) << "the body's front at the riser";
  EXPECT_DOUBLE_EQ(actor().Position.y, 1.95);
}

// --- input ----------------------------------------------------------------------------------

TEST_F(PlayerWalkGl, WheelAndRunToggleKeysActOncePerPress) {
  // Gives the run toggle a second key beside Caps Lock, so the test can show that either one flips
  // it.
  KeysOf(TKeyAction::RunToggle).Key2 = 145;
  KeyStates[kKeyWheelTowards] = 1;
  KeyStates[kCaps] = 1;
  engine_->ProcessFrame(0.02, 0);
  EXPECT_TRUE(actor().NextWeapon);
  EXPECT_TRUE(actor().RunToggle);
  EXPECT_TRUE(actor().Run) << "the toggle runs";
  // The engine clears the state itself once it has acted. A wheel step has no release to do so,
  // and a toggle key left set would flip again in the next frame.
  EXPECT_EQ(KeyStates[kKeyWheelTowards], 0);
  EXPECT_EQ(KeyStates[kCaps], 0);
  engine_->ProcessFrame(0.02, 0);
  EXPECT_FALSE(actor().NextWeapon);
  EXPECT_TRUE(actor().RunToggle) << "no second flip";
  KeyStates[145] = 1;
  KeyStates[kKeyWheelAway] = 1;
  engine_->ProcessFrame(0.02, 0);
  EXPECT_FALSE(actor().RunToggle);
  EXPECT_TRUE(actor().PrevWeapon);
  EXPECT_EQ(KeyStates[145], 0);
  EXPECT_EQ(KeyStates[kKeyWheelAway], 0);
}

TEST_F(PlayerWalkGl, WithoutInteractiveModeNothingMovesButTheToggle) {
  Stand({-14, 1.95, 10});
  engine_->InteractiveMode = false;
  engine_->DoMouseCapture = true;
  // Off the centre by 30 and -20, so the view would turn if this way were used. The frames must
  // still put the cursor back; otherwise the way gathered meanwhile would turn the view at once
  // when interactive mode returns.
  host_.cursor = {130, 80};
  KeyStates[kW] = 1;
  KeyStates[kS] = 1;
  KeyStates[kCaps] = 1;
  const TVec3d before = actor().Position;
  Frames(10, 0.02);
  EXPECT_DOUBLE_EQ(actor().Position.z, before.z);
  EXPECT_FALSE(actor().MoveForward || actor().MoveBackward || actor().Run);
  EXPECT_TRUE(actor().RunToggle);
  EXPECT_EQ(camera().Angle.y, 0) << "mouse look only re-centres";
  EXPECT_EQ(host_.cursor, (TPoint{100, 100}));
}

TEST_F(PlayerWalkGl, MouseLookTurnsByTheCursorsWayFromTheCentre) {
  Stand({-14, 1.95, 10});
  engine_->SetMouseCenter({200, 150});
  host_.cursor = {230, 140};
  engine_->ProcessFrame(0.02, 0);
  EXPECT_EQ(camera().Angle.y, 0) << "without capture";
  engine_->DoMouseCapture = true;
  host_.cursor = {230, 140};
  engine_->MouseSpeed = 0.5f;
  engine_->ProcessFrame(0.02, 0);
  // The cursor is 30 right of the centre and 10 above it; times the speed of 0.5 that is a yaw of
  // 15 and a pitch of -5. Positive pitch looks down, so the view rises.
  EXPECT_DOUBLE_EQ(camera().Angle.y, 15);
  EXPECT_DOUBLE_EQ(camera().Angle.x, -5);
  EXPECT_EQ(host_.cursor, (TPoint{200, 150}));
  EXPECT_DOUBLE_EQ(vCameraView.y, 15) << "the frame's view";
}

// --- the collision layer ----------------------------------------------------------------------

TEST_F(PlayerWalkGl, LandingOnAnObstacleDuringTheLiftStopsTheFall) {
  // The player has to settle before interactive mode goes off, because the floor search stops with
  // it.
  Stand({test::kStepHighX, 1.95, 0});
  // A bot's lift (no floor search without interactive mode) into the high step.
  engine_->InteractiveMode = false;
  engine_->IsLiftingCamera = true;
  actor().InAir = true;
  actor().MoveVector = {0, 0, -3};
  TVec3d target{test::kStepHighX, 2.0, test::kRiserZ - 1};
  bool allowed = true;
  // Called directly rather than through a frame, with a target one unit beyond the riser. A
  // blocked lift must refuse the move and also end the fall, or the downward speed would stay in
  // MoveVector.
  engine_->CollideCamera(&camera(), actor().Position, target, allowed);
  EXPECT_FALSE(allowed);
  EXPECT_FALSE(actor().InAir);
  EXPECT_EQ(actor().MoveVector.z, 0);
  EXPECT_DOUBLE_EQ(actor().PreviousPosition.z, 0);
  engine_->IsLiftingCamera = false;
}

TEST_F(PlayerWalkGl, WithoutCollisionCheckEveryMoveIsAllowedUntested) {
  engine_->DoCollisionCheck = false;
  const int tests = CollisionTestCount;
  TVec3d into{test::kStepHighX, 1.95, test::kRiserZ - 1};
  bool allowed = true;
  engine_->CollideCamera(&camera(), {}, into, allowed);
  EXPECT_TRUE(allowed);
  // An unchanged counter shows that the move was let through without a test, not that a test found
  // the way free.
  EXPECT_EQ(CollisionTestCount, tests);
}

TEST_F(PlayerWalkGl, ActivationGivesLensFlaresTheirVisibilityTest) {
  TLevelRoom& room = *engine_->Level().Rooms.at(0);
  ASSERT_EQ(room.PostSceneElements->Children.Count(), 1) << "the flare moved to the post-scene list";
  auto& flare = dynamic_cast<TLevel_LensFlare&>(*room.PostSceneElements->Children.ItemI(0));
  ASSERT_TRUE(flare.OnVisibilityTest);
  Stand({0, 1.95, 0});
  // Preset to the opposite of the expected answer, so the false has to come from the callback. It
  // is set back to true below because this call leaves it false.
  bool visible = true;
  flare.OnVisibilityTest(flare, visible);
  EXPECT_FALSE(visible) << "behind the wall";
  Stand({6, 1.95, 0});  // beside the wall
  visible = true;
  flare.OnVisibilityTest(flare, visible);
  EXPECT_TRUE(visible);
}

TEST_F(PlayerWalkGl, AFlareBehindTheWallStaysDarkAndOneInSightFadesIn) {
  auto& flare = dynamic_cast<TLevel_LensFlare&>(
      *engine_->Level().Rooms.at(0)->PostSceneElements->Children.ItemI(0));
  Stand({0, 1.95, 0});
  Frames(10, 0.05);
  EXPECT_EQ(flare.Visibility, 0) << "behind the wall";
  // Beside the wall, turned towards the flare.
  Stand({6, 1.95, 0}, {0, -std::atan2(6.0, 12.0) * 180 / 3.14159265358979, 0});
  // The turn is about 26.6 degrees to the left, towards a point 6 units aside and 12 ahead. Only
  // the start of the fade is checked, not its final strength.
  Frames(10, 0.05);
  EXPECT_GT(flare.Visibility, 0);
}

TEST_F(PlayerWalkGl, TheLayersLightListIsFilledByGatheringAndEmptiedByActivation) {
  TVec3d colour;
  // Gathering starts from the current room, which only a frame determines; loading a level alone
  // leaves it unset, so no light is found.
  engine_->GatherLights({-8, 1, 0}, colour);
  EXPECT_TRUE(engine_->Lights.empty()) << "no current room before the first frame";
  Stand({-8, 1.95, 0});  // the frame finds the player's room
  engine_->GatherLights({-8, 1, 0}, colour);
  ASSERT_EQ(engine_->Lights.size(), 1u);
  EXPECT_EQ(engine_->Lights[0]->Name, "Lamp");
  EXPECT_GT(colour.x, 0);
  std::vector<TLevel_Light*> own;
  // With a list of its own the caller receives the lights there, as plain pointers to the level's
  // objects.
  engine_->GatherLights({-8, 1, 0}, colour, nullptr, &own);
  EXPECT_EQ(own.size(), 1u);
  // Lights points into the level being replaced, so loading has to empty it. The pointers in own
  // are not updated and must not be used after this.
  ASSERT_TRUE(engine_->LoadLevel(mapFile_));
  EXPECT_TRUE(engine_->Lights.empty());
}

}  // namespace
}  // namespace qorvex
