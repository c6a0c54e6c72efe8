/*
 * Applies one arithmetic or comparison operator to two script values, choosing the routine by the
 * type code that EffectiveTypeCode reports for each side. ExecuteOperator hands the work on by the
 * left side's kind to Negate, IntegerLeft or FloatLeft and joins strings itself; CompareValues
 * changes neither operand and tries number, char, text and address pairs in turn. The arithmetic
 * helpers read both operands before they store into Left, because a null Right makes both the same
 * value. StringLimit is the one state that outlives a call: concatenation and
 * RequireScriptStringLength test against it.
 */
#include "script/operators.h"

#include <limits>
#include <string>
#include <string_view>

#include "core/integer_rounding.h"
#include "script/script_error.h"

namespace qorvex {

namespace {

size_t StringLimit = kMaxScriptStringLength;

// Picks the divisor types for which Integer -2147483648 / -1 is an error. With an Int64 divisor of
// -1 the same division goes through instead: the negation gives 2147483648, which wraps back to
// -2147483648 when stored as Integer.
bool IsSignedUpTo32(uint8_t Code) {
  return Code == ScriptType::ShortInt || Code == ScriptType::SmallInt ||
         Code == ScriptType::Integer;
}

// Integer / and mod work on the mathematical values, which all fit in int64. Division by -1 is
// done as a wrapping negation so that int64 -2^63 / -1 gives -2^63 instead of trapping.
void IntegerDivide(TQorScript_Value& Left, uint8_t LeftCode, const TQorScript_Value& Right,
                   uint8_t RightCode, bool WantRemainder) {
  const int64_t Dividend = IntegerOf(Left, LeftCode);
  const int64_t Divisor = IntegerOf(Right, RightCode);
  const bool LowestBySignedMinusOne = LeftCode == ScriptType::Integer &&
                                      Dividend == std::numeric_limits<int32_t>::min() &&
                                      IsSignedUpTo32(RightCode) && Divisor == -1;
  if (Divisor == 0 || LowestBySignedMinusOne) throw EQorScriptError(kDivisionByZeroText);
  uint64_t Result;
  if (Divisor == -1) {
    Result = WantRemainder ? 0 : 0 - static_cast<uint64_t>(Dividend);
  } else {
    // Division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 gives -3
    // and -7 mod 2 gives -1. Divisor is neither 0 nor -1 here, so neither operation can trap.
    Result = static_cast<uint64_t>(WantRemainder ? Dividend % Divisor : Dividend / Divisor);
  }
  SetIntegerBits(Left, LeftCode, Result);
}

// Both sides are widened to 64 bits and combined as unsigned, where overflow is defined, and
// SetIntegerBits then cuts the result to Left's type: a Byte 250 plus 10 is 260 and is stored as
// 4.
void IntegerLeft(TQorScript_Value& Left, uint8_t LeftCode, const TQorScript_Value& Right,
                 uint8_t Operator) {
  const uint8_t RightCode = EffectiveTypeCode(Right);
  const uint64_t LeftBits = static_cast<uint64_t>(IntegerOf(Left, LeftCode));
  if (IsIntegerType(RightCode)) {
    const uint64_t RightBits = static_cast<uint64_t>(IntegerOf(Right, RightCode));
    switch (Operator) {
      case ScriptOperator::Add: SetIntegerBits(Left, LeftCode, LeftBits + RightBits); break;
      case ScriptOperator::Subtract: SetIntegerBits(Left, LeftCode, LeftBits - RightBits); break;
      case ScriptOperator::Multiply: SetIntegerBits(Left, LeftCode, LeftBits * RightBits); break;
      case ScriptOperator::Divide: IntegerDivide(Left, LeftCode, Right, RightCode, false); break;
      case ScriptOperator::Mod: IntegerDivide(Left, LeftCode, Right, RightCode, true); break;
      case ScriptOperator::And: SetIntegerBits(Left, LeftCode, LeftBits & RightBits); break;
      case ScriptOperator::Or: SetIntegerBits(Left, LeftCode, LeftBits | RightBits); break;
      case ScriptOperator::Xor: SetIntegerBits(Left, LeftCode, LeftBits ^ RightBits); break;
      default: break;
    }
  } else if (IsFloatType(RightCode)) {
    const long double LeftNumber = static_cast<long double>(IntegerOf(Left, LeftCode));
    const long double RightNumber = FloatOf(Right);
    const auto Rounded = [](long double Number) {
      return static_cast<uint64_t>(RoundToInt64(Number));
    };
    switch (Operator) {
      case ScriptOperator::Add:
        // Rounds the addend alone and then adds as integers, so the sum wraps like an integer one:
        // 10 + 2.75 becomes 10 + 3 = 13.
        SetIntegerBits(Left, LeftCode, LeftBits + Rounded(RightNumber));
        break;
      case ScriptOperator::Subtract:
        SetIntegerBits(Left, LeftCode, LeftBits - Rounded(RightNumber));
        break;
      case ScriptOperator::Multiply:
        // Here the product is rounded, not the factor: 10 * 0.26 is 2.6 and gives 3, while
        // rounding 0.26 first would give 0.
        SetIntegerBits(Left, LeftCode, Rounded(LeftNumber * RightNumber));
        break;
      case ScriptOperator::Divide:
        // A zero divisor gives an infinity or NaN, which rounds to -2^63.
        SetIntegerBits(Left, LeftCode, Rounded(LeftNumber / RightNumber));
        break;
      // Mod, And, Or and Xor have no rule for a floating right operand and leave Left as it was.
      default: break;
    }
  }
}

// A right operand of any numeric kind is widened by FloatOf; other kinds leave Left unchanged.
// Dividing by zero raises nothing here, unlike the integer case: it stores an infinity or NaN.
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
    // Subtracting from 0 in unsigned arithmetic avoids signed overflow. Integer -2147483648 stays
    // what it is, and a Byte 1 becomes 255.
    SetIntegerBits(Value, Code, 0 - static_cast<uint64_t>(IntegerOf(Value, Code)));
  } else if (Code == ScriptType::Single) {
    Value.Set(-Value.Get<float>());  // flips the sign bit only, so 0.0 becomes -0.0
  } else if (Code == ScriptType::Double) {
    Value.Set(-Value.Get<double>());
  } else if (Code == ScriptType::Extended) {
    Value.Set(-Value.Get<long double>());
  }
}

