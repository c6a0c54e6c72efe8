// EQorScriptError: a failure raised while a script instruction or host routine runs. The virtual
// machine catches it and reports "Error in opr: " + opcode name + " " + what().
#pragma once

#include <stdexcept>
#include <string>

namespace qorvex {

class EQorScriptError : public std::runtime_error {
 public:
  explicit EQorScriptError(const std::string& Message) : std::runtime_error(Message) {}
};

// Message of an integer division or mod by zero, worded as the platform words it.
inline constexpr const char* kDivisionByZeroText = "Division by zero";

// Concatenation beyond ScriptStringLimit() fails with this text.
inline constexpr const char* kStringTooLongText = "String too long";

}  // namespace qorvex
