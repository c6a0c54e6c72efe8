// The binding units of the scripts' own running and of sounds (script_manager_unit.cpp,
// sound_engine_unit.cpp).
#pragma once

#include "scriptbindings/binding_unit.h"

namespace qorvex {

// "Qor_ScriptManager": the top-level objects, the frame times, waits, runs of other scripts, the
// event object, immediate frames and messages, and the main window's render mode.
const TScriptBindingUnit& ScriptManagerBindingUnit();
// "Qor_SoundEngine": the engine's sound engine, the two built-in playlist packages, and playing,
// advancing, stopping and testing a playlist's sounds.
const TScriptBindingUnit& SoundEngineBindingUnit();

}  // namespace qorvex
