#include "script/operators.h"

#include <limits>
#include <string>

#include "core/delphi_math.h"
#include "script/script_error.h"

namespace qorvex {

namespace {

size_t StringLimit = kMaxScriptStringLength;

bool IsSignedUpTo32(uint8_t Code) {
  return Code == ScriptType::ShortInt || Code == ScriptType::SmallInt ||
         Code == ScriptType::Integer;
}

// Integer / and mod work on the mathematical values, which all fit in int64. Division by -1 is
// done as a wrapping negation so that int64 -2^63 / -1 gives -2^63 instead of trapping.
void IntegerDivide(TQorScript_Value& Left, uint8_t LeftCode, const TQorScript_Value& Right,
                   uint8_t RightCode, bool WantRemainder) {
  const int64_t Dividend = IntegerOf(Left);
  const int64_t Divisor = IntegerOf(Right);
  const bool LowestBySignedMinusOne = LeftCode == ScriptType::Integer &&
                                      Dividend == std::numeric_limits<int32_t>::min() &&
                                      IsSignedUpTo32(RightCode) && Divisor == -1;
  if (Divisor == 0 || LowestBySignedMinusOne) throw EQorScriptError(kDivisionByZeroText);
  uint64_t Result;
  if (Divisor == -1) {
    Result = WantRemainder ? 0 : 0 - static_cast<uint64_t>(Dividend);
  } else {
    Result = static_cast<uint64_t>(WantRemainder ? Dividend % Divisor : Dividend / Divisor);
  }
  SetIntegerBits(Left, Result);
}

void IntegerLeft(TQorScript_Value& Left, uint8_t LeftCode, const TQorScript_Value& Right,
                 uint8_t Operator) {
  const uint8_t RightCode = EffectiveTypeCode(Right);
  const uint64_t LeftBits = static_cast<uint64_t>(IntegerOf(Left));
  if (IsIntegerType(RightCode)) {
    const uint64_t RightBits = static_cast<uint64_t>(IntegerOf(Right));
    switch (Operator) {
      case ScriptOperator::Add: SetIntegerBits(Left, LeftBits + RightBits); break;
      case ScriptOperator::Subtract: SetIntegerBits(Left, LeftBits - RightBits); break;
      case ScriptOperator::Multiply: SetIntegerBits(Left, LeftBits * RightBits); break;
      case ScriptOperator::Divide: IntegerDivide(Left, LeftCode, Right, RightCode, false); break;
      case ScriptOperator::Mod: IntegerDivide(Left, LeftCode, Right, RightCode, true); break;
      case ScriptOperator::And: SetIntegerBits(Left, LeftBits & RightBits); break;
      case ScriptOperator::Or: SetIntegerBits(Left, LeftBits | RightBits); break;
      case ScriptOperator::Xor: SetIntegerBits(Left, LeftBits ^ RightBits); break;
      default: break;
    }
  } else if (IsFloatType(RightCode)) {
    const long double LeftNumber = static_cast<long double>(IntegerOf(Left));
    const long double RightNumber = FloatOf(Right);
    const auto Rounded = [](long double Number) {
      return static_cast<uint64_t>(RoundToInt64(Number));
    };
    switch (Operator) {
      case ScriptOperator::Add: SetIntegerBits(Left, LeftBits + Rounded(RightNumber)); break;
      case ScriptOperator::Subtract: SetIntegerBits(Left, LeftBits - Rounded(RightNumber)); break;
      case ScriptOperator::Multiply:
        SetIntegerBits(Left, Rounded(LeftNumber * RightNumber));
        break;
      case ScriptOperator::Divide:
        // A zero divisor gives an infinity or NaN, which rounds to -2^63.
        SetIntegerBits(Left, Rounded(LeftNumber / RightNumber));
        break;
      default: break;
    }
  }
}

void FloatLeft(TQorScript_Value& Left, const TQorScript_Value& Right, uint8_t Operator) {
  if (!IsNumericType(EffectiveTypeCode(Right))) return;
  const long double LeftNumber = FloatOf(Left);
  const long double RightNumber = FloatOf(Right);
  switch (Operator) {
    case ScriptOperator::Add: SetFloat(Left, LeftNumber + RightNumber); break;
    case ScriptOperator::Subtract: SetFloat(Left, LeftNumber - RightNumber); break;
    case ScriptOperator::Multiply: SetFloat(Left, LeftNumber * RightNumber); break;
    case ScriptOperator::Divide: SetFloat(Left, LeftNumber / RightNumber); break;
    default: break;
  }
}

void Negate(TQorScript_Value& Value, uint8_t Code) {
  if (IsIntegerType(Code)) {
    SetIntegerBits(Value, 0 - static_cast<uint64_t>(IntegerOf(Value)));
  } else if (Code == ScriptType::Single) {
    Value.Set(-Value.Get<float>());  // flips the sign bit only, so 0.0 becomes -0.0
  } else if (Code == ScriptType::Double) {
    Value.Set(-Value.Get<double>());
  } else if (Code == ScriptType::Extended) {
    Value.Set(-Value.Get<long double>());
  }
}

template <class T>
bool Relate(const T& Left, const T& Right, uint8_t Relation) {
  switch (Relation) {
    case ScriptRelation::Equal: return Left == Right;
    case ScriptRelation::Less: return Left < Right;
    case ScriptRelation::Greater: return Left > Right;
    case ScriptRelation::GreaterOrEqual: return Left >= Right;
    case ScriptRelation::LessOrEqual: return Left <= Right;
    case ScriptRelation::NotEqual: return Left != Right;
    default: return false;
  }
}

bool IsTextType(uint8_t Code) { return Code == ScriptType::String || Code == ScriptType::Char; }

// A char compares against a string as a one-character string.
std::string TextOf(const TQorScript_Value& Value, uint8_t Code) {
  if (Code == ScriptType::Char) return std::string(1, static_cast<char>(Value.Get<uint8_t>()));
  return StringOf(Value);
}

}  // namespace

void ExecuteOperator(TQorScript_Value& Left, const TQorScript_Value* Right, uint8_t Operator) {
  const TQorScript_Value& Other = Right != nullptr ? *Right : Left;
  const uint8_t LeftCode = EffectiveTypeCode(Left);
  if (Operator == ScriptOperator::Negate) {
    Negate(Left, LeftCode);
  } else if (IsIntegerType(LeftCode)) {
    IntegerLeft(Left, LeftCode, Other, Operator);
  } else if (IsFloatType(LeftCode)) {
    FloatLeft(Left, Other, Operator);
  } else if (LeftCode == ScriptType::String && Operator == ScriptOperator::Add) {
    const uint8_t RightCode = EffectiveTypeCode(Other);
    if (!IsTextType(RightCode)) return;
    const std::string Tail = TextOf(Other, RightCode);
    std::string& Text = EnsureStringVar(Left);
    if (Text.size() + Tail.size() > StringLimit) {
      throw EQorScriptError(kStringTooLongText);
    }
    Text += Tail;
  }
}

size_t ScriptStringLimit() { return StringLimit; }
void SetScriptStringLimit(size_t Limit) { StringLimit = Limit; }

bool CompareValues(const TQorScript_Value& Left, const TQorScript_Value* Right, uint8_t Relation) {
  const TQorScript_Value& Other = Right != nullptr ? *Right : Left;
  const uint8_t LeftCode = EffectiveTypeCode(Left);
  const uint8_t RightCode = EffectiveTypeCode(Other);
  if (IsNumericType(LeftCode) && IsNumericType(RightCode)) {
    if (IsIntegerType(LeftCode) && IsIntegerType(RightCode)) {
      return Relate(IntegerOf(Left), IntegerOf(Other), Relation);
    }
    return Relate(FloatOf(Left), FloatOf(Other), Relation);
  }
  if (LeftCode == ScriptType::Char && RightCode == ScriptType::Char) {
    return Relate(Left.Get<uint8_t>(), Other.Get<uint8_t>(), Relation);
  }
  if (IsTextType(LeftCode) && IsTextType(RightCode)) {
    // std::string compares bytes as unsigned char: ordinal and case-sensitive.
    return Relate(TextOf(Left, LeftCode).compare(TextOf(Other, RightCode)), 0, Relation);
  }
  if (IsAddressType(LeftCode) && IsAddressType(RightCode) &&
      (Relation == ScriptRelation::Equal || Relation == ScriptRelation::NotEqual)) {
    return Relate(Left.Get<uint32_t>(), Other.Get<uint32_t>(), Relation);
  }
  return false;
}

}  // namespace qorvex
