#pragma once
// Bytes written as hex text in fixtures: pairs of hex digits of either case, with blanks and
// line breaks between pairs for reading. Reading stops at anything else.
#include <string>
#include <string_view>

#include "core/integer_text.h"

namespace qorvex::test {

inline std::string HexBytes(std::string_view Hex) {
  std::string Bytes;
  for (std::size_t At = 0; At < Hex.size();) {
    if (Hex[At] == ' ' || Hex[At] == '\n') {
      ++At;
      continue;
    }
    const int High = HexDigitValue(Hex[At]);
    const int Low = At + 1 < Hex.size() ? HexDigitValue(Hex[At + 1]) : -1;
    if (High < 0 || Low < 0) break;
    Bytes += static_cast<char>(High * 16 + Low);
    At += 2;
  }
  return Bytes;
}

}  // namespace qorvex::test