bool IsTextType(uint8_t Code) { return Code == ScriptType::String || Code == ScriptType::Char; }

// A char compares against a string as a one-character string, viewed in Buffer; the view of a
// string value is valid until that value changes.
std::string_view TextOf(const TQorScript_Value& Value, uint8_t Code, char& Buffer) {
  if (Code == ScriptType::Char) {
    Buffer = static_cast<char>(Value.Get<uint8_t>());
    return {&Buffer, 1};
  }
  return StringOf(Value);
}

}  // namespace

// Negate is tested first because it works on Left alone and ignores Right. For the other operators
// a null Right means Left op Left, so Add doubles a number or a string.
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
    // Tail may point into this buffer, so it has to live until the append below.
    char Buffer;
    // When Other is Left, the view stays valid below: a private copy made for Left leaves the
    // shared original with its other holders, and appending a string to itself is safe.
    const std::string_view Tail = TextOf(Other, RightCode, Buffer);
    const size_t Size = StringOf(Left).size() + Tail.size();
    std::string& Text = EnsureStringVar(Left, Size <= StringLimit ? Size : 0);
    // The limit is inclusive, and the throw comes before any byte of Tail is appended.
    if (Size > StringLimit) throw EQorScriptError(kStringTooLongText);
    Text.append(Tail);
  }
}

size_t ScriptStringLimit() { return StringLimit; }
void SetScriptStringLimit(size_t Limit) { StringLimit = Limit; }
void RequireScriptStringLength(uint64_t Length) {
  if (Length > StringLimit) throw EQorScriptError(kStringTooLongText);
}

bool CompareValues(const TQorScript_Value& Left, const TQorScript_Value* Right, uint8_t Relation) {
  const TQorScript_Value& Other = Right != nullptr ? *Right : Left;
  const uint8_t LeftCode = EffectiveTypeCode(Left);
  const uint8_t RightCode = EffectiveTypeCode(Other);
  if (IsNumericType(LeftCode) && IsNumericType(RightCode)) {
    // Integers compare by mathematical value in 64 bits, so Cardinal 4294967295 and Integer -1
    // differ although their 32 bits are equal.
    if (IsIntegerType(LeftCode) && IsIntegerType(RightCode)) {
      return RelateIntegers(IntegerOf(Left, LeftCode), IntegerOf(Other, RightCode), Relation);
    }
    // One floating side is enough to compare both as long double. If either is NaN, NotEqual is
    // true and the other relations are false.
    return Relate(FloatOf(Left), FloatOf(Other), Relation);
  }
  if (LeftCode == ScriptType::Char && RightCode == ScriptType::Char) {
    return Relate(Left.Get<uint8_t>(), Other.Get<uint8_t>(), Relation);
  }
  if (IsTextType(LeftCode) && IsTextType(RightCode)) {
    // std::string compares bytes as unsigned char: ordinal and case-sensitive.
    char LeftBuffer;
    char RightBuffer;
    // The sign of compare() is related to 0: "abc" against "abd" is negative, so Less and
    // LessOrEqual hold.
    return Relate(TextOf(Left, LeftCode, LeftBuffer).compare(TextOf(Other, RightCode, RightBuffer)),
                  0, Relation);
  }
  if (IsAddressType(LeftCode) && IsAddressType(RightCode) &&
      (Relation == ScriptRelation::Equal || Relation == ScriptRelation::NotEqual)) {
    return Relate(Left.Get<uint32_t>(), Other.Get<uint32_t>(), Relation);
  }
  // Incomparable pairs end here, so a string against a number is false for NotEqual as well as for
  // Equal. So are addresses under an ordering relation.
  return false;
}

}  // namespace qorvex
