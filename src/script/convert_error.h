// The failure of a System-unit conversion or encoding routine. The message is the exact text a
// script sees (Windows-1252 bytes); the virtual machine reports it as a run-time error.
#pragma once

#include <stdexcept>
#include <string>

namespace qorvex::system_unit {

class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// "'" + text + "'" followed by suffix: the shape of every "not a valid ..." message.
[[noreturn]] void RaiseInvalidText(const std::string& text, const char* suffix);

}  // namespace qorvex::system_unit
