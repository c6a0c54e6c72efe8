/*
 * Binds the level polygon for scripts: its plane, its bounding box and the settings of its
 * reflection. Calls that compute something go through small functions that widen the script's
 * singles for the polygon and narrow its results again. Most settings are bound directly as
 * fields, with a getter and a setter each. The reflection type is the exception, since setting it
 * can change the polygon's visibility as well.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/polygon.h"

namespace qorvex {

namespace {

void CalcHesseNormal(TLevel_Polygon& Self) { Self.CalcHesseNormal(); }
void UpdateBoundingBox(TLevel_Polygon& Self) { Self.UpdateBoundingBox(); }
// The point is passed as a vector built from the three singles, and the result is narrowed to a
// single for the script, so digits beyond single precision are lost.
float DistanceFromPlane(TLevel_Polygon& Self, float X, float Y, float Z) {
  return static_cast<float>(Self.DistanceFromPlane({X, Y, Z}));
}
void GetInversedClipPlane(TLevel_Polygon& Self, TVar<float>& A, TVar<float>& B, TVar<float>& C,
                          TVar<float>& D) {
  // The plane is fetched once and kept, so all four results come from the same computation. A
  // plane of x = 0, y = 1, z = 0, w = -2 gives A = 0, B = 1, C = 0 and D = -2.
  const TVec4d Plane = Self.GetInversedClipPlane();
  A.Set(static_cast<float>(Plane.x));
  B.Set(static_cast<float>(Plane.y));
  C.Set(static_cast<float>(Plane.z));
  D.Set(static_cast<float>(Plane.w));
}
// Type 0 also makes the polygon visible again.
void SetReflectionType(TLevel_Polygon& Self, TScriptByte Code) {
  // Calls the polygon's setter instead of storing the field, because a plain store would leave out
  // the change of visibility for type 0.
  Self.SetReflectionType(Code.Value);
}

// The setters only store. The mirror pass reads the reflection size at its next draw of the
// polygon (recreating the textures when the size changes); a type set on a polygon that is not
// among the room's reflecting elements makes no mirror, as the lists are built once per load.
std::vector<TScriptBindingRow> LevelPolygonRows() {
  using P = TLevel_Polygon;
  // Normal, HesseDeterminate and ReflectionTexture have a getter but no setter, so scripts can
  // read them but not assign them here. The fields that have both use the same conversion in each,
  // such as AsWord for the texture sizes; changing one side alone would make the script types
  // disagree.
  const std::array Rows{
      Method<&CalcHesseNormal>("TLevel_Polygon.CalcHesseNormal"),
      Method<&UpdateBoundingBox>("TLevel_Polygon.UpdateBoundingBox"),
      Getter<&P::Normal>("TLevel_Polygon.GetNormal"),
      Getter<&P::HesseDeterminate>("TLevel_Polygon.GetHesseDeterminate"),
      Method<&DistanceFromPlane>("TLevel_Polygon.DistanceFromPlane", "X, Y, Z"),
      Method<&GetInversedClipPlane>("TLevel_Polygon.GetInversedClipPlane", "A, B, C, D"),
      Getter<&P::ReflectionType, AsByte>("TLevel_Polygon.GetReflectionType"),
      Method<&SetReflectionType>("TLevel_Polygon.SetReflectionType", "Code"),
      Getter<&P::ReflectionTexture, AsInteger>("TLevel_Polygon.GetReflectionTexture"),
      Getter<&P::ReflectionTexWidth, AsWord>("TLevel_Polygon.GetReflectionTexWidth"),
      Setter<&P::ReflectionTexWidth, AsWord>("TLevel_Polygon.SetReflectionTexWidth"),
      Getter<&P::ReflectionTexHeight, AsWord>("TLevel_Polygon.GetReflectionTexHeight"),
      Setter<&P::ReflectionTexHeight, AsWord>("TLevel_Polygon.SetReflectionTexHeight"),
      Getter<&P::SoundMaterialType, AsByte>("TLevel_Polygon.GetSoundMaterialType"),
      Setter<&P::SoundMaterialType, AsByte>("TLevel_Polygon.SetSoundMaterialType", "Code"),
      Getter<&P::UseCalReflectMatrix>("TLevel_Polygon.GetUseCalReflectMatrix"),
      Setter<&P::UseCalReflectMatrix>("TLevel_Polygon.SetUseCalReflectMatrix"),
      Getter<&P::DoScaleReflection>("TLevel_Polygon.GetDoScaleReflection"),
      Setter<&P::DoScaleReflection>("TLevel_Polygon.SetDoScaleReflection"),
      Getter<&P::UseAfterReflectClip>("TLevel_Polygon.GetUseAfterReflectClip"),
      Setter<&P::UseAfterReflectClip>("TLevel_Polygon.SetUseAfterReflectClip"),
      Getter<&P::UseBeforeReflectClip>("TLevel_Polygon.GetUseBeforeReflectClip"),
      Setter<&P::UseBeforeReflectClip>("TLevel_Polygon.SetUseBeforeReflectClip"),
      Getter<&P::InverseClipPlane>("TLevel_Polygon.GetInverseClipPlane"),
      Setter<&P::InverseClipPlane>("TLevel_Polygon.SetInverseClipPlane"),
      Getter<&P::MirrorMatrixScale>("TLevel_Polygon.GetMirrorMatrixScale"),
      Setter<&P::MirrorMatrixScale>("TLevel_Polygon.SetMirrorMatrixScale"),
      Getter<&P::MirrorMatrixTranslate>("TLevel_Polygon.GetMirrorMatrixTranslate"),
      Setter<&P::MirrorMatrixTranslate>("TLevel_Polygon.SetMirrorMatrixTranslate"),
      Getter<&P::UseNormalArray>("TLevel_Polygon.GetUseNormalArray"),
      Setter<&P::UseNormalArray>("TLevel_Polygon.SetUseNormalArray"),
  };
  // Eleven fields have a plain getter and setter, which makes 22 rows; the remaining 9 are the
  // three read-only fields, the reflection type's pair and four calls.
  static_assert(std::tuple_size_v<decltype(Rows)> == 31);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelPolygonBindingUnit() {
  // The unit is built on the first call, rows included, and later calls return the same object.
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Polygon", "Qor_Level_Polygon",
                                       LevelPolygonRows(), {&TLevel_Polygon::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelPolygonBindingUnit>);
  return Unit;
}

}  // namespace qorvex
