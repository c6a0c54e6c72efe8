/*
 * Reads blanks, sign, base prefix and digits in that order, gathering the magnitude in 64 bits and
 * applying the sign last.
 */
#include "core/integer_text.h"

namespace qorvex {
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int32_t> TryStrToInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  bool hexadecimal = false;
  if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    hexadecimal = true;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hexadecimal = true;
    text.remove_prefix(2);
  }
  // Rejects text that ends before its first digit, such as "", "-" or "$".
  if (text.empty()) return std::nullopt;

  const uint64_t base = hexadecimal ? 16 : 10;
  // Hexadecimal may fill 32 bits; decimal stops at 2^31 (allowed only with "-").
  const uint64_t limit = hexadecimal ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (char c : text) {
    const int digit = hexadecimal ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + static_cast<uint64_t>(digit);
    // Checking after each digit keeps value within 32 bits before the next multiplication, so even
    // very long text cannot overflow it.
    if (value > limit) return std::nullopt;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  // Negating unsigned is defined even for 2^31: "-2147483648" gives 0x80000000, the lowest
  // int32_t, and "-$FFFFFFFF" gives 1.
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

// The default replaces failed parses only; a valid "0" stays 0.
int32_t StrToIntDef(std::string_view text, int32_t defaultValue) {
  return TryStrToInt(text).value_or(defaultValue);
}

}  // namespace qorvex
