/*
 * Exposes the engine's camera to scripts as the unit "Qor_Level_Camera". A script first fetches
 * the camera through GetCamera, and the other rows then work on that object, either through small
 * adapters or directly on its fields. The adapters turn loose script floats into vectors and back,
 * and leave the motion and path calculations to the camera itself. CameraRows gathers the rows,
 * and CameraBindingUnit wraps them with the script class and the registration procedure.
 */
#include <array>

#include "engine/camera.h"
#include "engine/engine_player.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/engine_binding_units.h"

namespace qorvex {

namespace {

using TCamera = TDGL_Framework_Camera;

// The running engine's camera, which lives as long as the engine; nil without one.
TCamera* GetCamera() {
  // The cast yields null both for a missing engine and for one that is no TQorvexEngine_Player, so
  // a single test covers both cases.
  auto* Engine = dynamic_cast<TQorvexEngine_Player*>(ScriptBindingRoots().Engine());
  return Engine == nullptr ? nullptr : &Engine->Camera();
}

// Moves run the camera's OnMove (the collision layer), which may run floor scripts.
void Turn(TCamera& Self, float Angle) { Self.Turn(Angle); }
void Pitch(TCamera& Self, float Angle) { Self.Pitch(Angle); }
void Roll(TCamera& Self, float Angle) { Self.Roll(Angle); }
bool Slide(TCamera& Self, float Distance) { return Self.Slide(Distance); }
// The distance first, the fly flag second: the reverse of the camera's own order.
bool Move(TCamera& Self, float Distance, bool Fly) { return Self.Move(Fly, Distance); }
bool Lift(TCamera& Self, float Distance) { return Self.Lift(Distance); }
void ResetCalcPosition(TCamera& Self) { Self.ResetCalcPosition(); }
void CalcCameraPosition(TCamera& Self, float DeltaTime, float TotalTime) {
  Self.CalcCameraPosition(DeltaTime, TotalTime);
}
// Nothing without a current GL context (the camera's rule).
void DrawCamera(TCamera& Self) { Self.DrawCamera(); }
// The smoothed eye goes along, so the camera does not glide to the new place.
void SetPosition(TCamera& Self, float X, float Y, float Z) {
  Self.SetPosition({X, Y, Z});
  Self.ResetCalcPosition();
}
// Unlike SetPosition, this does not call ResetCalcPosition afterwards.
void SetRotation(TCamera& Self, float X, float Y, float Z) { Self.SetRotation({X, Y, Z}); }

// Op is fixed at compile time, so one adapter serves the start, control and end points. X, Y, Z
// form the first vector and RX, RY, RZ the second.
template <void (TCamera::*Op)(const TVec3d&, const TVec3d&)>
void SetBezierPoint(TCamera& Self, float X, float Y, float Z, float RX, float RY, float RZ) {
  (Self.*Op)({X, Y, Z}, {RX, RY, RZ});
}
void BezierInitiate(TCamera& Self, float StartTime, float Duration) {
  Self.Bezier_Initiate(StartTime, Duration);
}
bool BezierGetPoint(TCamera& Self, float Time, TVar<float>& X, TVar<float>& Y, TVar<float>& Z,
                    TVar<float>& RX, TVar<float>& RY, TVar<float>& RZ) {
  TVec3d Point;
  TVec3d Vector;
  const bool Running = Self.Bezier_GetPoint(Time, Point, Vector);
  // Both vectors are copied out whatever Running says, so a script's six variables are written
  // even when the result is false.
  SetVarVector(X, Y, Z, Point);
  SetVarVector(RX, RY, RZ, Vector);
  return Running;
}

std::vector<TScriptBindingRow> CameraRows() {
  using C = TCamera;
  constexpr const char* kPathPoint = "X, Y, Z, RX, RY, RZ";
  // Parameter names must follow the adapter's order, not the camera's: Move lists "Distance, Fly",
  // so a script's Move(2, True) reaches the camera as Move(true, 2).
  const std::array Rows{
      Free<&GetCamera>("Qor_Level_Camera_GetCamera"),
      Method<&Turn>("TQor_Level_Camera.Turn", "Angle"),
      Method<&Pitch>("TQor_Level_Camera.Pitch", "Angle"),
      Method<&Roll>("TQor_Level_Camera.Roll", "Angle"),
      Method<&Slide>("TQor_Level_Camera.Slide", "Distance"),
      Method<&Move>("TQor_Level_Camera.Move", "Distance, Fly"),
      Method<&Lift>("TQor_Level_Camera.Lift", "Distance"),
      Method<&ResetCalcPosition>("TQor_Level_Camera.ResetCalcPosition"),
      Method<&CalcCameraPosition>("TQor_Level_Camera.CalcCameraPosition", "DeltaTime, TotalTime"),
      Method<&DrawCamera>("TQor_Level_Camera.DrawCamera"),
      Getter<&C::Position>("TQor_Level_Camera.GetPosition"),
      Getter<&C::Angle>("TQor_Level_Camera.GetRotation"),
      Method<&SetPosition>("TQor_Level_Camera.SetPosition", "X, Y, Z"),
      Method<&SetRotation>("TQor_Level_Camera.SetRotation", "X, Y, Z"),
      Method<&SetBezierPoint<&C::Bezier_SetStartPoint>>("TQor_Level_Camera.Bezier_SetStartPoint",
                                                        kPathPoint),
      Method<&SetBezierPoint<&C::Bezier_SetCtrlPoint>>("TQor_Level_Camera.Bezier_SetCtrlPoint",
                                                       kPathPoint),
      Method<&SetBezierPoint<&C::Bezier_SetEndPoint>>("TQor_Level_Camera.Bezier_SetEndPoint",
                                                      kPathPoint),
      Method<&BezierInitiate>("TQor_Level_Camera.Bezier_Initiate", "StartTime, Duration"),
      Method<&BezierGetPoint>("TQor_Level_Camera.Bezier_GetPoint", "Time, X, Y, Z, RX, RY, RZ"),
  };
  // Adding or removing a row stops compilation until this count is adjusted too.
  static_assert(std::tuple_size_v<decltype(Rows)> == 19);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& CameraBindingUnit() {
  // Built on the first call and kept until program exit. The registration procedure merely names
  // CameraBindingUnit as a template argument, so construction does not re-enter this function.
  static const TScriptBindingUnit Unit("Qor_Script_inc_Camera", "Qor_Level_Camera", CameraRows(),
                                       {&TCamera::StaticScriptClass},
                                       &RegisterBindingUnit<&CameraBindingUnit>);
  return Unit;
}

}  // namespace qorvex
