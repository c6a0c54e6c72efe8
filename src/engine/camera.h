#pragma once
// TDGL_Framework_Camera: the first-person camera. A position, three angles (x pitch, y yaw,
// z roll, degrees), a smoothed eye position that climbs steps gently, the view matrix, moves that
// an OnMove handler may veto or correct, and a quadratic Bezier path for scripted flights.
//
// Moves (Move, Slide, Lift) compute the new position, ask OnMove (which may clear Allowed or
// change the new position; the collision layer does both) and only then take it, set Changed and
// raise OnChange. A vetoed move changes nothing and raises nothing.
//
// The view matrix is CameraViewMatrix (core/vector_math.h) of an eye and the angles: DrawCamera
// uses Position, the player layer CalcPosition. Scripts know it as "TQor_Level_Camera". Main
// thread only.
#include <functional>

#include "core/script_object.h"
#include "core/tobject.h"
#include "core/vector_math.h"

namespace qorvex {

class TDGL_Framework_Camera : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_Level_Camera", nullptr)

 public:
  using TNotifyEvent = std::function<void(TObject* Sender)>;
  using TMoveEvent = std::function<void(TObject* Sender, const TVec3d& OldPosition,
                                        TVec3d& NewPosition, bool& Allowed)>;

  // One control point of the camera path: a position and a second vector (a view direction).
  struct TBezierPoint {
    TVec3d Point;
    TVec3d Vector;
  };

  // When P equals Position: true and nothing changes. Otherwise Position := P, Changed set and
  // false (OnMove is not asked and OnChange not raised).
  bool SetPosition(const TVec3d& P);
  void SetRotation(const TVec3d& A) { Angle = A; }
  void ResetCalcPosition() { CalcPosition = Position; }
  // CalcPosition takes x and z of Position; its height follows Position down at once and climbs
  // toward it by ((difference) x 2 + 3) x DeltaTime per frame, never past it.
  void CalcCameraPosition(double DeltaTime, double TotalTime);
  // Loads the view matrix of Position into the model-view matrix. Nothing without a current GL
  // context (scripts may call it at any time).
  void DrawCamera() const;

  // Along the view by -Distance (a negative Distance moves forward): with Fly following the
  // pitch, else level. Slide moves sideways, Lift down by Distance. False when OnMove vetoed.
  bool Move(bool Fly, double Distance);
  bool Slide(double Distance);
  bool Lift(double Distance);
  // Yaw + A, brought back by one turn when it leaves -360..360.
  void Turn(double A);
  // Pitch + A limited to -90..90; sets Changed.
  void Pitch(double A);
  void Roll(double A) { Angle.z += A; }

  void Bezier_SetStartPoint(const TVec3d& Point, const TVec3d& Vector) {
    BezierStart = {Point, Vector};
  }
  void Bezier_SetEndPoint(const TVec3d& Point, const TVec3d& Vector) {
    BezierEnd = {Point, Vector};
  }
  void Bezier_SetCtrlPoint(const TVec3d& Point, const TVec3d& Vector) {
    BezierCtrl = {Point, Vector};
  }
  // Duration 0 becomes 1 second.
  void Bezier_Initiate(double StartTime, double Duration);
  // The path at Time for both vectors; past the end the end point and false.
  bool Bezier_GetPoint(double Time, TVec3d& Point, TVec3d& Vector) const;

  TVec3d Position;
  TVec3d Angle;
  TNotifyEvent OnChange;
  TMoveEvent OnMove;
  bool Changed = false;
  TVec3d CalcPosition;
  TBezierPoint BezierStart;
  TBezierPoint BezierEnd;
  TBezierPoint BezierCtrl;
  double BezierDuration = 1;  // seconds; never 0 (Bezier_Initiate makes 0 a second)
  double BezierStartTime = 0;
  // Movement speeds of a bot that steers this camera.
  TVec3d MoveVector;

 private:
  // Asks OnMove and takes NewPosition unless it was vetoed.
  bool DoMove(TVec3d NewPosition);
};

}  // namespace qorvex
