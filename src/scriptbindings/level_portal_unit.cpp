/*
 * Describes a binding unit that carries the TLevel_Portal script class and an empty row list,
 * built once on first use.
 */
#include "scriptbindings/level_binding_units.h"

#include "level/portal.h"

namespace qorvex {

const TScriptBindingUnit& LevelPortalBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Portal", "Qor_Level_Portals", {},
                                       {&TLevel_Portal::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelPortalBindingUnit>);
  return Unit;
}

}  // namespace qorvex
