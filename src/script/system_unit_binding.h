// The System unit's 66 routines as host routines, in declaration order: each entry adapts the
// script call (TScriptHostCall) to the routine's checked cell interface (TSystemRoutineCall).
// The runtime binds this table to unit "System" when it loads a program
// (TQorScript_RunTime::BindDefaultFunctions); the compiler binds the same table after compiling
// unit "System".
#pragma once

#include <span>

#include "script/host_routine.h"

namespace qorvex {

std::span<const TScriptHostRoutine> SystemUnitHostRoutines();

}  // namespace qorvex
