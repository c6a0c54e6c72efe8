/*
 * Turns short descriptions into script value records and checks records against such descriptions.
 * The type code decides which field of a description counts, and building and checking choose it
 * by the same order of branches. The check builds a record of its own for floats, so both sides
 * have been rounded to the same format before they are compared.
 */
#include "value_builders.h"

#include <cmath>
#include <sstream>

namespace qorvex::test {

TValueDesc IntSpec(uint8_t Code, int64_t Number) { return {Code, Number, 0, {}}; }
TValueDesc FloatSpec(uint8_t Code, long double Number) { return {Code, 0, Number, {}}; }
TValueDesc StringSpec(const std::string& Text) { return {ScriptType::String, 0, 0, Text}; }
TValueDesc CharSpec(char Character) {
  // Going through uint8_t avoids sign extension: a character with byte 0xE4 is stored as 228, not
  // as -28.
  return {ScriptType::Char, static_cast<uint8_t>(Character), 0, {}};
}
TValueDesc RawSpec(uint8_t Code, uint32_t Bits) { return {Code, Bits, 0, {}}; }

TQorScript_ValueRef MakeValue(const TValueDesc& Desc) {
  TQorScript_ValueRef Value(NewValue(Desc.Code));
  if (IsFloatType(Desc.Code)) {
    SetFloat(*Value, Desc.Float);
  } else if (Desc.Code == ScriptType::String) {
    EnsureStringVar(*Value) = Desc.Text;
  } else if (IsIntegerType(Desc.Code)) {
    SetIntegerBits(*Value, static_cast<uint64_t>(Desc.Integer));
  } else {
    Value->Set(static_cast<uint32_t>(Desc.Integer));
  }
  return Value;
}

std::string DescribeMismatch(const TQorScript_Value& Value, const TValueDesc& Desc) {
  std::ostringstream Out;
  // Content is compared only when the codes agree, since a payload means nothing under another
  // code.
  if (Value.TypeCode != Desc.Code) {
    Out << "type code " << int(Value.TypeCode) << ", expected " << int(Desc.Code);
    return Out.str();
  }
  if (IsFloatType(Desc.Code)) {
    TQorScript_ValueRef Expected = MakeValue(Desc);
    const long double Got = FloatOf(Value);
    const long double Want = FloatOf(*Expected);
    // Plain equality would take -0.0 for 0.0 and would never match two NaNs, hence the tests of
    // sign and NaN.
    const bool Same = (std::isnan(Got) && std::isnan(Want)) ||
                      (Got == Want && std::signbit(Got) == std::signbit(Want));
    if (!Same) Out << "float " << double(Got) << ", expected " << double(Want);
  } else if (Desc.Code == ScriptType::String) {
    if (StringOf(Value) != Desc.Text) {
      Out << "string \"" << StringOf(Value) << "\", expected \"" << Desc.Text << "\"";
    }
  } else if (IsIntegerType(Desc.Code)) {
    if (IntegerOf(Value) != Desc.Integer) {
      Out << "integer " << IntegerOf(Value) << ", expected " << Desc.Integer;
    }
  } else if (Value.Get<uint32_t>() != static_cast<uint32_t>(Desc.Integer)) {
    Out << "bits " << Value.Get<uint32_t>() << ", expected " << Desc.Integer;
  }
  return Out.str();
}

}  // namespace qorvex::test
