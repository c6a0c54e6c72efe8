#include "scriptbindings/script_bindings.h"

#include <vector>

#include "scriptbindings/level_binding_units.h"

namespace qorvex {

std::span<const TScriptBindingUnit* const> ScriptBindingUnits() {
  // One line per built unit, in the order of the unit table.
  static const std::vector<const TScriptBindingUnit*> Units{
      &LevelRootBindingUnit(),
      &LevelObjectBindingUnit(),
      &LevelSimpleObjectBindingUnit(),
      &LevelPolygonBindingUnit(),
      &LevelBindingUnit(),
      &LevelPortalBindingUnit(),
  };
  return Units;
}

void RegisterScriptBindings() {
  CreateScriptUnitManager();
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    RegisterScriptUnit(Unit->ScriptUnitName, Unit->RegisterProc, Unit->RegisteredSource);
  }
}

}  // namespace qorvex
