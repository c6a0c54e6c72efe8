/*
 * Trims by searching from each end for the first byte to keep.
 */
#include "core/text_trim.h"

#include <algorithm>

namespace qorvex {
namespace {

// Where char is signed, 0xA0 would be negative without the cast and be trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string TrimLeft(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsTrimmed);
  return std::string(first, text.end());
}

std::string TrimRight(std::string_view text) {
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsTrimmed);
  // base() is the position just after the last kept byte, or the beginning when none is kept.
  return std::string(text.begin(), last.base());
}

}  // namespace qorvex
