// The declaration text of the built-in script unit "System": the types boolean, TFloatFormat and
// TDateTime, the constants True, False and ffGeneral..ffCurrency, the 66 external routines that
// BindDefaultFunctions binds, in that order, and an empty main block. The compiler compiles it
// whenever a program needs the unit "System"; every other unit uses it without naming it.
#pragma once

#include <string_view>

namespace qorvex {

std::string_view SystemUnitSource();

}  // namespace qorvex
