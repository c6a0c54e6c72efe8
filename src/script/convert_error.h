// The failure of a System-unit conversion or encoding routine. The message is the exact text a
// script sees (Windows-1252 bytes); being a script error, the virtual machine reports it as the
// run-time error of the running script.
#pragma once

#include <string>

#include "script/script_error.h"

namespace qorvex::system_unit {

class EConvertError : public EQorScriptError {
 public:
  explicit EConvertError(const std::string& message) : EQorScriptError(message) {}
};

// "'" + text + "'" followed by suffix: the shape of every "not a valid ..." message.
[[noreturn]] void RaiseInvalidText(const std::string& text, const char* suffix);

}  // namespace qorvex::system_unit
