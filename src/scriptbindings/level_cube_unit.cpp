/*
 * Binds the level cube for scripts: its size, rotation, faces, drawing and point and line tests.
 * Reads of size and rotation go straight to the cube's fields, but writes go through its setters
 * so that the faces follow the new values. The drawing calls are guarded by a check for a current
 * GL context, while the other calls run without that check. The row table collects all of these
 * and is copied into the unit when the unit is first asked for.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/cube.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

namespace {

// A size or rotation through the cube's own setter, which rebuilds the faces.
template <void (TLevel_Cube::*Set)(double)>
void SetThroughCube(TLevel_Cube& Self, float Value) {
  (Self.*Set)(Value);
}
// One template serves all six faces: the accessor is a template argument, so each face gets a
// plain function of its own that a row can bind. The result is typed as TLevel_RootObject for each
// of them.
template <TLevel_RootObject* (TLevel_Cube::*Face)() const>
TLevel_RootObject* GetFace(TLevel_Cube& Self) {
  return (Self.*Face)();
}
void ApplyPosition(TLevel_Cube& Self) { Self.ApplyPosition(); }
// Drawing needs a current context; tools and tests run scripts without one.
void DoRender(TLevel_Cube& Self, float DeltaTime, float TotalTime) {
  // Without a context the call does nothing and the script simply carries on.
  if (IsGLContextCurrent()) Self.DoRender(DeltaTime, TotalTime);
}
// Needs the same guard as DoRender, because it draws too.
void DrawBoundingBox(TLevel_Cube& Self) {
  if (IsGLContextCurrent()) Self.DrawBoundingBox();
}
// The six singles form two vectors, the F values first: 0, 0, 0, 0, 0, 5 passes {0, 0, 0} and {0,
// 0, 5}.
bool VectorCollide(TLevel_Cube& Self, float FX, float FY, float FZ, float TX, float TY, float TZ) {
  return Self.VectorCollide({FX, FY, FZ}, {TX, TY, TZ});
}
bool IsPointInCube(TLevel_Cube& Self, float X, float Y, float Z) {
  return Self.IsPointInCube({X, Y, Z});
}

std::vector<TScriptBindingRow> LevelCubeRows() {
  // Width, Height, Depth and the three angles pair a Getter row with a Method row. A Setter row
  // would bind the field itself and bypass the rebuild of the faces.
  const std::array Rows{
      Getter<&TLevel_Cube::Width>("TLevel_Cube.GetWidth"),
      Method<&SetThroughCube<&TLevel_Cube::SetWidth>>("TLevel_Cube.SetWidth", "Value"),
      Getter<&TLevel_Cube::Height>("TLevel_Cube.GetHeight"),
      Method<&SetThroughCube<&TLevel_Cube::SetHeight>>("TLevel_Cube.SetHeight", "Value"),
      Getter<&TLevel_Cube::Depth>("TLevel_Cube.GetDepth"),
      Method<&SetThroughCube<&TLevel_Cube::SetDepth>>("TLevel_Cube.SetDepth", "Value"),
      Getter<&TLevel_Cube::XRot>("TLevel_Cube.GetXRot"),
      Method<&SetThroughCube<&TLevel_Cube::SetXRot>>("TLevel_Cube.SetXRot", "Angle"),
      Getter<&TLevel_Cube::YRot>("TLevel_Cube.GetYRot"),
      Method<&SetThroughCube<&TLevel_Cube::SetYRot>>("TLevel_Cube.SetYRot", "Angle"),
      Getter<&TLevel_Cube::ZRot>("TLevel_Cube.GetZRot"),
      Method<&SetThroughCube<&TLevel_Cube::SetZRot>>("TLevel_Cube.SetZRot", "Angle"),
      Method<&ApplyPosition>("TLevel_Cube.ApplyPosition"),
      Method<&GetFace<&TLevel_Cube::GetBack>>("TLevel_Cube.GetBack"),
      Method<&GetFace<&TLevel_Cube::GetRight>>("TLevel_Cube.GetRight"),
      Method<&GetFace<&TLevel_Cube::GetFront>>("TLevel_Cube.GetFront"),
      Method<&GetFace<&TLevel_Cube::GetLeft>>("TLevel_Cube.GetLeft"),
      Method<&GetFace<&TLevel_Cube::GetTop>>("TLevel_Cube.GetTop"),
      Method<&GetFace<&TLevel_Cube::GetBottom>>("TLevel_Cube.GetBottom"),
      Method<&DoRender>("TLevel_Cube.DoRender", "DeltaTime, TotalTime"),
      Method<&DrawBoundingBox>("TLevel_Cube.DrawBoundingBox"),
      Method<&VectorCollide>("TLevel_Cube.VectorCollide", "FX, FY, FZ, TX, TY, TZ"),
      Method<&IsPointInCube>("TLevel_Cube.IsPointInCube", "X, Y, Z"),
  };
  // Counts 12 rows for size and rotation, 6 for the faces and 5 for the other calls; a new row
  // must raise the number.
  static_assert(std::tuple_size_v<decltype(Rows)> == 23);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelCubeBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Cube", "Qor_Level_Cube",
                                       LevelCubeRows(), {&TLevel_Cube::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelCubeBindingUnit>);
  return Unit;
}

}  // namespace qorvex
