/*
 * Runs the local player's frame from scaled time to the drawn view. ProcessFrame passes one step
 * through input, mouse look and movement in that order, so a key read now moves the player now,
 * along the heading the mouse has just set. The stages share the actor, which carries requests and
 * velocity between frames, and the camera, which carries out each move and reports a refusal by
 * returning false.
 */
#include "engine/engine_player.h"

#include <algorithm>
#include <cmath>

#include "core/engine_options.h"
#include "core/vector_math.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_host.h"
#include "engine/key_assignment.h"

namespace qorvex {

namespace {

// Longest movement step of one frame, seconds.
constexpr double kMaxMoveStep = 0.1;
// Acceleration without smooth walking: full speed at once.
constexpr double kInstantAccel = 1e10;
// Lean of the camera while strafing, degrees.
constexpr double kMaxRoll = 2.0;
// Turning by keys, degrees per second.
constexpr double kTurnSpeed = 90.0;

}  // namespace

// The pointers in use start at the player's own pair; this relies on actor_ and camera_ being
// declared before body_ and view_.
TQorvexEngine_Player::TQorvexEngine_Player()
    : actor_(std::make_unique<TEngine_Actor>()),
      camera_(std::make_unique<TDGL_Framework_Camera>()),
      body_(actor_.get()),
      view_(camera_.get()) {
  TEngine_Actor& Body = *actor_;
  Body.SetWidth(kPlayerWidth);
  Body.SetDepth(kPlayerDepth);
  Body.SetHeight(kPlayerHeight);
  Body.PlayerSpeed = kPlayerSpeed;
  Body.WalkSpeed = kWalkSpeed;
  Body.JumpSpeed = kJumpSpeed;
  Body.SpeedUp = kSpeedUp;
}

// Defined here because the header only forward-declares the types the unique_ptrs delete.
TQorvexEngine_Player::~TQorvexEngine_Player() = default;

void TQorvexEngine_Player::CenterMouse() {
  if (Host() != nullptr) Host()->SetCursorPos(MouseCenterPos);
}

void TQorvexEngine_Player::UpdateMouseLook() {
  if (!DoMouseCapture) return;
  // The cursor is recentred even when this is skipped, so movement made meanwhile does not turn
  // the view once InteractiveMode returns. With MouseSpeed 0.1, 30 pixels right of the centre turn
  // by 3 degrees.
  if (InteractiveMode && Host() != nullptr) {
    const TPoint Cursor = Host()->GetCursorPos();
    // A script may put the cursor and the centre anywhere: the distance is taken in 64 bits.
    camera_->Turn(double(int64_t{Cursor.X} - MouseCenterPos.X) * double(MouseSpeed));
    camera_->Pitch(double(int64_t{Cursor.Y} - MouseCenterPos.Y) * double(MouseSpeed));
  }
  CenterMouse();
}

void TQorvexEngine_Player::ProcessInput(double /*Delta*/, double /*Total*/) {
  TEngine_Actor& Body = *actor_;
  // Not gated by InteractiveMode, unlike the requests below.
  if (IsKeyPressed(TKeyAction::RunToggle)) Body.RunToggle = !Body.RunToggle;
  const bool On = InteractiveMode;
  Body.MoveForward = On && IsKeyPressed(TKeyAction::MoveForward);
  Body.MoveBackward = On && IsKeyPressed(TKeyAction::MoveBackward);
  Body.StrafeLeft = On && IsKeyPressed(TKeyAction::StrafeLeft);
  Body.StrafeRight = On && IsKeyPressed(TKeyAction::StrafeRight);
  Body.TurnLeft = On && IsKeyPressed(TKeyAction::TurnLeft);
  Body.TurnRight = On && IsKeyPressed(TKeyAction::TurnRight);
  Body.Jump = On && IsKeyPressed(TKeyAction::Jump);
  Body.Run = On && (IsKeyPressed(TKeyAction::Run) || Body.RunToggle);
  Body.Fire = On && IsKeyPressed(TKeyAction::Fireweapon);
  Body.NextWeapon = On && IsKeyPressed(TKeyAction::NextWeapon);
  Body.PrevWeapon = On && IsKeyPressed(TKeyAction::PrevWeapon);

  // Released only after all actions are read, since a weapon action may be bound to the wheel. A
  // held RunToggle key would otherwise flip the toggle every frame.
  ReleaseKey(kKeyWheelAway);
  ReleaseKey(kKeyWheelTowards);
  ReleaseKey(KeysOf(TKeyAction::RunToggle).Key1);
  ReleaseKey(KeysOf(TKeyAction::RunToggle).Key2);
}

void TQorvexEngine_Player::MovePlayer(double Delta, double /*Total*/) {
  if (!InteractiveMode) return;
  TEngine_Actor& Body = *actor_;
  TDGL_Framework_Camera& View = *camera_;
  const double Dt = std::min(Delta, kMaxMoveStep);

  // The actor's position is the authority between frames; a position set only on the camera is
  // overwritten here.
  View.SetPosition(Body.Position);
  TVec3d V = Body.MoveVector;  // forward, sideways, vertical (up positive)
  double Roll = View.Angle.z;
  const double Accel = SmoothWalking ? double(Body.SpeedUp) : kInstantAccel;

  if (DoCollisionCheck) {
    V.z -= double(Gravitation) * Dt;
    // Stored before Lift so that the collision handler can see and change the fall speed, which is
    // read back below.
    Body.MoveVector = V;
    IsLiftingCamera = true;
    // Lift takes downward as positive, hence the sign. On the ground gravity still pulls each
    // frame, and the refused Lift resets the speed to 0, so it does not build up.
    if (!View.Lift(-V.z * Dt) && V.z < 0) {
      Body.InAir = false;  // landed
      Body.MoveVector = {V.x, V.y, 0};
    }
    IsLiftingCamera = false;
    V = Body.MoveVector;  // the collision layer may have stopped the fall
  }

  const double Speed = Body.Run ? double(Body.PlayerSpeed) : double(Body.WalkSpeed);
  // No steering in the air, unless flying freely.
  if (!(Body.InAir && DoCollisionCheck)) {
    // With SpeedUp 16 and a 0.016 s step, M is 0.256, so walking speed 2 takes about 0.125 s.
    // Without smooth walking M is huge and the clamps below cut it to full speed.
    const double M = Accel * Dt;
    if (Body.MoveForward) {
      V.x -= M;
    } else if (Body.MoveBackward) {
      V.x += M;
    } else {
      V.x = ApproachDouble(V.x, 0, M);
    }
    if (Body.StrafeLeft) {
      Roll -= M;
      V.y -= M;
    } else if (Body.StrafeRight) {
      Roll += M;
      V.y += M;
    } else {
      V.y = ApproachDouble(V.y, 0, M);
      Roll = ApproachDouble(Roll, 0, M);
    }
    if (!SmoothWalking) Roll = 0;
    if (Body.Jump) {
      Body.InAir = true;
      // JumpSpeed is negative for upward, so -3 gives +3 here. Lift has already run, so the rise
      // starts next frame.
      V.z = -double(Body.JumpSpeed);
    }
    Roll = std::clamp(Roll, -kMaxRoll, kMaxRoll);
    V.x = std::clamp(V.x, -Speed, Speed);
    V.y = std::clamp(V.y, -Speed, Speed);
  }

  IsMovingCamera = true;
  // A refused move drops its speed, so the player does not keep pushing at the obstacle.
  if (V.x != 0 && !View.Move(!DoCollisionCheck, V.x * Dt)) V.x = 0;
  if (V.y != 0 && !View.Slide(V.y * Dt)) V.y = 0;
  IsMovingCamera = false;

  double Yaw = View.Angle.y;
  // Turned after the moves, so key turning affects the walking direction from the next frame on.
  if (Body.TurnLeft) Yaw -= kTurnSpeed * Dt;
  if (Body.TurnRight) Yaw += kTurnSpeed * Dt;
  View.SetRotation({View.Angle.x, Yaw, Roll});

  // Read back from the camera because the collision handler may have corrected the move.
  Body.Position = View.Position;
  Body.MoveVector = V;
}

void TQorvexEngine_Player::ProcessFrame(double Delta, double /*Total*/) {
  double Scaled = Delta * double(GameSpeed) / 100.0;
  // GameSpeed comes from scripts (and servers): NaN or infinity would stay in the position.
  if (!std::isfinite(Scaled)) Scaled = 0;
  const double GameTime = TotalTime + Scaled;
  dEngineDeltaTime = Scaled;
  dEngineTotalTime = GameTime;
  ProcessInput(Scaled, GameTime);
  UpdateMouseLook();
  MovePlayer(Scaled, GameTime);
  TQorvexEngine_Render::ProcessFrame(Scaled, GameTime);
}

void TQorvexEngine_Player::RenderFrame(double Delta, double Total) {
  TDGL_Framework_Camera& View = *camera_;
  View.CalcCameraPosition(Delta, Total);
  // The unsmoothed position, while the matrix below uses CalcPosition, which CalcCameraPosition
  // must have updated first.
  vCameraPosition = View.Position;
  vCameraView = View.Angle;
  CameraMatrix = CameraViewMatrix(View.CalcPosition, View.Angle);
  TQorvexEngine_Render::RenderFrame(Delta, Total);
}

}  // namespace qorvex
