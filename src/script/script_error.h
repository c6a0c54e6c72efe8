// EQorScriptError: a failure raised while a script instruction or host routine runs. The virtual
// machine catches it and reports "Error in opr: " + opcode name + " " + what().
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace qorvex {

class EQorScriptError : public std::runtime_error {
 public:
  explicit EQorScriptError(const std::string& Message) : std::runtime_error(Message) {}
};

// Message of an integer division or mod by zero, worded as the platform words it.
inline constexpr const char* kDivisionByZeroText = "Division by zero";

// The default longest script string (ScriptStringLimit() in operators.h may lower it), and the
// failure text of an operation that would build a longer one.
inline constexpr size_t kMaxScriptStringLength = size_t{64} << 20;
inline constexpr const char* kStringTooLongText = "String too long";

}  // namespace qorvex
