#include "scriptbindings/level_binding_units.h"

#include "level/smoke_generator.h"

namespace qorvex {

const TScriptBindingUnit& LevelSmokeBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Smoke", "Qor_Level_Smoke", {},
                                       {&TSmokeGenerator::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelSmokeBindingUnit>);
  return Unit;
}

}  // namespace qorvex
