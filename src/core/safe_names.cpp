/*
 * Tests a single name byte by byte, and a relative path by cutting it at the separators and
 * testing the pieces in turn until one fails.
 */
#include "core/safe_names.h"

#include <algorithm>

namespace qorvex {

bool IsBareFileName(std::string_view Name) {
  if (Name.empty() || Name.size() > kMaxBareFileNameBytes || Name == "." || Name == "..") {
    return false;
  }
  return std::none_of(Name.begin(), Name.end(), [](char Byte) {
    // Where char is signed, bytes from 128 up would be negative without the cast and count as
    // below 32.
    return Byte == '\\' || Byte == '/' || Byte == ':' || static_cast<unsigned char>(Byte) < 32;
  });
}

bool IsConfinedRelativeName(std::string_view Name) {
  for (;;) {
    const std::size_t End = Name.find_first_of("\\/");
    // With no separator left, End is npos and substr takes the whole rest. "a/" leaves an empty
    // last piece, which is refused.
    if (!IsBareFileName(Name.substr(0, End))) return false;
    if (End == std::string_view::npos) return true;
    Name.remove_prefix(End + 1);
  }
}

}  // namespace qorvex
