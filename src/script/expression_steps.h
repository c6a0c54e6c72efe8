// The plain path of the expression steps (run_steps.h): a run of instructions that reads
// variables and constants, applies operators and comparisons to them and ends in a store, a
// conditional jump or the pushed results, evaluated on numbers held in registers instead of
// pushed, copied and popped stack slots.
//
// When the program's steps are built, each operator of the run learns where its operands are
// (a variable's slot, a constant, the result of an earlier operator), so the run is evaluated
// by its operators alone, one after the other; each read checks the slot it names, each
// operator the kinds of its operands. The integer kinds (byte to integer) and single take the
// plain path, by the general path's rules (the result keeps the left operand's kind, integers
// wrap, singles round as extended does). Anything else (an empty slot, a string, a division by
// zero, a slot the run itself pushed, a stack that has to grow) makes the step return -1 before
// it changed anything, and the machine runs the first instruction through the general path,
// which fails or goes on as it always did.
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>

#include "script/instruction.h"
#include "script/operators.h"
#include "script/run_steps.h"
#include "script/stack.h"
#include "script/system_unit_binding.h"
#include "script/value.h"

namespace qorvex::expression {

// A number of the evaluation: the low 32 payload bits of its kind (as a record of it holds them;
// an integer kind reads only its width) and its type code, packed into one word, so that it is
// moved in one register.
struct TNumber {
  uint64_t Packed;

