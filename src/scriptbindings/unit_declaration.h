// The declaring script unit of a binding unit, written from its rows: the unit header, the uses
// of the units whose classes it names, the type aliases its rows name ("Char = byte"), forward
// declarations of its classes, each class with its base and methods, then the free routines, in
// row order. Line ends are CR LF.
#pragma once

#include <span>
#include <string>

#include "scriptbindings/binding_unit.h"
#include "scriptbindings/script_bindings.h"

namespace qorvex {

// Units lists the units that may declare the classes Unit names (Unit itself may be among them).
// Throws std::logic_error when the rows do not fit the classes (a method of a class the unit
// does not declare, a class no unit declares, parameter names that do not fit).
std::string UnitDeclarationSource(
    const TScriptBindingUnit& Unit,
    std::span<const TScriptBindingUnit* const> Units = ScriptBindingUnits());

}  // namespace qorvex
