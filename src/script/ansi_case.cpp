/*
 * Lowers single bytes by fixed offsets instead of the C library, so the result does not depend on
 * the process locale.
 */
#include "script/ansi_case.h"

namespace qorvex {

char AnsiLowerChar(char c) {
  const auto code = static_cast<unsigned char>(c);
  if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7))
    return static_cast<char>(code + 0x20);
  switch (code) {
    case 0x8A: case 0x8C: case 0x8E: return static_cast<char>(code + 0x10);
    // 0xFF lies 0x60 above 0x9F, beyond both offsets.
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
  }
}

std::string AnsiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AnsiLowerChar(c);
  return lower;
}

}  // namespace qorvex
