/*
 * Binds the level's lights for scripts: two look-ups find a light in a room's Lights group by name
 * or by index, and the other rows read and write the properties of one light. Most properties are
 * bound directly as fields. Position and direction come from the marker base class and use the
 * shared helpers, which split a vector into three singles and put it together again. The look-ups
 * return nil when the group or the child is not there, so scripts need to test the result before
 * using it.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/level_room.h"
#include "level/light.h"
#include "scriptbindings/level_marker_rows.h"

namespace qorvex {

namespace {

// The setters only store: the level hands the values to GL and the shaders when it renders.
std::vector<TScriptBindingRow> LevelLightRows() {
  using L = TLevel_Light;
  using M = TLevel_PositionMarker;
  // Position and Direction are members of the marker base, so their member pointers name M, while
  // L makes the script's object a TLevel_Light. Writing them goes through the marker's own
  // setters. Shining and LightType name a conversion, which has to be the same in the getter and
  // the setter so that a script reads back the type it wrote.
  const std::array Rows{
      Free<&RoomGroupChildN<L, &TLevelRoom::Lights>>("Qor_Level_Light_GetLightN", "Room, Name"),
      Free<&RoomGroupChildI<L, &TLevelRoom::Lights>>("Qor_Level_Light_GetLightI", "Room, Index"),
      Getter<&L::AmbientColor>("TLevel_Light.GetAmbientColor"),
      Getter<&L::DiffuseColor>("TLevel_Light.GetDiffuseColor"),
      Getter<&L::SpecularColor>("TLevel_Light.GetSpecularColor"),
      Method<&GetMarkerVector<L, &M::Position>>("TLevel_Light.GetPosition", "X, Y, Z"),
      Method<&GetMarkerVector<L, &M::Direction>>("TLevel_Light.GetDirection", "X, Y, Z"),
      Getter<&L::ConstantAttitution>("TLevel_Light.GetConstantAttitution"),
      Getter<&L::LinearAttitution>("TLevel_Light.GetLinearAttitution"),
      Getter<&L::ExponentAttitution>("TLevel_Light.GetExponentAttitution"),
      Getter<&L::AnglePowerFactor>("TLevel_Light.GetAnglePowerFactor"),
      Getter<&L::DistanceFactor>("TLevel_Light.GetDistanceFactor"),
      Getter<&L::Shining, AsBoolean>("TLevel_Light.GetShining"),
      Getter<&L::LightType, AsByte>("TLevel_Light.GetLightType"),
      Getter<&L::SpotlightExponent>("TLevel_Light.GetSpotlightExponent"),
      Getter<&L::SpotLightCutOff>("TLevel_Light.GetSpotLightCutOff"),
      Getter<&L::MaxDistance>("TLevel_Light.GetMaxDistance"),
      Setter<&L::AmbientColor>("TLevel_Light.SetAmbientColor"),
      Setter<&L::DiffuseColor>("TLevel_Light.SetDiffuseColor"),
      Setter<&L::SpecularColor>("TLevel_Light.SetSpecularColor"),
      Method<&SetMarkerVector<L, &M::SetPosition>>("TLevel_Light.SetPosition", "X, Y, Z"),
      Method<&SetMarkerVector<L, &M::SetDirection>>("TLevel_Light.SetDirection", "X, Y, Z"),
      Setter<&L::ConstantAttitution>("TLevel_Light.SetConstantAttitution"),
      Setter<&L::LinearAttitution>("TLevel_Light.SetLinearAttitution"),
      Setter<&L::ExponentAttitution>("TLevel_Light.SetExponentAttitution"),
      Setter<&L::AnglePowerFactor>("TLevel_Light.SetAnglePowerFactor"),
      Setter<&L::DistanceFactor>("TLevel_Light.SetDistanceFactor"),
      Setter<&L::Shining, AsBoolean>("TLevel_Light.SetShining"),
      Setter<&L::LightType, AsByte>("TLevel_Light.SetLightType"),
      Setter<&L::SpotlightExponent>("TLevel_Light.SetSpotlightExponent"),
      Setter<&L::SpotLightCutOff>("TLevel_Light.SetSpotLightCutOff"),
      Setter<&L::MaxDistance>("TLevel_Light.SetMaxDistance"),
  };
  // Made up of 2 look-ups, 15 getters and 15 setters. A property added with both a getter and a
  // setter raises the count by two.
  static_assert(std::tuple_size_v<decltype(Rows)> == 32);
  // The fixed-size array exists for the count check; the unit takes its rows as a vector, so they
  // are copied here.
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelLightBindingUnit() {
  // The rows are built only once, during the first call, as part of constructing the static unit.
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Light", "Qor_Level_Light",
                                       LevelLightRows(), {&TLevel_Light::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelLightBindingUnit>);
  return Unit;
}

}  // namespace qorvex
