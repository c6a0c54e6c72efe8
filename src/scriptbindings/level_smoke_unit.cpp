/*
 * Opens the tuning values, active state and tag fields of a smoke generator to scripts. There are
 * no wrapper functions: each row reads or writes a member of TSmokeGenerator through its member
 * pointer, so a write has no side effect at the moment it is made. The accessor at the end builds
 * the rows once and keeps them in a static unit.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/smoke_generator.h"

namespace qorvex {

namespace {

// The setters only store: the generator uses the values for the particles it creates next.
std::vector<TScriptBindingRow> LevelSmokeRows() {
  using G = TSmokeGenerator;
  // Scripts know the class as TLevel_Smoke although the C++ type is TSmokeGenerator, so renaming
  // one does not rename the other. The Modifiction spelling is part of the script names too, and
  // correcting it would break scripts that use it. ParticleColor is the one field whose rows name
  // their parameters, with the same R, G, B for reading and writing.
  const std::array Rows{
      Getter<&G::SpreadModifiction>("TLevel_Smoke.GetSpreadModifiction"),
      Setter<&G::SpreadModifiction>("TLevel_Smoke.SetSpreadModifiction"),
      Getter<&G::AccModifiction>("TLevel_Smoke.GetAccModifiction"),
      Setter<&G::AccModifiction>("TLevel_Smoke.SetAccModifiction"),
      Getter<&G::MaxStartAlpha>("TLevel_Smoke.GetMaxStartAlpha"),
      Setter<&G::MaxStartAlpha>("TLevel_Smoke.SetMaxStartAlpha"),
      Getter<&G::MaxLifeTime>("TLevel_Smoke.GetMaxLifeTime"),
      Setter<&G::MaxLifeTime>("TLevel_Smoke.SetMaxLifeTime"),
      Getter<&G::MaxRiseRate>("TLevel_Smoke.GetMaxRiseRate"),
      Setter<&G::MaxRiseRate>("TLevel_Smoke.SetMaxRiseRate"),
      Getter<&G::StartSize>("TLevel_Smoke.GetStartSize"),
      Setter<&G::StartSize>("TLevel_Smoke.SetStartSize"),
      Getter<&G::CreateDTime>("TLevel_Smoke.GetCreateDTime"),
      Setter<&G::CreateDTime>("TLevel_Smoke.SetCreateDTime"),
      Getter<&G::ActiveState>("TLevel_Smoke.GetActiveState"),
      Setter<&G::ActiveState>("TLevel_Smoke.SetActiveState"),
      Getter<&G::ParticleColor>("TLevel_Smoke.GetParticleColor", "R, G, B"),
      Setter<&G::ParticleColor>("TLevel_Smoke.SetParticleColor", "R, G, B"),
      Getter<&G::StartAccModif>("TLevel_Smoke.GetStartAccModif"),
      Setter<&G::StartAccModif>("TLevel_Smoke.SetStartAccModif"),
      Getter<&G::TagFloat>("TLevel_Smoke.GetTagFloat"),
      Setter<&G::TagFloat>("TLevel_Smoke.SetTagFloat"),
      Getter<&G::TagFloat2>("TLevel_Smoke.GetTagFloat2"),
      Setter<&G::TagFloat2>("TLevel_Smoke.SetTagFloat2"),
      Getter<&G::TagInt>("TLevel_Smoke.GetTagInt"),
      Setter<&G::TagInt>("TLevel_Smoke.SetTagInt"),
      Getter<&G::TagInt2>("TLevel_Smoke.GetTagInt2"),
      Setter<&G::TagInt2>("TLevel_Smoke.SetTagInt2"),
      Getter<&G::TagVec>("TLevel_Smoke.GetTagVec"),
      Setter<&G::TagVec>("TLevel_Smoke.SetTagVec"),
      Getter<&G::TagVec2>("TLevel_Smoke.GetTagVec2"),
      Setter<&G::TagVec2>("TLevel_Smoke.SetTagVec2"),
      Getter<&G::TagBool>("TLevel_Smoke.GetTagBool"),
      Setter<&G::TagBool>("TLevel_Smoke.SetTagBool"),
      Getter<&G::TagBool2>("TLevel_Smoke.GetTagBool2"),
      Setter<&G::TagBool2>("TLevel_Smoke.SetTagBool2"),
  };
  // 18 fields with a getter and a setter each give 36 rows.
  static_assert(std::tuple_size_v<decltype(Rows)> == 36);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelSmokeBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Smoke", "Qor_Level_Smoke",
                                       LevelSmokeRows(), {&TSmokeGenerator::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelSmokeBindingUnit>);
  return Unit;
}

}  // namespace qorvex
