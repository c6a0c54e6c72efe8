#include "scriptbindings/level_binding_units.h"

#include "level/polygon.h"

namespace qorvex {

const TScriptBindingUnit& LevelPolygonBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Polygon", "Qor_Level_Polygon", {},
                                       {&TLevel_Polygon::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelPolygonBindingUnit>);
  return Unit;
}

}  // namespace qorvex
