#include "scriptbindings/level_binding_units.h"

#include "level/object_list.h"
#include "level/root_object.h"

namespace qorvex {

const TScriptBindingUnit& LevelRootBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level_Root", "Qor_Level_Root", {},
      {&TLevel_RootObject::StaticScriptClass, &TLevel_ObjectList::StaticScriptClass},
      &RegisterBindingUnit<&LevelRootBindingUnit>);
  return Unit;
}

}  // namespace qorvex
