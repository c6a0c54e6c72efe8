// The binding units of the script services: texture pools, global variables and the log window
// (one file each: texture_pool_unit.cpp, global_variables_unit.cpp, debug_utils_unit.cpp).
#pragma once

#include "scriptbindings/binding_unit.h"

namespace qorvex {

// "Qor_TexturePool": the level's pool list (TQor_TexturePool) and its pools
// (TQor_TexturePoolEntry): look-up, binding by name, the bind name and six script tags.
const TScriptBindingUnit& TexturePoolBindingUnit();
// "Qor_GlobalVariables": the script manager's global variables, six slots per name.
const TScriptBindingUnit& GlobalVariablesBindingUnit();
// "Qor_DebugUtils": labelled values as white lines of the log window.
const TScriptBindingUnit& DebugUtilsBindingUnit();

}  // namespace qorvex
