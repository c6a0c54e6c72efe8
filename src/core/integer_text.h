#pragma once
// Integers written as text, with the system's StrToInt syntax: leading blanks (code 32 only),
// an optional "-" or "+", then decimal digits, or hexadecimal digits after "$", "x", "X", "0x"
// or "0X"; nothing may follow. Decimal values must fit a signed 32-bit integer; hexadecimal
// ones may use all 32 bits (so "$FFFFFFFF" is -1). Anything else fails.
#include <cstdint>
#include <optional>
#include <string_view>

namespace qorvex {

std::optional<int32_t> TryStrToInt(std::string_view text);
// The value of one hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);
int32_t StrToIntDef(std::string_view text, int32_t defaultValue);

}  // namespace qorvex
