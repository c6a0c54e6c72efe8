// The binding units of the script API, in the order of the unit table, and their registration.
#pragma once

#include <span>

#include "scriptbindings/binding_unit.h"

namespace qorvex {

// Every binding unit built so far, in table order (GUI, SoundEngine, ScriptManager, ...).
std::span<const TScriptBindingUnit* const> ScriptBindingUnits();

// The one start-up call, before any script is compiled: registers each unit's script unit
// with the unit registry. A second call changes nothing.
void RegisterScriptBindings();

}  // namespace qorvex
