#pragma once
// The engine's error entry: every subsystem reports an error as (sender, code, value, text),
// and the program decides how to show it. The viewer's main window installs itself at start-up
// (log window, error sound, fatal-error question); tests install a recorder. Without an
// installed entry a report goes to standard error as one line, so nothing is lost silently.
//
// Codes used by the script language: 51 compiler messages (sender the script manager, no
// value), 52 run-time errors (sender the script tree entry, value the error message, text
// "Script RunTime Error").
#include <cstdint>
#include <functional>
#include <string>

#include "core/tobject.h"

namespace qorvex {

using TEngineErrorEntry = std::function<void(TObject* Sender, int32_t Code,
                                             const std::string& Value, const std::string& Text)>;

// Installs the entry; an empty function restores the standard-error line.
void SetEngineErrorEntry(TEngineErrorEntry Entry);
// Reports one error through the installed entry. The entry may re-enter anything (it renders a
// frame), so callers report last, after their own state is settled.
void EngineError(TObject* Sender, int32_t Code, const std::string& Value, const std::string& Text);

}  // namespace qorvex
