#include "scriptbindings/level_binding_units.h"

#include "level/simple_object.h"

namespace qorvex {

const TScriptBindingUnit& LevelSimpleObjectBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level_SimpleObject", "Qor_Level_SimpleObject", {},
      {&TLevel_SimpleObject::StaticScriptClass},
      &RegisterBindingUnit<&LevelSimpleObjectBindingUnit>);
  return Unit;
}

}  // namespace qorvex
