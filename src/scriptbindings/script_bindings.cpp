#include "scriptbindings/script_bindings.h"

#include <vector>

namespace qorvex {

std::span<const TScriptBindingUnit* const> ScriptBindingUnits() {
  // One line per built unit, in the order of the unit table.
  static const std::vector<const TScriptBindingUnit*> Units{};
  return Units;
}

void RegisterScriptBindings() {
  CreateScriptUnitManager();
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    RegisterScriptUnit(Unit->ScriptUnitName, Unit->RegisterProc, Unit->RegisteredSource);
  }
}

}  // namespace qorvex
