// Builders of script values for tests: a value is described by its type code and one of an
// integer, a float or a text, so case tables stay one line per case.
#pragma once

#include <cstdint>
#include <string>

#include "script/value.h"

namespace qorvex::test {

struct TValueDesc {
  uint8_t Code = 0;
  int64_t Integer = 0;
  long double Float = 0;
  std::string Text;
};

TValueDesc IntSpec(uint8_t Code, int64_t Number);
TValueDesc FloatSpec(uint8_t Code, long double Number);
TValueDesc StringSpec(const std::string& Text);
TValueDesc CharSpec(char Character);
// A value of a code without numbers or text (address, other kinds); Bits fills the payload.
TValueDesc RawSpec(uint8_t Code, uint32_t Bits = 0);

TQorScript_ValueRef MakeValue(const TValueDesc& Desc);
// Empty when Value matches Desc (type code and content; floats bit-exact after rounding Desc to
// the value's format, NaN matching NaN), else a description of the difference.
std::string DescribeMismatch(const TQorScript_Value& Value, const TValueDesc& Desc);

}  // namespace qorvex::test
