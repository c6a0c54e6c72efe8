// The System unit's 66 routines as host routines, in declaration order: each entry adapts the
// script call (TScriptHostCall) to the routine's checked cell interface (TSystemRoutineCall).
// The runtime binds this table to unit "System" when it loads a program
// (TQorScript_RunTime::BindDefaultFunctions); the compiler binds the same table after compiling
// unit "System".
#pragma once

#include <cstdint>
#include <span>

#include "script/host_routine.h"

namespace qorvex {

std::span<const TScriptHostRoutine> SystemUnitHostRoutines();

// The System routines of one single argument and a single result that depends on nothing else
// (system_unit::TSystemRoutine::Single), numbered from 1 as the steps of their calls keep them:
// Routine's number, 0 for every other routine.
uint8_t SystemSingleFunctionNumber(TScriptHostProc Routine);
// The result routine Number stores for argument X, a single as the routine reads it, without the
// call's cells.
float SystemSingleFunction(uint8_t Number, float X);

}  // namespace qorvex
