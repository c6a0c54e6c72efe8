// Limits on what scripts may store in and make of engine objects.
#pragma once

#include <cstddef>

namespace qorvex {

// Longest text a routine stores in an engine object (names, captions, script procedure names).
inline constexpr size_t kMaxStoredScriptText = 65536;
// Most objects that scripts created and that live at one time.
inline constexpr size_t kMaxScriptMadeObjects = 65536;

// Raises the run-time error of a creator when kMaxScriptMadeObjects made objects live.
void RequireScriptMadeObjectRoom();

}  // namespace qorvex
