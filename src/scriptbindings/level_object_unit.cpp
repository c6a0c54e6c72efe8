#include "scriptbindings/level_binding_units.h"

#include "level/level_object.h"

namespace qorvex {

const TScriptBindingUnit& LevelObjectBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Object", "Qor_Level_Object", {},
                                       {&TLevel_Object::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelObjectBindingUnit>);
  return Unit;
}

}  // namespace qorvex
