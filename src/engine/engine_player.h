#pragma once
// TQorvexEngine_Player: the engine layer of the local player. It owns the player's body (the
// actor) and camera; each frame it scales the frame time by GameSpeed, advances the game time,
// turns the held keys into movement requests, turns the camera with the mouse and moves the
// player: gravity and landing, walking, running, strafing with a lean, jumping and turning.
//
// Times: the render window's frame time scaled by GameSpeed / 100 is the frame's game time step;
// a step that is not finite counts as 0. Movement takes at most 0.1 s per frame, so a long pause
// does not carry the player through a wall.
//
// Moves go through the camera (Move, Slide, Lift), whose OnMove handler (the collision layer)
// may refuse or correct them; IsLiftingCamera and IsMovingCamera tell it which kind of move it
// judges and are set only inside MovePlayer. DoCollisionCheck starts False here: the collision
// layer switches it on.
//
// The mouse cursor is read and set through the host (the main window); without one mouse look
// does nothing. Owns the actor and the camera; main thread only.
#include <cstdint>
#include <memory>

#include "core/point.h"
#include "engine/engine_render.h"

namespace qorvex {

class TDGL_Framework_Camera;
class TEngine_Actor;

class TQorvexEngine_Player : public TQorvexEngine_Render {
 public:
  // The local player's body sizes and speeds.
  static constexpr double kPlayerWidth = 0.3;
  static constexpr double kPlayerDepth = 0.3;
  static constexpr double kPlayerHeight = 1.9;
  static constexpr float kPlayerSpeed = 4.0f;
  static constexpr float kWalkSpeed = 2.0f;
  static constexpr float kJumpSpeed = -3.0f;
  static constexpr float kSpeedUp = 16.0f;

  TQorvexEngine_Player();
  ~TQorvexEngine_Player() override;

  // Virtual operations in slot order, after the render layer's.
  // Puts the host's cursor on MouseCenterPos.
  virtual void CenterMouse();
  // With InteractiveMode and DoMouseCapture: turns and pitches the camera by the cursor's
  // distance from MouseCenterPos times MouseSpeed, then CenterMouse. Without InteractiveMode,
  // with DoMouseCapture: CenterMouse only.
  virtual void UpdateMouseLook();
  // RunToggle flips the run toggle; with InteractiveMode the actions become the actor's
  // requests (all off without it); then the wheel pseudo keys and the RunToggle keys are
  // released, so each acts once.
  virtual void ProcessInput(double Delta, double Total);
  // One movement step of the player (InteractiveMode only).
  virtual void MovePlayer(double Delta, double Total);

  void SetMouseCenter(const TPoint& Point) { MouseCenterPos = Point; }
  // The scaled step and the game time, the input, mouse look and movement, then the render
  // layer's frame with them.
  void ProcessFrame(double Delta, double Total) override;
  // The camera part: the smoothed eye, vCameraPosition and vCameraView, CameraMatrix from the
  // smoothed eye; then the render layer's frame.
  void RenderFrame(double Delta, double Total) override;

  // The engine's actor and camera: the player's own, or a bot's while the game layer moves it.
  TEngine_Actor& Actor() const { return *body_; }
  TDGL_Framework_Camera& Camera() const { return *view_; }
  // The player's own actor and camera, whichever is in use.
  TEngine_Actor& PlayerActor() const { return *actor_; }
  TDGL_Framework_Camera& PlayerCamera() const { return *camera_; }

  float Gravitation = 9.81f;  // units per second squared, downward
  float GameSpeed = 100;      // percent
  bool IsMovingCamera = false;
  bool IsLiftingCamera = false;
  bool DoMouseCapture = false;
  bool SmoothWalking = true;
  TPoint MouseCenterPos{100, 100};
  float MouseSpeed = 0.1f;  // degrees per pixel
  bool DoCollisionCheck = false;
  bool InteractiveMode = true;

 protected:
  // Makes Body and View the engine's actor and camera; UsePlayerActor gives the own ones back.
  void UseActor(TEngine_Actor& Body, TDGL_Framework_Camera& View) {
    body_ = &Body;
    view_ = &View;
  }
  void UsePlayerActor() { UseActor(*actor_, *camera_); }

 private:
  std::unique_ptr<TEngine_Actor> actor_;
  std::unique_ptr<TDGL_Framework_Camera> camera_;
  TEngine_Actor* body_;
  TDGL_Framework_Camera* view_;
};

}  // namespace qorvex
