// The binding unit Qor_Script_inc_Classes: the script unit "Classes" with its registered
// declaration text: a row for every declared routine (streams, string list, list, folder
// browser, number lists).
#pragma once

#include "scriptbindings/binding_unit.h"

namespace qorvex {

const TScriptBindingUnit& ClassesBindingUnit();

}  // namespace qorvex
