#include "scriptbindings/script_bindings.h"

#include <vector>

#include "scriptbindings/level_binding_units.h"
#include "scriptbindings/classes/classes_unit.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex {

std::span<const TScriptBindingUnit* const> ScriptBindingUnits() {
  // One line per built unit, in the order of the unit table.
  static const std::vector<const TScriptBindingUnit*> Units{
      &LevelRootBindingUnit(),
      &LevelObjectBindingUnit(),
      &LevelCubeBindingUnit(),
      &LevelSmokeBindingUnit(),
      &LevelSimpleObjectBindingUnit(),
      &LevelPolygonBindingUnit(),
      &LevelBindingUnit(),
      &LevelPortalBindingUnit(),
      &ClassesBindingUnit(),
  };
  return Units;
}

void RegisterScriptBindings() {
  CreateScriptUnitManager();
  InstallScriptOwnerRelease();
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    RegisterScriptUnit(Unit->ScriptUnitName, Unit->RegisterProc, Unit->RegisteredSource);
  }
}

}  // namespace qorvex
