#include "scriptbindings/level_binding_units.h"

#include "level/fog.h"
#include "level/level_room.h"
#include "level/portal_list.h"

namespace qorvex {

const TScriptBindingUnit& LevelBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level", "Qor_Level", {},
      {&TLevelRoom::StaticScriptClass, &TLevel_Fog::StaticScriptClass,
       &TLevel_PortalList::StaticScriptClass},
      &RegisterBindingUnit<&LevelBindingUnit>);
  return Unit;
}

}  // namespace qorvex
