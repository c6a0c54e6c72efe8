// Builders of script values for tests: a value is described by its type code and one of an
// integer, a float or a text, so case tables stay one line per case.
#pragma once

#include <cstdint>
#include <string>

#include "script/value.h"

namespace qorvex::test {

struct TValueSpec {
  uint8_t Code = 0;
  int64_t Integer = 0;
  long double Float = 0;
  std::string Text;
};

TValueSpec IntSpec(uint8_t Code, int64_t Number);
TValueSpec FloatSpec(uint8_t Code, long double Number);
TValueSpec StringSpec(const std::string& Text);
TValueSpec CharSpec(char Character);
// A value of a code without numbers or text (address, other kinds); Bits fills the payload.
TValueSpec RawSpec(uint8_t Code, uint32_t Bits = 0);

TQorScript_ValueRef MakeValue(const TValueSpec& Spec);
// Empty when Value matches Spec (type code and content; floats bit-exact after rounding Spec to
// the value's format, NaN matching NaN), else a description of the difference.
std::string DescribeMismatch(const TQorScript_Value& Value, const TValueSpec& Spec);

}  // namespace qorvex::test
