// The typed operators behind the opcodes opr and comp.
//
// Values carry their types at run time, so both routines dispatch on the pair of type codes. An
// arithmetic result always keeps the left operand's type; the right one only gives a number.
// Integer kinds wrap silently; floating work is done in 80-bit extended and rounded to the left
// format; a floating right operand meets an integer left one through RoundToInt64. Pairs without
// a rule do nothing (arithmetic) or answer false (comparison). The only failures are an integer
// division or mod by zero and integer -2147483648 divided by a signed 8-, 16- or 32-bit -1; they
// raise EQorScriptError and leave Left unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/value.h"

namespace qorvex {

namespace ScriptOperator {
inline constexpr uint8_t Negate = 1;
inline constexpr uint8_t Add = 2;
inline constexpr uint8_t Subtract = 3;
inline constexpr uint8_t Multiply = 4;
inline constexpr uint8_t Divide = 5;
inline constexpr uint8_t And = 6;
inline constexpr uint8_t Or = 7;
inline constexpr uint8_t Xor = 8;
inline constexpr uint8_t Mod = 9;
}  // namespace ScriptOperator

namespace ScriptRelation {
inline constexpr uint8_t Equal = 1;
inline constexpr uint8_t Less = 2;
inline constexpr uint8_t Greater = 3;
inline constexpr uint8_t GreaterOrEqual = 4;
inline constexpr uint8_t LessOrEqual = 5;
inline constexpr uint8_t NotEqual = 6;
}  // namespace ScriptRelation

// Left := Left <Operator> Right in Left's type. Right nil means Left. Other operator numbers do
// nothing.
void ExecuteOperator(TQorScript_Value& Left, const TQorScript_Value* Right, uint8_t Operator);
// The longest string that "+" may build (kMaxScriptStringLength unless set); longer results
// fail with "String too long", because a script that doubles a string in a loop would otherwise
// exhaust memory within a few dozen steps. Process-wide; tools and fuzzing set it lower.
size_t ScriptStringLimit();
void SetScriptStringLimit(size_t Limit);
// Raises "String too long" when a string of Length bytes would pass the limit.
void RequireScriptStringLength(uint64_t Length);

// Left <Relation> Right; other relation numbers and incomparable pairs give false.
bool CompareValues(const TQorScript_Value& Left, const TQorScript_Value* Right, uint8_t Relation);

// Inline forms of the two routines for the pair that counting loops run on every step: two
// plain 32-bit integers (no TypeRef). They answer as the routines would and return true, or
// return false without touching anything for every other pair or operator.
inline bool PlainIntegers(const TQorScript_Value& Left, const TQorScript_Value& Right) {
  return Left.TypeRef == nullptr && Right.TypeRef == nullptr &&
         Left.TypeCode == ScriptType::Integer && Right.TypeCode == ScriptType::Integer;
}
// + and - wrap like every integer operation.
inline bool TryIntegerOperator(TQorScript_Value& Left, const TQorScript_Value& Right,
                               uint8_t Operator) {
  if (!PlainIntegers(Left, Right)) return false;
  const uint32_t LeftBits = Left.Get<uint32_t>();
  const uint32_t RightBits = Right.Get<uint32_t>();
  switch (Operator) {
    case ScriptOperator::Add: Left.Set(LeftBits + RightBits); return true;
    case ScriptOperator::Subtract: Left.Set(LeftBits - RightBits); return true;
    default: return false;
  }
}
// Left <Relation> Right; other relation numbers give false.
template <class T>
[[gnu::always_inline]] inline bool Relate(const T& Left, const T& Right, uint8_t Relation) {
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
// Each relation's answers between two integers, a bit for each order of theirs (less, equal,
// greater: bit 0, 1, 2), in a nibble at 4 * Relation.
inline constexpr uint64_t kRelationAnswers =
    (uint64_t{0b010} << (4 * ScriptRelation::Equal)) |
    (uint64_t{0b001} << (4 * ScriptRelation::Less)) |
    (uint64_t{0b100} << (4 * ScriptRelation::Greater)) |
    (uint64_t{0b110} << (4 * ScriptRelation::GreaterOrEqual)) |
    (uint64_t{0b011} << (4 * ScriptRelation::LessOrEqual)) |
    (uint64_t{0b101} << (4 * ScriptRelation::NotEqual));
// Relation's answers; none for a number that is no relation.
constexpr uint8_t RelationAnswers(uint8_t Relation) {
  return Relation < 16 ? static_cast<uint8_t>((kRelationAnswers >> (4 * Relation)) & 0b111) : 0;
}
// The order of integers Left and Right: 0 less, 1 equal, 2 greater.
[[gnu::always_inline]] inline unsigned OrderOf(int64_t Left, int64_t Right) {
  return static_cast<unsigned>(Left >= Right) + static_cast<unsigned>(Left > Right);
}
// Whether the order of integers Left and Right is one of Answers (RelationAnswers).
[[gnu::always_inline]] inline bool AnswerIntegers(int64_t Left, int64_t Right, uint8_t Answers) {
  return ((Answers >> OrderOf(Left, Right)) & 1) != 0;
}
// Integers of any kind, as CompareValues compares them. A relation known when compiled is one
// compare; else without branches.
[[gnu::always_inline]] inline bool RelateIntegers(int64_t Left, int64_t Right,
                                                uint8_t Relation) {
  if (__builtin_constant_p(Relation)) return Relate(Left, Right, Relation);
  return Relation < 16 && ((kRelationAnswers >> (4 * Relation + OrderOf(Left, Right))) & 1) != 0;
}
inline bool TryCompareIntegers(const TQorScript_Value& Left, const TQorScript_Value& Right,
                               uint8_t Relation, bool& Answer) {
  if (!PlainIntegers(Left, Right)) return false;
  Answer = RelateIntegers(Left.Get<int32_t>(), Right.Get<int32_t>(), Relation);
  return true;
}

}  // namespace qorvex
