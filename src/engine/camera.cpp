/*
 * Moves and turns a camera, smooths its eye height and evaluates a quadratic path. Move, Slide and
 * Lift only work out a candidate position and leave its acceptance to DoMove, while SetPosition
 * writes directly. The smoothed eye is separate state that CalcCameraPosition advances from
 * Position once per frame, and the path functions return points without moving the camera.
 */
#include "engine/camera.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/vector_math.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

namespace {

// The rise of the smoothed eye per second: faster the farther below it is.
constexpr double kClimbPerMetre = 2.0;
constexpr double kClimbBase = 3.0;

}  // namespace

bool TDGL_Framework_Camera::SetPosition(const TVec3d& P) {
  if (Vec3dEqual(P, Position)) return true;
  Position = P;
  Changed = true;
  return false;
}

void TDGL_Framework_Camera::CalcCameraPosition(double DeltaTime, double /*TotalTime*/) {
  CalcPosition.x = Position.x;
  CalcPosition.z = Position.z;
  if (CalcPosition.y >= Position.y) {
    CalcPosition.y = Position.y;
    return;
  }
  // The base speed keeps the climb from slowing to nothing near the target. With 0.5 to climb and
  // DeltaTime 0.1 the rise is (1 + 3) * 0.1 = 0.4; with 0.1 left it would be 0.32, so the minimum
  // stops it at Position.y.
  const double Rise = ((Position.y - CalcPosition.y) * kClimbPerMetre + kClimbBase) * DeltaTime;
  CalcPosition.y = std::min(CalcPosition.y + Rise, Position.y);
}

void TDGL_Framework_Camera::DrawCamera() const {
  if (!IsGLContextCurrent()) return;
  const TMatrix4f View = CameraViewMatrix(Position, Angle);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(View.data());
}

bool TDGL_Framework_Camera::Move(bool Fly, double Distance) {
  const double Yaw = Angle.y * kRadiansPerDegree;
  const double PitchAngle = Angle.x * kRadiansPerDegree;
  TVec3d NewPosition = Position;
  // Flying scales the level part by the cosine of the pitch, so the step length stays Distance. At
  // yaw 0, pitch 30 and Distance -2, y changes by -1 and z by about -1.73: a positive pitch looks
  // down.
  if (Fly) {
    NewPosition.x -= std::sin(Yaw) * Distance * std::cos(PitchAngle);
    NewPosition.y += std::sin(PitchAngle) * Distance;
    NewPosition.z += std::cos(Yaw) * Distance * std::cos(PitchAngle);
  } else {
    NewPosition.x -= std::sin(Yaw) * Distance;
    NewPosition.z += std::cos(Yaw) * Distance;
  }
  return DoMove(NewPosition);
}

bool TDGL_Framework_Camera::Slide(double Distance) {
  const double Yaw = Angle.y * kRadiansPerDegree;
  TVec3d NewPosition = Position;
  NewPosition.x += std::cos(Yaw) * Distance;
  NewPosition.z += std::sin(Yaw) * Distance;
  return DoMove(NewPosition);
}

bool TDGL_Framework_Camera::Lift(double Distance) {
  TVec3d NewPosition = Position;
  NewPosition.y -= Distance;
  return DoMove(NewPosition);
}

void TDGL_Framework_Camera::Turn(double A) {
  Angle.y += A;
  // From 350, a turn of 20 gives 370 and is stored as 10; exactly 360 stays as it is.
  if (Angle.y > 360) {
    Angle.y -= 360;
  } else if (Angle.y < -360) {
    Angle.y += 360;
  }
}

void TDGL_Framework_Camera::Pitch(double A) {
  Changed = true;
  Angle.x = std::clamp(Angle.x + A, -90.0, 90.0);
}

void TDGL_Framework_Camera::Bezier_Initiate(double StartTime, double Duration) {
  BezierStartTime = StartTime;
  // Bezier_GetPoint divides by this value.
  BezierDuration = Duration == 0 ? 1.0 : Duration;
}

bool TDGL_Framework_Camera::Bezier_GetPoint(double Time, TVec3d& Point, TVec3d& Vector) const {
  double t = (Time - BezierStartTime) / BezierDuration;
  bool Running = true;
  // At exactly t = 1 the result is still true; false starts only beyond it.
  if (t > 1) {
    t = 1;
    Running = false;
  }
  // The weights sum to 1: at t = 0.5 they are 0.25, 0.5 and 0.25, so the control point pulls the
  // curve toward itself. The second vector is blended alike and not normalized.
  const auto Blend = [t](const TVec3d& Start, const TVec3d& Ctrl, const TVec3d& End) {
    const double u = 1 - t;
    return Vec3dAdd(Vec3dAdd(Vec3dScale(Start, u * u), Vec3dScale(Ctrl, 2 * t * u)),
                    Vec3dScale(End, t * t));
  };
  Point = Blend(BezierStart.Point, BezierCtrl.Point, BezierEnd.Point);
  Vector = Blend(BezierStart.Vector, BezierCtrl.Vector, BezierEnd.Vector);
  return Running;
}

// NewPosition is a copy that OnMove may alter, and the altered value is what gets stored. OnChange
// comes last so that its handler sees the new Position.
bool TDGL_Framework_Camera::DoMove(TVec3d NewPosition) {
  bool Allowed = true;
  if (OnMove) OnMove(this, Position, NewPosition, Allowed);
  if (!Allowed) return false;
  Position = NewPosition;
  Changed = true;
  if (OnChange) OnChange(this);
  return true;
}

}  // namespace qorvex