  uint8_t Code() const { return static_cast<uint8_t>(Packed >> 32); }
  uint32_t Bits() const { return static_cast<uint32_t>(Packed); }
};

// The most values an expression step keeps at once (BuildRunSteps stops a run before more).
inline constexpr int kMaxDepth = 16;

// Value of the low bits of Bits as integer kind Code holds them (SetIntegerBits, then IntegerOf).
[[gnu::always_inline]] inline int64_t Wrapped(uint8_t Code, uint64_t Bits) {
  if (Code == ScriptType::Integer) return static_cast<int32_t>(Bits);
  switch (Code) {
    case ScriptType::Byte: return static_cast<uint8_t>(Bits);
    case ScriptType::ShortInt: return static_cast<int8_t>(Bits);
    case ScriptType::Word: return static_cast<uint16_t>(Bits);
    case ScriptType::SmallInt: return static_cast<int16_t>(Bits);
    default: return static_cast<uint32_t>(Bits);
  }
}

// Whether Code is a kind the plain path computes with: byte to integer, or single.
[[gnu::always_inline]] inline bool IsPlainKind(uint8_t Code) {
  return Code >= ScriptType::Byte && Code <= ScriptType::Single;
}

// The number of kind Code with payload bits Bits.
[[gnu::always_inline]] inline TNumber NumberOf(uint8_t Code, uint32_t Bits) {
  return {(uint64_t{Code} << 32) | Bits};
}
// An integer kind's value.
[[gnu::always_inline]] inline int64_t IntegerOf(TNumber Number) {
  return Wrapped(Number.Code(), Number.Bits());
}
[[gnu::always_inline]] inline float SingleOf(TNumber Number) {
  const uint32_t Bits = Number.Bits();
  float Single;
  __builtin_memcpy(&Single, &Bits, sizeof Single);
  return Single;
}
[[gnu::always_inline]] inline TNumber NumberOfSingle(float Single) {
  uint32_t Bits;
  __builtin_memcpy(&Bits, &Single, sizeof Bits);
  return NumberOf(ScriptType::Single, Bits);
}

// Read for a record with a TypeRef (a compiler constant).
bool ReadDeclared(const TQorScript_Value& Value, TNumber& Number);

// The number in Slot; false for an empty slot or another kind of value. The payload and the code
// of an inline scalar are loaded apart, as the steps store them, so each load takes its bytes
// straight from the store before it.
// Quickly: false for a record with a TypeRef too, so the read calls nothing.
template <bool Quickly = false>
[[gnu::always_inline]] inline bool ReadSlot(const TQorScript_Slot& Slot, TNumber& Number) {
  if (Slot.Code != 0) {
    Number = NumberOf(Slot.Code, Slot.Bits);
    return IsPlainKind(Slot.Code);  // not an object's handle
  }
  const TQorScript_Value* Value = Slot.Ref.Get();
  if (Value == nullptr) return false;
  if (Value->TypeRef != nullptr) [[unlikely]] {
    return !Quickly && ReadDeclared(*Value, Number);
  }
  if (!IsPlainKind(Value->TypeCode)) return false;
  Number = NumberOf(Value->TypeCode, Value->Get<uint32_t>());
  return true;
}

// The number in slot Index, a slot at most Highest (one the run did not push); false for an
// empty slot, one outside the list or another kind of value.
template <bool Quickly = false>
[[gnu::always_inline]] inline bool Read(const TQorScript_Stack& Stack, int64_t Index,
                                        int64_t Highest, TNumber& Number) {
  if (Index > Highest || !Stack.Holds(Index)) return false;
  return ReadSlot<Quickly>(Stack.KnownRawSlot(Index), Number);
}

// Whether integers Left and Right are in the relation of the comparison (comp) whose step is
// Comparison, from the answers its building kept.
[[gnu::always_inline]] inline bool Relates(int64_t Left, int64_t Right,
                                           const TQorScript_RunStep& Comparison) {
  return AnswerIntegers(Left, Right, Comparison.Depth);
}

// Whether the run of the expression step At fits the frame of a stack whose top is Top: every
// slot it reads or stores into is inside it (LowestTop), and Depth values fit above the top
// without growing the list (HasRoomFor, whose test of the top the test of LowestTop, -1 at
// least, makes). Its plain path then reads and stores without further checks.
[[gnu::always_inline]] inline bool FitsFrame(const TQorScript_Stack& Stack,
                                             const TQorScript_RunStep* At, int64_t Top,
                                             int Depth) {
  const int32_t Lowest = At->LowestTop;
  if (Lowest < -1) __builtin_unreachable();
  return Top >= Lowest && Stack.HasRoomFor(Depth);
}

// Left := Left Operator Right for the pairs outside two integers (ExecuteOperator's rules);
// false where the general path fails or where the plain path does not compute the pair.
bool OperateSlowly(TNumber& Left, TNumber Right, uint8_t Operator);
// Left Relation Right for the pairs outside two integers (CompareValues's rules).
bool CompareSlowly(TNumber Left, TNumber Right, uint8_t Relation);

// L := L Operator R (2 to 9), or L := -L (1), on the bits of two integers; false, with L
// unchanged, where the general path fails (a division by zero, the lowest integer by -1).
// Known: the operator where the caller knows it at compile time (0: Operator tells it).
template <uint8_t Known = 0>
[[gnu::always_inline]] inline bool OperateIntegers(uint32_t& L, uint32_t R, uint8_t Operator) {
  switch (Known != 0 ? Known : Operator) {
    case ScriptOperator::Negate: L = 0 - L; return true;
    case ScriptOperator::Add: L = L + R; return true;
    case ScriptOperator::Subtract: L = L - R; return true;
    case ScriptOperator::Multiply: L = L * R; return true;
    case ScriptOperator::And: L = L & R; return true;
    case ScriptOperator::Or: L = L | R; return true;
    case ScriptOperator::Xor: L = L ^ R; return true;
    case ScriptOperator::Divide:
    case ScriptOperator::Mod: {
      const int32_t Dividend = static_cast<int32_t>(L);
      const int32_t Divisor = static_cast<int32_t>(R);
      // Zero and the lowest integer by -1 fail on the general path.
      if (Divisor == 0 || (Divisor == -1 && Dividend == std::numeric_limits<int32_t>::min())) {
        return false;
      }
      L = static_cast<uint32_t>((Known != 0 ? Known : Operator) == ScriptOperator::Divide
                                    ? Dividend / Divisor
                                    : Dividend % Divisor);
      return true;
    }
    default: return false;
  }
}

// Left := Left Operator Right (2 to 9), or Left := -Left (1), for two integers, two singles
// whose result is not NaN (a single negated whatever it holds) or two bytes under and, or and
// xor; false, with Left unchanged, for every other pair and where the general path fails (an
// integer division by zero, the lowest integer by -1).
[[gnu::always_inline]] inline bool OperateQuickly(TNumber& Left, TNumber Right, uint8_t Operator) {
  if (Left.Code() != ScriptType::Integer || Right.Code() != ScriptType::Integer) {
    // Booleans: two bytes stay a byte under and, or and xor.
    if (Left.Code() == ScriptType::Byte && Right.Code() == ScriptType::Byte &&
        Operator >= ScriptOperator::And && Operator <= ScriptOperator::Xor) {
      const uint32_t L = Left.Bits() & 0xFF;
      const uint32_t R = Right.Bits() & 0xFF;
      Left = NumberOf(ScriptType::Byte, Operator == ScriptOperator::And  ? L & R
                                        : Operator == ScriptOperator::Or ? L | R
                                                                          : L ^ R);
      return true;
    }
    if (Left.Code() == ScriptType::Single && Right.Code() == ScriptType::Single) {
      // Extended has more than twice a single's precision, so the general path's extended
      // result rounded to single is the correctly rounded single the float operation gives.
      // A NaN is left to it: the x87's rules for NaN payloads differ. A NaN operand gives a NaN
      // result, so testing the result alone covers both.
      const float L = SingleOf(Left);
      const float R = SingleOf(Right);
      float Result;
      switch (Operator) {
        case ScriptOperator::Negate:
          // The sign bit only, as the general path flips it, NaN or not.
          Left = NumberOf(ScriptType::Single, Left.Bits() ^ 0x80000000u);
          return true;
        case ScriptOperator::Add: Result = L + R; break;
        case ScriptOperator::Subtract: Result = L - R; break;
        case ScriptOperator::Multiply: Result = L * R; break;
        case ScriptOperator::Divide: Result = L / R; break;
        default: return false;
      }
      if (Result != Result) return false;
      Left = NumberOfSingle(Result);
      return true;
    }
    return false;
  }
  uint32_t Bits = Left.Bits();
  if (!OperateIntegers(Bits, Right.Bits(), Operator)) return false;
  Left = NumberOf(ScriptType::Integer, Bits);
  return true;
}

// Left := Left Operator Right (2 to 9), or Left := -Left (1); false where the plain path does
// not take it.
[[gnu::always_inline]] inline bool Operate(TNumber& Left, TNumber Right, uint8_t Operator) {
  return OperateQuickly(Left, Right, Operator) || OperateSlowly(Left, Right, Operator);
}

[[gnu::always_inline]] inline bool Compare(TNumber Left, TNumber Right, uint8_t Relation) {
  if (Left.Code() != ScriptType::Single && Right.Code() != ScriptType::Single) {
    return RelateIntegers(IntegerOf(Left), IntegerOf(Right), Relation);
  }
  if (Left.Code() == Right.Code()) return Relate(SingleOf(Left), SingleOf(Right), Relation);
  return CompareSlowly(Left, Right, Relation);
}

// Number := the result of the System routine that the call Step (Micro::Function) makes on it,
// as the routine reads a single argument and stores its single result; false, with Number
// unchanged, where the call's stub no longer calls such a routine (its handle was bound anew).
[[gnu::always_inline]] inline bool CallFunction(const TQorScript_RunStep* Step, TNumber& Number) {
  const uint8_t Function = Step[Step->Operands[1].Value].SystemFunction;
  if (Function == 0) return false;
  // An integer kind is exact in extended, which the routine rounds to single: one rounding.
  const float X = Number.Code() == ScriptType::Single ? SingleOf(Number)
                                                       : static_cast<float>(IntegerOf(Number));
  Number = NumberOfSingle(SystemSingleFunction(Function, X));
  return true;
}

// Whether jumpc counts Number as zero (a single compares like the x87: NaN counts as zero).
[[gnu::always_inline]] inline bool IsZero(TNumber Number) {
  if (Number.Code() == ScriptType::Single) {
    const float Single = SingleOf(Number);
    return !(Single < 0 || Single > 0);
  }
  return IntegerOf(Number) == 0;
}
// Whether the jumpc that ends the expression step At jumps on Number, the value of its run: when
// it is zero, or where the run ends in a test against zero (Same), when that test is false. Only
// a single tells the two apart: a NaN is not equal to zero.
[[gnu::always_inline]] inline bool Jumps(const TQorScript_RunStep* At, TNumber Number) {
  if (Number.Code() == ScriptType::Single && At[At->Length - 2].Role == Micro::Same) [[unlikely]] {
    return SingleOf(Number) == 0;
  }
  return IsZero(Number);
}

// Copies Number into Slot's value as CopyValue copies a value of its kind: the kind's width of
// payload, and its code unless the record has a TypeRef. False, with nothing changed, for an
// empty slot.
// Quickly: false, with nothing changed, for an inline slot and a narrower kind too (whose
// record Store makes), so the store calls nothing.
template <bool Quickly = false>
[[gnu::always_inline]] inline bool Store(TQorScript_Slot& Slot, TNumber Number) {
  const uint32_t Bits = Number.Bits();
  const uint8_t Code = Number.Code();
  if (Slot.Code != 0) {
    if (Code >= ScriptType::Cardinal) {
      Slot.Bits = Bits;
      Slot.Code = Code;
      return true;
    }
    if (Quickly) return false;
  }
  TQorScript_Value* Value = Slot.Record().Get();
  if (Value == nullptr) return false;
  if (Code <= ScriptType::ShortInt) {
    Value->Set(static_cast<uint8_t>(Bits));
  } else if (Code <= ScriptType::SmallInt) {
    Value->Set(static_cast<uint16_t>(Bits));
  } else {
    Value->Set(Bits);
  }
  if (Value->TypeRef == nullptr) Value->TypeCode = Code;
  return true;
}

// Pushes Number into slot Index, which the caller made sure is inside the list and empty, as the
// value a fresh record of its kind would be.
[[gnu::always_inline]] inline void Push(TQorScript_Stack& Stack, int64_t Index, TNumber Number) {
  TQorScript_Slot& Slot = Stack.KnownRawSlot(Index);
  const uint8_t Code = Number.Code();
  if (Code >= ScriptType::Cardinal) {
    Slot.SetInline(Code, Number.Bits());
    return;
  }
  Slot.Ref = TQorScript_ValueRef(NewValue(Code));
  Store(Slot, Number);
}

// Slot's value replaced by a fresh one of Number, as emptying the slot and pushing Number into
// it leaves it, where that releases and makes no record: the slot holds an inline scalar or
// nothing, and Number is of an inline kind. False, with nothing changed, otherwise.
[[gnu::always_inline]] inline bool ReplaceInPlace(TQorScript_Slot& Slot, TNumber Number) {
  if (Slot.Ref || Number.Code() < ScriptType::Cardinal) return false;
  Slot.SetInline(Number.Code(), Number.Bits());
  return true;
}

// Empties slots From to To (the run's temporaries); they are nearly always empty already.
[[gnu::always_inline]] inline void EmptyTemporaries(TQorScript_Stack& Stack, int64_t From,
                                                    int64_t To) {
  for (int64_t Index = From; Index <= To; ++Index) {
    TQorScript_Slot& Slot = Stack.KnownRawSlot(Index);
    if (Slot.Code != 0 || Slot.Ref) Slot.Empty();
  }
}
// EmptyTemporaries, not inlined: the caller then saves nothing for the call it nearly never makes.
void EmptySlots(TQorScript_Stack& Stack, int64_t From, int64_t To);
// EmptySlots, then Next: as the last call of a plain path, which then saves no registers.
[[gnu::cold]] int32_t EmptySlotsThen(TQorScript_Stack& Stack, int64_t From, int64_t To,
                                     int32_t Next);
// The instructions of the case statement's head an ExpressionCase ends in.
inline constexpr int32_t kCaseHeadLength = 4;
// Where the case statement whose table the test Head at HeadIndex heads goes on when its
// variable holds Value and its table leads to Target, a test: the tests there run (the head's
// plain path).
int32_t CaseArm(TQorScript_Stack& Stack, const TQorScript_RunStep* Head, int32_t HeadIndex,
                int32_t Target, int64_t Value);
// Whether any of the Count slots above Top holds something; one test for the usual case (nothing
// above the top may be held, MayHoldAbove).
template <int Count>
[[gnu::always_inline]] inline bool HoldsAbove(const TQorScript_Stack& Stack, int64_t Top) {
  if (!Stack.MayHoldAbove()) [[likely]] return false;
  const TQorScript_Slot* First = &Stack.KnownRawSlot(Top + 1);
  uintptr_t Held = 0;
#pragma GCC unroll 4
  for (int Slot = 0; Slot < Count; ++Slot) {
    Held |= reinterpret_cast<uintptr_t>(First[Slot].Ref.Get()) | First[Slot].Code;
  }
  return Held != 0;
}
// EmptyTemporaries of the Count slots above Top, then Next (at least 0) as EmptySlotsThen hands
// it on.
template <int Count>
[[gnu::always_inline]] inline int32_t EmptyTemporariesThen(TQorScript_Stack& Stack, int64_t Top,
                                                           int32_t Next) {
  if (HoldsAbove<Count>(Stack, Top)) [[unlikely]] {
    Next = EmptySlotsThen(Stack, Top + 1, Top + Count, Next);
    if (Next < 0) __builtin_unreachable();
  }
  return Next;
}
// EmptyTemporaries of the Count slots above Top.
template <int Count>
[[gnu::always_inline]] inline void EmptyTemporaries(TQorScript_Stack& Stack, int64_t Top) {
  EmptyTemporariesThen<Count>(Stack, Top, 0);
}
// EmptyTemporaries of the Depth slots above Top, where the stack has room for them (HasRoomFor,
// which leaves room for four at least), where something above the top may be held: four slots
// are tested at once, without a loop; a deeper run, or one of them held, goes to EmptySlots.
[[gnu::always_inline]] inline void EmptyTemporariesAbove(TQorScript_Stack& Stack, int64_t Top,
                                                         int Depth) {
  if (!Stack.MayHoldAbove()) [[likely]] return;
  constexpr int kTested = 4;
  const TQorScript_Slot* First = &Stack.KnownRawSlot(Top + 1);
  uintptr_t Held = 0;
  for (int Slot = 0; Slot < kTested; ++Slot) {
    Held |= reinterpret_cast<uintptr_t>(First[Slot].Ref.Get()) | First[Slot].Code;
  }
  if (Held != 0 || Depth > kTested) [[unlikely]] EmptySlots(Stack, Top + 1, Top + Depth);
}

// Left := Left Operation Right for an operator or a comparison (the part Operation) of the plain
// path that calls nothing; false where it does not take the pair (a single compared with an
// integer kind).
template <uint8_t Operation>
[[gnu::always_inline]] inline bool ComputeQuickly(TNumber& Left, TNumber Right, uint8_t Mode) {
  if constexpr (Operation == Micro::Compare) {
    if (Left.Code() == ScriptType::Single || Right.Code() == ScriptType::Single) {
      if (Left.Code() != Right.Code()) return false;
      Left = NumberOf(ScriptType::Byte, Relate(SingleOf(Left), SingleOf(Right), Mode));
      return true;
    }
    Left = NumberOf(ScriptType::Byte, RelateIntegers(IntegerOf(Left), IntegerOf(Right), Mode));
    return true;
  } else {
    return OperateQuickly(Left, Right, Mode);
  }
}

// ComputeQuickly, and where it does not take the pair, the plain path's other pairs (a single
// with an integer kind, integer kinds of different widths) out of line; false where the plain
// path does not take the pair.
template <uint8_t Operation>
[[gnu::always_inline]] inline bool Compute(TNumber& Left, TNumber Right, uint8_t Mode) {
  if (ComputeQuickly<Operation>(Left, Right, Mode)) [[likely]] return true;
  if constexpr (Operation == Micro::Compare) {
    Left = NumberOf(ScriptType::Byte, CompareSlowly(Left, Right, Mode) ? 1 : 0);
    return true;
  } else {
    return OperateSlowly(Left, Right, Mode);
  }
}

// An operand of a kind known when the program's steps are built, read (not a temporary) from a
// frame that fits the run (FitsFrame), calling nothing.
template <uint8_t OperandKind>
[[gnu::always_inline]] inline bool LoadKnown(const TQorScript_Stack& Stack,
                                             const TQorScript_Operand& Operand, int64_t Top,
                                             int32_t Base, TNumber& Number) {
  if constexpr (OperandKind == TQorScript_Operand::Constant) {
    Number = NumberOf(Operand.Code, static_cast<uint32_t>(Operand.Value));
    return true;
  } else if constexpr (OperandKind == TQorScript_Operand::Global) {
    return ReadSlot<true>(Stack.KnownRawSlot(Operand.Value), Number);
  } else {
    return ReadSlot<true>(Stack.KnownRawSlot(Top - Base + Operand.Value), Number);
  }
}

// The 32-bit integer (or the byte, Code Byte) in Slot, inline or in a record without a TypeRef;
// false for anything else.
template <uint8_t Code = ScriptType::Integer>
[[gnu::always_inline]] inline bool IntegerIn(const TQorScript_Slot& Slot, uint32_t& Bits) {
  if (Slot.Code != 0) {
    Bits = Slot.Bits;
    return Slot.Code == Code;
  }
  const TQorScript_Value* Value = Slot.Ref.Get();
  if (Value == nullptr || Value->TypeRef != nullptr || Value->TypeCode != Code) return false;
  if constexpr (Code == ScriptType::Byte) {
    Bits = Value->Get<uint8_t>();
  } else {
    Bits = Value->Get<uint32_t>();
  }
  return true;
}

// LoadKnown of an operand that holds a 32-bit integer; false for anything else.
template <uint8_t OperandKind>
[[gnu::always_inline]] inline bool LoadInteger(const TQorScript_Stack& Stack,
                                               const TQorScript_Operand& Operand, int64_t Top,
                                               int32_t Base, uint32_t& Bits) {
  if constexpr (OperandKind == TQorScript_Operand::Constant) {
    Bits = static_cast<uint32_t>(Operand.Value);
    return Operand.Code == ScriptType::Integer;
  } else if constexpr (OperandKind == TQorScript_Operand::Global) {
    return IntegerIn(Stack.KnownRawSlot(Operand.Value), Bits);
  } else {
    return IntegerIn(Stack.KnownRawSlot(Top - Base + Operand.Value), Bits);
  }
}

// Operand's number, for a run whose first instruction has level Base on a stack whose top is Top;
// the operators' results are in Values.
[[gnu::always_inline]] inline bool Load(const TQorScript_Stack& Stack,
                                        const TQorScript_Operand& Operand, int64_t Top,
                                        int32_t Base, const TNumber* Values, TNumber& Number) {
  switch (Operand.Kind) {
    case TQorScript_Operand::Temporary: Number = Values[Operand.Value - Base]; return true;
    case TQorScript_Operand::Constant:
      return LoadKnown<TQorScript_Operand::Constant>(Stack, Operand, Top, Base, Number);
    case TQorScript_Operand::Global: return Read(Stack, Operand.Value, Top, Number);
    default: return Read(Stack, Top - Base + Operand.Value, Top, Number);
  }
}

// Evaluates the Count instructions from At on, on a stack whose top is Top: their operators one
// after the other, each with its operands read where they are, into Values; then Result, the
// run's value. False where the plain path does not take the run.
[[gnu::always_inline]] inline bool Evaluate(const TQorScript_Stack& Stack,
                                            const TQorScript_RunStep* At, int32_t Count,
                                            int64_t Top, TNumber* Values, TNumber& Result) {
  const int32_t Base = At->Level;
  for (int32_t Offset = At->NextOperator; Offset < Count; Offset += At[Offset].NextOperator) {
    const TQorScript_RunStep& Step = At[Offset];
    TNumber Left;
    if (!Load(Stack, Step.Operands[0], Top, Base, Values, Left)) return false;
    if (Step.Role == Micro::Negate) {
      if (!Operate(Left, Left, ScriptOperator::Negate)) return false;
      Values[Step.Level - 1 - Base] = Left;
      continue;
    }
    if (Step.Role == Micro::Function) {
      if (!CallFunction(&Step, Left)) return false;
      Values[Step.Level - 3 - Base] = Left;
      continue;
    }
    TNumber Right;
    if (!Load(Stack, Step.Operands[1], Top, Base, Values, Right)) return false;
    if (Step.Role == Micro::Compare) {
      Left = NumberOf(ScriptType::Byte, Compare(Left, Right, Step.Mode) ? 1 : 0);
    } else if (!Operate(Left, Right, Step.Mode)) {
      return false;
    }
    Values[Step.Level - 2 - Base] = Left;
  }
  return Load(Stack, At->Operands[0], Top, Base, Values, Result);
}

// The end of an expression step of kind Kind whose run left Result, on a stack whose top was Top
// (and still is): the store, the fresh copy, the jump or the push; Depth is the step's (0: read
// from it).
// Quickly: -1 also where the store or the push would call something (before it changed
// anything); the frame fits the run. Returns where the run goes on, -1 where the plain path
// does not take it.
template <uint8_t Kind, int Depth, bool Quickly = false>
[[gnu::always_inline]] inline int32_t Finish(TQorScript_Stack& Stack, const TQorScript_RunStep* At,
                                             int32_t Index, int64_t Top, TNumber Result) {
  const int32_t Length = At->Length;
  int32_t Next = Index + Length;
  if constexpr (Kind == RunStep::ExpressionCase) {
    // The head's read and constant go above the pushed value: the stack has room for them and,
    // with the run's temporaries, they are empty; its table takes an integer kind.
    if (!Stack.HasRoomFor(3) || HoldsAbove<3>(Stack, Top) || Result.Code() == ScriptType::Single) {
      return -1;
    }
  }
  if constexpr (Kind == RunStep::ExpressionStore || Kind == RunStep::ExpressionCopyStore) {
    const int64_t Dest = Kind == RunStep::ExpressionStore ? SlotAddress(At[Length - 1], Top + 1)
                                                          : Top + 1 + At[Length - 2].B;
    // A store into one of the run's own values is left to the general path.
    if (!Quickly && (Dest > Top || !Stack.Holds(Dest))) return -1;
    if (!Store<Quickly>(Stack.KnownRawSlot(Dest), Result)) return -1;
  } else if constexpr (Kind == RunStep::ExpressionFreshStore) {
    // The slot's record is replaced (its aliases keep the old one) by a fresh one of the result.
    const int64_t Dest = Top + 1 + At[Length - 2].B;
    if constexpr (Quickly) {
      if (!ReplaceInPlace(Stack.KnownRawSlot(Dest), Result)) return -1;
    } else {
      if (!Stack.Holds(Dest)) return -1;
      Stack.KnownRawSlot(Dest).Empty();
      Push(Stack, Dest, Result);
    }
  } else if constexpr (Kind == RunStep::ExpressionJump) {
    if (Jumps(At, Result)) Next = At[Length - 1].A;
  }
  // Steps are indexed from 0: the callers' test of a plain path's -1 then folds away (a case's
  // lookup returns another index).
  if (Kind != RunStep::ExpressionCase && Next < 0) __builtin_unreachable();
  constexpr bool Pushes = Kind == RunStep::ExpressionPush || Kind == RunStep::ExpressionCase;
  if constexpr (Depth > 0 && !Pushes) {
    return EmptyTemporariesThen<Depth>(Stack, Top, Next);
  } else if constexpr (Depth > 0 && Quickly) {
    // A held slot (nearly never) leaves the push to the general evaluation: the plain path then
    // calls nothing and saves no registers. A case's head found its three slots empty.
    static_assert(Kind != RunStep::ExpressionCase || Depth <= 3);
    if (Kind != RunStep::ExpressionCase && HoldsAbove<Depth>(Stack, Top)) [[unlikely]] return -1;
  } else if constexpr (Depth > 0) {
    EmptyTemporaries<Depth>(Stack, Top);
  } else {
    EmptyTemporariesAbove(Stack, Top, At->Depth);
  }
  if constexpr (Pushes) {
    if (Quickly && Result.Code() < ScriptType::Cardinal) return -1;
    Push(Stack, Top + 1, Result);
    Stack.Top = static_cast<int32_t>(Top + 1);
  }
  if constexpr (Kind == RunStep::ExpressionCase) {
    const int64_t Value = IntegerOf(Result);
    const int32_t Target = CaseTarget(At + Length - kCaseHeadLength, Value);
    // A label's branch seldom starts with a test: such tests run out of line.
    if (At[Target - Index].Kind != RunStep::ReadTestJump) return Target;
    // The tests lead somewhere: the callers' test of -1 folds away and the call is the last.
    const int32_t Arm =
        CaseArm(Stack, At + Length - kCaseHeadLength, Next - kCaseHeadLength, Target, Value);
    if (Arm < 0) __builtin_unreachable();
    return Arm;
  }
  return Next;
}

// The instructions after the run of an expression step of kind Kind: the store, the copys and
// pops, the jumpc, or none.
template <uint8_t Kind>
inline constexpr int32_t kEnding =
    Kind == RunStep::ExpressionCopyStore || Kind == RunStep::ExpressionFreshStore ? 2
    : Kind == RunStep::ExpressionPush                                             ? 0
    : Kind == RunStep::ExpressionCase                                             ? kCaseHeadLength
                                                                                  : 1;

// The plain path of any expression step of kind Kind.
template <uint8_t Kind>
int32_t RunExpression(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  TNumber Values[kMaxDepth];
  TNumber Result;
  if (!Stack.HasRoomFor(At->Depth) ||
      !Evaluate(Stack, At, At->Length - kEnding<Kind>, Top, Values, Result)) {
    return -1;
  }
  return Finish<Kind, 0>(Stack, At, Index, Top, Result);
}

// The plain path of an expression step of kind Kind whose run takes the Taken values on the top of
// the stack, pushed before it, as its instructions pop them: its TakenRun, which reads them above
// the top they leave (the step's Level, LowestTop and Depth count from there), then the taken
// slots emptied. Each is an inline scalar: a record or nothing leaves the step to the general
// path, and so does its TakenRun's -1 (a read above the top fails in the general evaluation).
template <uint8_t Kind, int Taken>
int32_t RunTaking(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int32_t Top = Stack.Top;
  if (Top < Taken - 1) return -1;
  for (int Slot = 0; Slot < Taken; ++Slot) {
    if (Stack.KnownRawSlot(Top - Slot).Code == 0) return -1;
  }
  Stack.Top = Top - Taken;
  const int32_t Next = At->TakenRun(Stack, At, Index);
  if (Next < 0) {
    Stack.Top = Top;
    return -1;
  }
  for (int Slot = 0; Slot < Taken; ++Slot) Stack.KnownRawSlot(Top - Slot).Code = 0;
  return Next;
}
// The most values a run takes (RunTaking).
inline constexpr int kMostTaken = 2;
// RunTaking of kind Kind (no ExpressionPush or ExpressionCase) and Taken values, 1 to kMostTaken.
TExpressionRun TakingRun(uint8_t Kind, int Taken);
// The values the plain path Run takes (RunTaking), 0 for any other.
int TakenBy(TExpressionRun Run);

// The plain path of an expression step of kind Kind whose run computes one operator, of part
// Operation, on two read values; the kinds of its operands are known. It calls nothing: where a
// value, an operator or the ending needs more than the integer and single kinds inline, the step
// is run by RunExpression instead.
template <uint8_t Kind, uint8_t Operation, uint8_t LeftKind, uint8_t RightKind>
[[gnu::noinline]] int32_t RunSimpleOnNumbers(TQorScript_Stack& Stack, const TQorScript_RunStep* At,
                                             int32_t Index) {
  const int64_t Top = Stack.Top;
  const int32_t Base = At->Level;
  if (!FitsFrame(Stack, At, Top, 2)) return RunExpression<Kind>(Stack, At, Index);
  const TQorScript_RunStep& Step = At[At->NextOperator];
  TNumber Result;
  TNumber Right;
  if (LoadKnown<LeftKind>(Stack, Step.Operands[0], Top, Base, Result) &&
      LoadKnown<RightKind>(Stack, Step.Operands[1], Top, Base, Right) &&
      ComputeQuickly<Operation>(Result, Right, Step.Mode)) {
    const int32_t Next = Finish<Kind, 2, true>(Stack, At, Index, Top, Result);
    if (Next >= 0) return Next;
  }
  return RunExpression<Kind>(Stack, At, Index);
}

// The plain path of an expression step of kind Kind whose run reads one value (Operation None):
// a 32-bit integer first, whose kind and ending's work are known, then any other kind the plain
// path takes. And RunSimpleOnNumbers of an operator or a comparison on two 32-bit integers, on a
// path of their own: their result's kind is known, and so is the ending's work; other kinds go on
// to RunSimpleOnNumbers, whose calls this path then saves no registers for. Operator:
// the step's operator, or its relation for a comparison, where it is known here (0: any, as the
// step's Mode tells).
template <uint8_t Kind, uint8_t Operation, uint8_t LeftKind, uint8_t RightKind,
          uint8_t Operator = 0>
int32_t RunSimple(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  const int32_t Base = At->Level;
  if constexpr (Operation == Micro::None) {
    if (!FitsFrame(Stack, At, Top, 1)) return RunExpression<Kind>(Stack, At, Index);
    int32_t Next;
    uint32_t Bits;
    TNumber Number;
    if (LoadInteger<LeftKind>(Stack, At->Operands[0], Top, Base, Bits)) [[likely]] {
      Next = Finish<Kind, 1, true>(Stack, At, Index, Top, NumberOf(ScriptType::Integer, Bits));
    } else if (LoadKnown<LeftKind>(Stack, At->Operands[0], Top, Base, Number)) {
      // Any other kind (a single, a Boolean's byte) goes on as it is read.
      Next = Finish<Kind, 1, true>(Stack, At, Index, Top, Number);
    } else {
      Next = -1;
    }
    return Next >= 0 ? Next : RunExpression<Kind>(Stack, At, Index);
  }
  const TQorScript_RunStep& Step = At[At->NextOperator];
  uint32_t L;
  uint32_t R;
  if (!FitsFrame(Stack, At, Top, 2) ||
      !LoadInteger<LeftKind>(Stack, Step.Operands[0], Top, Base, L) ||
      !LoadInteger<RightKind>(Stack, Step.Operands[1], Top, Base, R)) {
    return RunSimpleOnNumbers<Kind, Operation, LeftKind, RightKind>(Stack, At, Index);
  }
  TNumber Result;
  if constexpr (Operation == Micro::Compare) {
    const int32_t Left = static_cast<int32_t>(L);
    const int32_t Right = static_cast<int32_t>(R);
    Result = NumberOf(ScriptType::Byte, Operator != 0 ? RelateIntegers(Left, Right, Operator)
                                                      : Relates(Left, Right, Step));
  } else {
    if (!OperateIntegers<Operator>(L, R, Step.Mode)) return RunExpression<Kind>(Stack, At, Index);
    Result = NumberOf(ScriptType::Integer, L);
  }
  const int32_t Next = Finish<Kind, 2, true>(Stack, At, Index, Top, Result);
  return Next >= 0 ? Next : RunExpression<Kind>(Stack, At, Index);
}

// The plain path of an expression step of kind Kind whose run is a condition: an operator on
// two reads, then a comparison of its result with a read (as in "i mod 3 = 0", "d * d <= n" or
// "a + b > c"); the kinds of the three operands are known. Like RunSimple, it calls nothing and
// leaves to RunExpression what it does not take.
template <uint8_t Kind, uint8_t LeftKind, uint8_t RightKind, uint8_t ComparedKind>
[[gnu::noinline]] int32_t RunConditionOnNumbers(TQorScript_Stack& Stack,
                                                const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  const int32_t Base = At->Level;
  if (FitsFrame(Stack, At, Top, 2)) {
    const TQorScript_RunStep& Operator = At[At->NextOperator];
    const TQorScript_RunStep& Comparison = (&Operator)[Operator.NextOperator];
    TNumber Result;
    TNumber Right;
    TNumber Compared;
    if (LoadKnown<LeftKind>(Stack, Operator.Operands[0], Top, Base, Result) &&
        LoadKnown<RightKind>(Stack, Operator.Operands[1], Top, Base, Right) &&
        OperateQuickly(Result, Right, Operator.Mode) &&
        LoadKnown<ComparedKind>(Stack, Comparison.Operands[1], Top, Base, Compared) &&
        ComputeQuickly<Micro::Compare>(Result, Compared, Comparison.Mode)) {
      const int32_t Next = Finish<Kind, 2, true>(Stack, At, Index, Top, Result);
      if (Next >= 0) return Next;
    }
  }
  return RunExpression<Kind>(Stack, At, Index);
}

// RunConditionOnNumbers for three 32-bit integers on a path of their own, as RunSimple (and its
// Operator), with the comparison's Relation where it is known here (0: as its Mode tells).
template <uint8_t Kind, uint8_t LeftKind, uint8_t RightKind, uint8_t ComparedKind,
          uint8_t Operator = 0, uint8_t Relation = 0>
int32_t RunCondition(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  const int32_t Base = At->Level;
  const TQorScript_RunStep& Step = At[At->NextOperator];
  const TQorScript_RunStep& Comparison = (&Step)[Step.NextOperator];
  uint32_t L;
  uint32_t R;
  uint32_t C;
  if (!FitsFrame(Stack, At, Top, 2) ||
      !LoadInteger<LeftKind>(Stack, Step.Operands[0], Top, Base, L) ||
      !LoadInteger<RightKind>(Stack, Step.Operands[1], Top, Base, R) ||
      !LoadInteger<ComparedKind>(Stack, Comparison.Operands[1], Top, Base, C)) {
    return RunConditionOnNumbers<Kind, LeftKind, RightKind, ComparedKind>(Stack, At, Index);
  }
  if (!OperateIntegers<Operator>(L, R, Step.Mode)) return RunExpression<Kind>(Stack, At, Index);
  const TNumber Answer = NumberOf(
      ScriptType::Byte,
      Relation != 0 ? RelateIntegers(static_cast<int32_t>(L), static_cast<int32_t>(C), Relation)
                    : Relates(static_cast<int32_t>(L), static_cast<int32_t>(C), Comparison));
  const int32_t Next = Finish<Kind, 2, true>(Stack, At, Index, Top, Answer);
  return Next >= 0 ? Next : RunExpression<Kind>(Stack, At, Index);
}

// An operand read (not a temporary) of the plain path that calls nothing, in a frame that fits
// the run.
[[gnu::always_inline]] inline bool LoadQuickly(const TQorScript_Stack& Stack,
                                               const TQorScript_Operand& Operand, int64_t Top,
                                               int32_t Base, TNumber& Number) {
  switch (Operand.Kind) {
    case TQorScript_Operand::Constant:
      return LoadKnown<TQorScript_Operand::Constant>(Stack, Operand, Top, Base, Number);
    case TQorScript_Operand::Global:
      return LoadKnown<TQorScript_Operand::Global>(Stack, Operand, Top, Base, Number);
    default: return LoadKnown<TQorScript_Operand::Relative>(Stack, Operand, Top, Base, Number);
  }
}

// The handler of a chained operator (TQorScript_RunStep::Operation): its operation (opr 2 to 9,
// comp 1 to 6, then any other comparison) times the kind of its right operand (a constant, a
// global or a local read), so that a chain dispatches once per operator on what was known when
// the steps were built.
inline constexpr int kChainOperations = 15;
inline constexpr int kOperandKinds = 3;
// The operations of chains' and trees' handlers in ChainOperation's order, as X(Name, Role, Mode)
// (Mode 0: the operator's own, for the comparisons without a relation of their own).
#define QORVEX_EXPRESSION_OPERATIONS(X)                                  \
  X(Add, Micro::Operator, ScriptOperator::Add)                           \
  X(Subtract, Micro::Operator, ScriptOperator::Subtract)                 \
  X(Multiply, Micro::Operator, ScriptOperator::Multiply)                 \
  X(Divide, Micro::Operator, ScriptOperator::Divide)                     \
  X(And, Micro::Operator, ScriptOperator::And)                           \
  X(Or, Micro::Operator, ScriptOperator::Or)                             \
  X(Xor, Micro::Operator, ScriptOperator::Xor)                           \
  X(Mod, Micro::Operator, ScriptOperator::Mod)                           \
  X(Equal, Micro::Compare, ScriptRelation::Equal)                        \
  X(Less, Micro::Compare, ScriptRelation::Less)                          \
  X(Greater, Micro::Compare, ScriptRelation::Greater)                    \
  X(GreaterOrEqual, Micro::Compare, ScriptRelation::GreaterOrEqual)      \
  X(LessOrEqual, Micro::Compare, ScriptRelation::LessOrEqual)            \
  X(NotEqual, Micro::Compare, ScriptRelation::NotEqual)                  \
  X(OtherRelation, Micro::Compare, 0)

// The operation of an operator of part Role and mode Mode, in that order.
inline int ChainOperation(uint8_t Role, uint8_t Mode) {
  return Role == Micro::Operator                           ? Mode - 2
         : Mode >= 1 && Mode <= ScriptRelation::NotEqual ? Mode + 7
                                                           : 14;
}
inline uint8_t ChainHandler(uint8_t Role, uint8_t Mode, uint8_t RightKind) {
  return static_cast<uint8_t>(ChainOperation(Role, Mode) * kOperandKinds + RightKind -
                              TQorScript_Operand::Constant);
}

// Result := Result Operation Right for a chained operator Step of part Role and mode Mode (0:
// Step's, for the comparisons without a relation of their own), its right operand of kind
// OperandKind; false where ComputeQuickly does not take the pair.
template <uint8_t Role, uint8_t Mode, uint8_t OperandKind>
[[gnu::always_inline]] inline bool Chained(const TQorScript_Stack& Stack,
                                           const TQorScript_RunStep* Step, int64_t Top,
                                           int32_t Base, TNumber& Result) {
  TNumber Right;
  return LoadKnown<OperandKind>(Stack, Step->Operands[1], Top, Base, Right) &&
         ComputeQuickly<Role>(Result, Right, Mode != 0 ? Mode : Step->Mode);
}

// The kinds a run's values can all be of, as the steps' building finds them in its operators and
// constants (TypedForm): then every read of the run is expected to hold a number of one kind, and
// its operators compute on floats or 32-bit integers without a check of each operand's kind.
namespace TreeForm {
inline constexpr uint8_t Any = 0;
// No constant or operator tells: the kind of the first read chooses between single and integer.
inline constexpr uint8_t Scalar = 1;
// Integers: mod, or an integer constant; a comparison only at the end.
inline constexpr uint8_t Integer = ScriptType::Integer;
// Singles: a Function, a single constant, a comparison before the end, and, or and xor on
// comparisons' bytes; integers a single holds exactly widen where the general path computes
// them in extended.
inline constexpr uint8_t Single = ScriptType::Single;
// Integers whose comparisons' bytes are joined by and, or and xor alone (as "(i < n) and (k <> 0)"
// is written): comparisons anywhere, their bytes as 0 or 1.
inline constexpr uint8_t Logic = 2;
// Logic or Single, as the kind of the first read chooses.
inline constexpr uint8_t ScalarLogic = 3;
}  // namespace TreeForm

// EvaluateTree for a run of form Form (not Any) whose reads hold numbers of its kind, inline or in
// records without TypeRef: the operators on floats or 32-bit integers (a comparison's byte as 0 or
// 1), a NaN where it matters (an operand of a Function or a comparison, the result) and a
// division the general path fails found once. A number of code 0 where a read holds anything
// else or such a case arises; EvaluateTree then takes the run.
template <uint8_t Form>
TNumber EvaluateTyped(const TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Count,
                      int64_t Top);

// RunChain's handlers, on a frame that fits the run of the step At, whose stack's top is Top.
template <uint8_t Kind>
int32_t RunChainOnHandlers(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index,
                           int64_t Top) {
  const int32_t Base = At->Level;
  const TQorScript_RunStep* const End = At + (At->Length - kEnding<Kind>);
  const TQorScript_RunStep* Step = At + At->NextOperator;
  TNumber Result;
  if (!LoadQuickly(Stack, Step->Operands[0], Top, Base, Result)) {
    return RunExpression<Kind>(Stack, At, Index);
  }
#define QORVEX_CHAIN_KINDS(Name) &&Name##Constant, &&Name##Global, &&Name##Relative
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#define QORVEX_CHAIN_HANDLERS(Name, Role, Mode) QORVEX_CHAIN_KINDS(Name),
  static const void* const kHandlers[] = {QORVEX_EXPRESSION_OPERATIONS(QORVEX_CHAIN_HANDLERS)};
#undef QORVEX_CHAIN_HANDLERS
  static_assert(std::size(kHandlers) == kChainOperations * kOperandKinds);
#undef QORVEX_CHAIN_KINDS
  goto* kHandlers[Step->Operation];
#define QORVEX_CHAIN_KIND(Name, Role, Mode, OperandKind)                                      \
  Name##OperandKind:                                                                          \
  if (!Chained<Role, Mode, TQorScript_Operand::OperandKind>(Stack, Step, Top, Base, Result)) { \
    return RunExpression<Kind>(Stack, At, Index);                                             \
  }                                                                                           \
  Step += Step->NextOperator;                                                                 \
  if (Step >= End) goto Done;                                                                 \
  goto* kHandlers[Step->Operation];
#define QORVEX_CHAIN(Name, Role, Mode)              \
  QORVEX_CHAIN_KIND(Name, Role, Mode, Constant)     \
  QORVEX_CHAIN_KIND(Name, Role, Mode, Global)       \
  QORVEX_CHAIN_KIND(Name, Role, Mode, Relative)
  QORVEX_EXPRESSION_OPERATIONS(QORVEX_CHAIN)
#undef QORVEX_CHAIN
#undef QORVEX_CHAIN_KIND
#pragma GCC diagnostic pop
Done:
  const int32_t Next = Finish<Kind, 2, true>(Stack, At, Index, Top, Result);
  return Next >= 0 ? Next : RunExpression<Kind>(Stack, At, Index);
}

// The plain path of an expression step of kind Kind whose run is a chain of operators: the first
// on two reads, each further one on the result so far and a read (as in "i mod 3 = 0" or
// "(d * d <= n) and p"). Each operator jumps straight to the code of the next one's handler, with
// its operation and operand kind fixed. Like RunSimple, it calls nothing, but for a chain of a
// typed form (TreeForm), which EvaluateTyped takes first.
template <uint8_t Kind, uint8_t Form = TreeForm::Any>
int32_t RunChain(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  if (!FitsFrame(Stack, At, Top, 2)) return RunExpression<Kind>(Stack, At, Index);
  if constexpr (Form != TreeForm::Any) {
    // The chain's handlers are a function of their own, which this path saves no registers for.
    const TNumber Typed = EvaluateTyped<Form>(Stack, At, At->Length - kEnding<Kind>, Top);
    if (Typed.Code() == 0) return RunChain<Kind>(Stack, At, Index);
    const int32_t Next = Finish<Kind, 2, true>(Stack, At, Index, Top, Typed);
    return Next >= 0 ? Next : RunExpression<Kind>(Stack, At, Index);
  } else {
    return RunChainOnHandlers<Kind>(Stack, At, Index, Top);
  }
}

// Where an operator of a tree finds an operand: the value the operator before it computed
// (Latest), one an earlier operator computed (Earlier), a read or a constant. The run is in
// postfix order, so a computed right operand is always the latest value, and so is a computed
// left one beside a right one that is not computed; a left one is an earlier value only when
// both are computed.
namespace TreeSource {
inline constexpr uint8_t Latest = 0;
inline constexpr uint8_t Earlier = 1;
inline constexpr uint8_t Read = 2;
inline constexpr uint8_t Constant = 3;
}  // namespace TreeSource

// The handler of an operator in a tree (TQorScript_RunStep::TreeOperation): its operation (as
// a chain's, then negate, then a Function) times the sources of its operands, so that a tree
// dispatches once per operator on what was known when the steps were built. The pairs of
// sources, in handler order: (Latest, Read), (Latest, Constant), (Read, Latest), (Constant,
// Latest), (Earlier, Latest), (Read, Read), (Read, Constant), (Constant, Read), (Constant,
// Constant); negate's and a Function's operand is Latest, Read or Constant.
inline constexpr int kTreePairs = 9;
inline constexpr int kTreeHandlers = kChainOperations * kTreePairs + 6;
inline uint8_t TreeHandler(uint8_t Role, uint8_t Mode, const TQorScript_Operand& Left,
                           const TQorScript_Operand& Right) {
  using TOperand = TQorScript_Operand;
  // 0 for a read, 1 for a constant.
  const auto Leaf = [](const TOperand& Operand) {
    return Operand.Kind == TOperand::Constant ? 1 : 0;
  };
  const bool LeftComputed = Left.Kind == TOperand::Temporary;
  if (Role == Micro::Negate || Role == Micro::Function) {
    return static_cast<uint8_t>(kChainOperations * kTreePairs + (Role == Micro::Function ? 3 : 0) +
                                (LeftComputed ? 0 : 1 + Leaf(Left)));
  }
  int Pair;
  if (Right.Kind == TOperand::Temporary) {
    Pair = LeftComputed ? 4 : 2 + Leaf(Left);
  } else {
    Pair = LeftComputed ? Leaf(Right) : 5 + 2 * Leaf(Left) + Leaf(Right);
  }
  return static_cast<uint8_t>(ChainOperation(Role, Mode) * kTreePairs + Pair);
}

// An operand of a tree's operator from its source (TreeSource); Slots are the stack's slots from
// slot 0 on, Frame is its top less the run's base level Base, the latest value is in Latest and
// the earlier ones still to be used below Spill (an earlier operand is the one spilled last).
template <uint8_t Source>
[[gnu::always_inline]] inline bool Fetch(const TQorScript_Slot* Slots,
                                         const TQorScript_Operand& Operand, int64_t Frame,
                                         TNumber*& Spill, TNumber Latest, TNumber& Number) {
  if constexpr (Source == TreeSource::Latest) {
    Number = Latest;
    return true;
  } else if constexpr (Source == TreeSource::Earlier) {
    Number = *--Spill;
    return true;
  } else if constexpr (Source == TreeSource::Constant) {
    Number = NumberOf(Operand.Code, static_cast<uint32_t>(Operand.Value));
    return true;
  } else {
    // A global's slot is absolute, a local's counted from the frame: one addition either way.
    const int64_t Slot = Operand.Value + (Operand.Kind == TQorScript_Operand::Global ? 0 : Frame);
    return ReadSlot<true>(Slots[Slot], Number);
  }
}

// Whether an operator of part Role on operands from sources Left and Right starts a value of its
// own rather than taking the latest one: the latest is then spilled, as an earlier value to come.
template <uint8_t Role, uint8_t Left, uint8_t Right>
inline constexpr bool kSpills =
    Left != TreeSource::Latest &&
    (Role == Micro::Negate || Role == Micro::Function || Right != TreeSource::Latest);

// Latest := the operator Step of part Role and mode Mode (0: Step's, for the comparisons without
// a relation of their own) on its operands from their sources; false where Compute does not take
// the pair.
template <uint8_t Role, uint8_t Mode, uint8_t LeftSource, uint8_t RightSource>
[[gnu::always_inline]] inline bool Branch(const TQorScript_Slot* Slots,
                                          const TQorScript_RunStep* Step, int64_t Frame,
                                          TNumber*& Spill, TNumber& Latest) {
  TNumber Left;
  if (!Fetch<LeftSource>(Slots, Step->Operands[0], Frame, Spill, Latest, Left)) return false;
  if constexpr (Role == Micro::Negate) {
    if (!Compute<Role>(Left, Left, ScriptOperator::Negate)) return false;
  } else if constexpr (Role == Micro::Function) {
    if (!CallFunction(Step, Left)) return false;
  } else {
    TNumber Right;
    if (!Fetch<RightSource>(Slots, Step->Operands[1], Frame, Spill, Latest, Right) ||
        !Compute<Role>(Left, Right, Mode != 0 ? Mode : Step->Mode)) {
      return false;
    }
  }
  Latest = Left;
  return true;
}

// The value of the run of Count instructions from At, operators on the results of earlier ones
// among them, on a stack whose top is Top, in a frame that fits the run: each operator jumps
// straight to the code of the next one's handler, with its operation and the sources of its
// operands fixed. Only the pairs ComputeQuickly leaves call something; a number of code 0 where
// the plain path does not take the run (a record with a TypeRef read, an operator that fails).
TNumber EvaluateTree(const TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Count,
                     int64_t Top);

// The plain path of an expression step of kind Kind whose run has no shape of its own (operators
// on the results of earlier ones, as in "(a + b) * (c - d)"), of form Form: EvaluateTyped, else
// EvaluateTree, or RunExpression where neither holds.
template <uint8_t Kind, uint8_t Form = TreeForm::Any>
int32_t RunTree(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  if (FitsFrame(Stack, At, Top, At->Depth)) {
    const int32_t Count = At->Length - kEnding<Kind>;
    TNumber Result{0};
    if constexpr (Form != TreeForm::Any) Result = EvaluateTyped<Form>(Stack, At, Count, Top);
    if (Result.Code() == 0) Result = EvaluateTree(Stack, At, Count, Top);
    if (Result.Code() != 0) {
      const int32_t Next = Finish<Kind, 0, true>(Stack, At, Index, Top, Result);
      if (Next >= 0) return Next;
    }
  }
  return RunExpression<Kind>(Stack, At, Index);
}

// The slot of a read of a run (Operand, a global or a local), in a frame that fits the run; Frame
// is the top less the run's base level.
[[gnu::always_inline]] inline const TQorScript_Slot& ReadSlotOf(const TQorScript_Slot* Slots,
                                                               const TQorScript_Operand& Operand,
                                                               int64_t Frame) {
  return Slots[Operand.Value + (Operand.Kind == TQorScript_Operand::Global ? 0 : Frame)];
}

// The 32-bit integer of a leaf of a logic run (a read or a constant, which such a run's form makes
// an integer).
[[gnu::always_inline]] inline bool IntegerLeaf(const TQorScript_Slot* Slots,
                                               const TQorScript_Operand& Operand, int64_t Frame,
                                               uint32_t& Bits) {
  if (Operand.Kind == TQorScript_Operand::Constant) {
    Bits = static_cast<uint32_t>(Operand.Value);
    return true;
  }
  return IntegerIn(ReadSlotOf(Slots, Operand, Frame), Bits);
}

// The value of a leaf of a logic run's comparison: a 32-bit integer as IntegerLeaf reads it, or
// any other integer kind up to cardinal (a Boolean among them) inline or in a record without a
// TypeRef, as the general path compares it; false for anything else.
[[gnu::always_inline]] inline bool ComparedLeaf(const TQorScript_Slot* Slots,
                                                const TQorScript_Operand& Operand, int64_t Frame,
                                                int64_t& Value) {
  uint32_t Bits;
  if (IntegerLeaf(Slots, Operand, Frame, Bits)) [[likely]] {
    Value = static_cast<int32_t>(Bits);
    return true;
  }
  const TQorScript_Slot& Slot = ReadSlotOf(Slots, Operand, Frame);
  uint8_t Code = Slot.Code;
  Bits = Slot.Bits;
  if (Code == 0) {
    const TQorScript_Value* Record = Slot.Ref.Get();
    if (Record == nullptr || Record->TypeRef != nullptr) return false;
    Code = Record->TypeCode;
    Bits = Record->Get<uint32_t>();
  }
  if (Code < ScriptType::Byte || Code > ScriptType::Cardinal) return false;
  Value = Wrapped(Code, Bits);
  return true;
}

// The shapes of the conditions RunJoined joins: a comparison of two leaves, a comparison of an
// arithmetic operator's result on two leaves with a leaf, a Boolean variable read, or, beside a
// comparison of two leaves, a condition of a single tree (SinglePart) or a comparison of two
// leaves with a single constant (SingleCondition).
namespace JoinedPart {
inline constexpr uint8_t Compare = 0;
inline constexpr uint8_t OperatorCompare = 1;
inline constexpr uint8_t Boolean = 2;
inline constexpr uint8_t SingleTree = 3;
inline constexpr uint8_t SingleCompare = 4;
}  // namespace JoinedPart

// Answer := the 0 or 1 of the condition of shape Part (a comparison) whose operators start at
// Step, which then moves past them; false where a leaf does not hold a 32-bit integer or the
// operator fails.
template <uint8_t Part>
[[gnu::always_inline]] inline bool JoinedCondition(const TQorScript_Slot* Slots,
                                                   const TQorScript_RunStep*& Step, int64_t Frame,
                                                   uint32_t& Answer) {
  int64_t Left;
  if constexpr (Part == JoinedPart::OperatorCompare) {
    uint32_t L;
    uint32_t R;
    if (!IntegerLeaf(Slots, Step->Operands[0], Frame, L) ||
        !IntegerLeaf(Slots, Step->Operands[1], Frame, R) ||
        !OperateIntegers(L, R, Step->Mode)) {
      return false;
    }
    Left = static_cast<int32_t>(L);
    Step += Step->NextOperator;
  } else if (!ComparedLeaf(Slots, Step->Operands[0], Frame, Left)) {
    return false;
  }
  int64_t Right;
  if (!ComparedLeaf(Slots, Step->Operands[1], Frame, Right)) return false;
  Answer = Relates(Left, Right, *Step);
  Step += Step->NextOperator;
  return true;
}

// EvaluateTyped<TreeForm::Single> of a part of the run of the step At: the operators after the
// step Before (At, or an operator of the run) up to End, which compute a value of their own (a
// byte where the last one gives one). It walks them as the run of Before, whose next operator is
// the part's first, on a top as far above Top as Before's level is above the run's.
[[gnu::always_inline]] inline TNumber SinglePart(const TQorScript_Stack& Stack,
                                                 const TQorScript_RunStep* At,
                                                 const TQorScript_RunStep* Before,
                                                 const TQorScript_RunStep* End, int64_t Top) {
  return EvaluateTyped<TreeForm::Single>(Stack, Before, static_cast<int32_t>(End - Before),
                                         Top + Before->Level - At->Level);
}

// The float of a leaf of a single comparison: a single, or an integer a single holds exactly, a
// constant or a read inline or in a record without TypeRef; false for anything else.
[[gnu::always_inline]] inline bool SingleLeaf(const TQorScript_Slot* Slots,
                                              const TQorScript_Operand& Operand, int64_t Frame,
                                              float& Value) {
  uint8_t Code = Operand.Code;
  uint32_t Bits = static_cast<uint32_t>(Operand.Value);
  if (Operand.Kind != TQorScript_Operand::Constant &&
      !ReadSlotOf(Slots, Operand, Frame).CopyAsScalar(Code, Bits)) {
    return false;
  }
  if (Code == ScriptType::Single) [[likely]] {
    Value = std::bit_cast<float>(Bits);
    return true;
  }
  constexpr int32_t kExact = 1 << 24;
  const auto Integer = static_cast<int32_t>(Bits);
  if (Code != ScriptType::Integer || Integer < -kExact || Integer > kExact) return false;
  Value = static_cast<float>(Integer);
  return true;
}

// Answer := the 0 or 1 of the comparison at Step of two leaves as singles (SingleLeaf), from the
// relation's answers, and Step moves past it; false where a leaf is no such number or a NaN.
[[gnu::always_inline]] inline bool SingleCondition(const TQorScript_Slot* Slots,
                                                   const TQorScript_RunStep*& Step, int64_t Frame,
                                                   uint32_t& Answer) {
  float Left;
  float Right;
  if (!SingleLeaf(Slots, Step->Operands[0], Frame, Left) ||
      !SingleLeaf(Slots, Step->Operands[1], Frame, Right) || __builtin_isunordered(Left, Right)) {
    return false;
  }
  const unsigned Order = static_cast<unsigned>(Left >= Right) + static_cast<unsigned>(Left > Right);
  Answer = (Step->Depth >> Order) & 1;
  Step += Step->NextOperator;
  return true;
}

// JoinedCondition of shape Part, and in a run of form Form Single, a comparison of two leaves that
// are no integers as singles (SingleCondition).
template <uint8_t Form, uint8_t Part>
[[gnu::always_inline]] inline bool JoinedOrSingle(const TQorScript_Slot* Slots,
                                                  const TQorScript_RunStep*& Step, int64_t Frame,
                                                  uint32_t& Answer) {
  if (JoinedCondition<Part>(Slots, Step, Frame, Answer)) [[likely]] {
    return true;
  }
  if constexpr (Form == TreeForm::Single && Part == JoinedPart::Compare) {
    return SingleCondition(Slots, Step, Frame, Answer);
  } else {
    return false;
  }
}

// The offset of the last operator of the run of Count instructions from At that RunJoined takes
// with a single tree: the run's last instruction, or the one before a test of its byte against
// zero (pushs 0; comp <> as Micro::Same) that ends the run.
[[gnu::always_inline]] inline int32_t JoinOffset(const TQorScript_RunStep* At, int32_t Count) {
  return At[Count - 1].Role == Micro::Same ? Count - 3 : Count - 1;
}

// The plain path of an expression step of kind Kind whose run of form Form (TreeForm::Logic or
// ScalarLogic) joins two conditions by and, or or xor (JoinsConditions), the first of shape First
// and the other of shape Second (JoinedPart; a Boolean variable, of either operand of the join,
// is the second), as "(d * d <= n) and p" or "(x > lo) and (x < hi)". It computes on 32-bit
// integers and Booleans alone, the relations from their answers; anything else goes on to
// RunTree of the form. Of form Single, a comparison of two leaves that are no integers is made on
// singles, and one condition may be a single tree (JoinedPart::SingleTree), as "(k < 50) and (x *
// x + y * y < 4.0)", or a comparison with a single constant (SingleCompare), as "(e > 0.001) and
// (k < 30)", beside a comparison of two leaves; the join is at JoinOffset, and a comparison of
// leaves after a tree right before it.
template <uint8_t Kind, uint8_t Form, uint8_t First, uint8_t Second>
int32_t RunJoined(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  if (!FitsFrame(Stack, At, Top, At->Depth)) return RunExpression<Kind>(Stack, At, Index);
  const TQorScript_Slot* const Slots = &Stack.KnownRawSlot(0);
  const int64_t Frame = Top - At->Level;
  const TQorScript_RunStep* Step = At + At->NextOperator;
  uint32_t X;
  uint32_t Y;
  if constexpr (First == JoinedPart::SingleCompare) {
    if (!SingleCondition(Slots, Step, Frame, X)) return RunTree<Kind, Form>(Stack, At, Index);
  } else if constexpr (First == JoinedPart::SingleTree) {
    // Up to the comparison right before the join.
    const TQorScript_RunStep* const Comparison =
        At + JoinOffset(At, At->Length - kEnding<Kind>) - 1;
    const TNumber Tree = SinglePart(Stack, At, At, Comparison, Top);
    if (Tree.Code() == 0) return RunTree<Kind, Form>(Stack, At, Index);
    X = Tree.Bits();
    Step = Comparison;
  } else if (!JoinedOrSingle<Form, First>(Slots, Step, Frame, X)) {
    return RunTree<Kind, Form>(Stack, At, Index);
  }
  if constexpr (Second == JoinedPart::SingleCompare) {
    if (!SingleCondition(Slots, Step, Frame, Y)) return RunTree<Kind, Form>(Stack, At, Index);
  } else if constexpr (Second == JoinedPart::SingleTree) {
    // After the comparison, the run's first operator, up to the join.
    const TQorScript_RunStep* const Last = At + JoinOffset(At, At->Length - kEnding<Kind>);
    const TNumber Tree = SinglePart(Stack, At, At + At->NextOperator, Last, Top);
    if (Tree.Code() == 0) return RunTree<Kind, Form>(Stack, At, Index);
    Y = Tree.Bits();
    Step = Last;
  } else if constexpr (Second == JoinedPart::Boolean) {
    const bool LeftRead = Step->Operands[0].Kind != TQorScript_Operand::Temporary;
    // A Boolean, as the join takes its bits.
    if (!IntegerIn<ScriptType::Byte>(ReadSlotOf(Slots, Step->Operands[LeftRead ? 0 : 1], Frame),
                                     Y)) {
      return RunTree<Kind, Form>(Stack, At, Index);
    }
  } else if (!JoinedOrSingle<Form, Second>(Slots, Step, Frame, Y)) {
    return RunTree<Kind, Form>(Stack, At, Index);
  }
  // And, or and xor, whose operands may come in either order.
  const uint8_t Join = Step->Mode;
  X = Join == ScriptOperator::And ? X & Y : Join == ScriptOperator::Or ? X | Y : X ^ Y;
  const int32_t Next = Finish<Kind, 0, true>(Stack, At, Index, Top, NumberOf(ScriptType::Byte, X));
  return Next >= 0 ? Next : RunExpression<Kind>(Stack, At, Index);
}

// What a count step's 32-bit path left, where Held: the value it stored into Z.
struct TCounted {
  bool Held = false;
  int32_t Counter = 0;
};

// The count step of a for loop (CountStep: gvar X; gvar Y; pushs integer K; opr +/-; svar Z;
// gvar W; comp R; jumpc T, where Z := Y +/- K, then the old X against the new W) at Index on
// integers, calling nothing: Next becomes where it goes on. False, with nothing changed, where
// a value is of another kind or the plain path does not hold; fused::CountStep then takes it.
// Where Counted is given, the 32-bit path fills it.
[[gnu::always_inline]] inline bool Count(TQorScript_Stack& Stack, const TQorScript_RunStep* At,
                                         int32_t Index, int32_t& Next,
                                         TCounted* Counted = nullptr) {
  const int64_t Top = Stack.Top;
  if (!Stack.HasRoomFor(3)) return false;
  const int64_t Dest = SlotAddress(At[4], Top + 2);
  const int64_t Compared = SlotAddress(At[5], Top + 1);
  {
    // 32-bit integers, the usual for loop: X, Y and W read as they are, each a slot the sequence
    // did not push, and Z holding a value.
    const int64_t OldAt = SlotAddress(At[0], Top);
    const int64_t FromAt = SlotAddress(At[1], Top + 1);
    const auto Fits = [Top](int64_t Slot) {
      return static_cast<uint64_t>(Slot) < static_cast<uint64_t>(Top + 1);
    };
    uint32_t Old;
    uint32_t From;
    uint32_t Bound;
    if (Fits(OldAt) && Fits(FromAt) && Fits(Dest) && Fits(Compared) &&
        IntegerIn(Stack.KnownRawSlot(OldAt), Old) && IntegerIn(Stack.KnownRawSlot(FromAt), From) &&
        IntegerIn(Stack.KnownRawSlot(Compared), Bound) &&
        OperateIntegers(From, static_cast<uint32_t>(At[2].A), At[3].Mode) &&
        Store<true>(Stack.KnownRawSlot(Dest), NumberOf(ScriptType::Integer, From))) {
      // W read after the store, which may be its own record: it stays a 32-bit integer.
      IntegerIn(Stack.KnownRawSlot(Compared), Bound);
      if (Counted != nullptr) {
        *Counted = {true, static_cast<int32_t>(From)};
      }
      EmptyTemporaries<3>(Stack, Top);
      Next = Relates(static_cast<int32_t>(Old), static_cast<int32_t>(Bound), At[6])
                 ? Index + 8
                 : At[7].A;
      return true;
    }
  }
  TNumber Old;
  TNumber Counter;
  TNumber Bound;
  if (!Read<true>(Stack, SlotAddress(At[0], Top), Top, Old) ||
      !Read<true>(Stack, SlotAddress(At[1], Top + 1), Top, Counter) ||
      !OperateQuickly(Counter, NumberOf(ScriptType::Integer, static_cast<uint32_t>(At[2].A)),
                      At[3].Mode)) {
    return false;
  }
  // W is checked before the store and read after it, as the instructions read it.
  if (Dest > Top || !Stack.Holds(Dest) || !Read<true>(Stack, Compared, Top, Bound) ||
      !Store<true>(Stack.KnownRawSlot(Dest), Counter)) {
    return false;
  }
  Read<true>(Stack, Compared, Top, Bound);
  if (!ComputeQuickly<Micro::Compare>(Old, Bound, At[6].Mode)) {
    // The store ran: the comparison of a single is made the general way.
    Old = NumberOf(ScriptType::Byte, Compare(Old, Bound, At[6].Mode) ? 1 : 0);
  }
  EmptyTemporaries<3>(Stack, Top);
  Next = IsZero(Old) ? At[7].A : Index + 8;
  return true;
}

// The plain path for the expression step of kind Kind at Index of Steps (which hold the parts of
// the program's instructions), whose run is Count instructions long and leaves Result.
TExpressionRun ChooseExpressionRun(uint8_t Kind, std::span<const TQorScript_RunStep> Steps,
                                   size_t Index, int32_t Count, const TQorScript_Operand& Result,
                                   int Depth);

}  // namespace qorvex::expression
