#include "value_builders.h"

#include <cmath>
#include <sstream>

namespace qorvex::test {

TValueSpec IntSpec(uint8_t Code, int64_t Number) { return {Code, Number, 0, {}}; }
TValueSpec FloatSpec(uint8_t Code, long double Number) { return {Code, 0, Number, {}}; }
TValueSpec StringSpec(const std::string& Text) { return {ScriptType::String, 0, 0, Text}; }
TValueSpec CharSpec(char Character) {
  return {ScriptType::Char, static_cast<uint8_t>(Character), 0, {}};
}
TValueSpec RawSpec(uint8_t Code, uint32_t Bits) { return {Code, Bits, 0, {}}; }

TQorScript_ValueRef MakeValue(const TValueSpec& Spec) {
  TQorScript_ValueRef Value(NewValue(Spec.Code));
  if (IsFloatType(Spec.Code)) {
    SetFloat(*Value, Spec.Float);
  } else if (Spec.Code == ScriptType::String) {
    EnsureStringVar(*Value) = Spec.Text;
  } else if (IsIntegerType(Spec.Code)) {
    SetIntegerBits(*Value, static_cast<uint64_t>(Spec.Integer));
  } else {
    Value->Set(static_cast<uint32_t>(Spec.Integer));
  }
  return Value;
}

std::string DescribeMismatch(const TQorScript_Value& Value, const TValueSpec& Spec) {
  std::ostringstream Out;
  if (Value.TypeCode != Spec.Code) {
    Out << "type code " << int(Value.TypeCode) << ", expected " << int(Spec.Code);
    return Out.str();
  }
  if (IsFloatType(Spec.Code)) {
    TQorScript_ValueRef Expected = MakeValue(Spec);
    const long double Got = FloatOf(Value);
    const long double Want = FloatOf(*Expected);
    const bool Same = (std::isnan(Got) && std::isnan(Want)) ||
                      (Got == Want && std::signbit(Got) == std::signbit(Want));
    if (!Same) Out << "float " << double(Got) << ", expected " << double(Want);
  } else if (Spec.Code == ScriptType::String) {
    if (StringOf(Value) != Spec.Text) {
      Out << "string \"" << StringOf(Value) << "\", expected \"" << Spec.Text << "\"";
    }
  } else if (IsIntegerType(Spec.Code)) {
    if (IntegerOf(Value) != Spec.Integer) {
      Out << "integer " << IntegerOf(Value) << ", expected " << Spec.Integer;
    }
  } else if (Value.Get<uint32_t>() != static_cast<uint32_t>(Spec.Integer)) {
    Out << "bits " << Value.Get<uint32_t>() << ", expected " << Spec.Integer;
  }
  return Out.str();
}

}  // namespace qorvex::test
