// The binding unit Qor_Script_inc_Classes: the script unit "Classes" with its registered
// declaration text. Its rows bind the string list, the list and the number lists; a declared
// name without a row fails only when called ("External method is not assigned").
#pragma once

#include "scriptbindings/binding_unit.h"

namespace qorvex {

const TScriptBindingUnit& ClassesBindingUnit();

}  // namespace qorvex
