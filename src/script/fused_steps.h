// The plain paths of the fused run steps (run_steps.h), run by the machine's fast loop.
//
// Each handler takes the instructions from At on. When every value it needs is where the plain
// path expects it (slots that existed before the sequence, holding integers) and the stack has
// room for what the sequence pushes, it does exactly what running the instructions one by one
// would leave behind: the same variables changed, the same Top, the slots the sequence pushed
// and popped emptied again, and Next set to the instruction that runs after. Otherwise it
// returns false having changed nothing, and the machine runs the first instruction through the
// general path, which fails or goes on as it always did. The values the sequence would push are
// never made: no record is taken or freed.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "script/expression_steps.h"
#include "script/instruction.h"
#include "script/operators.h"
#include "script/run_steps.h"
#include "script/stack.h"
#include "script/value.h"

namespace qorvex::fused {

// The integer in slot Index, a slot at most Highest (one the sequence did not push), with its
// effective type code; false for an empty slot, one outside the list or another kind of value.
[[gnu::always_inline]] inline bool ReadInteger(const TQorScript_Stack& Stack, int64_t Index,
                                               int64_t Highest, int64_t& Number, uint8_t& Code) {
  if (Index > Highest) return false;
  TQorScript_Slot* Slot = Stack.FindSlot(Index);
  if (Slot == nullptr) return false;
  if (Slot->Code == ScriptType::Integer) {
    Code = ScriptType::Integer;
    Number = static_cast<int32_t>(Slot->Bits);
    return true;
  }
  const TQorScript_Value* Value = Slot->Record().Get();
  if (Value == nullptr) return false;
  if (Value->TypeRef == nullptr && Value->TypeCode == ScriptType::Integer) {
    Code = ScriptType::Integer;
    Number = Value->Get<int32_t>();
    return true;
  }
  Code = EffectiveTypeCode(*Value);
  if (!IsIntegerType(Code)) return false;
  Number = IntegerOf(*Value, Code);
  return true;
}
[[gnu::always_inline]] inline bool ReadInteger(const TQorScript_Stack& Stack, int64_t Index,
                                               int64_t Highest, int64_t& Number) {
  uint8_t Code;
  return ReadInteger(Stack, Index, Highest, Number, Code);
}
// As ReadInteger, for the left operand of + and -, which the plain path takes only as a 32-bit
// integer (the result keeps the left operand's type).
[[gnu::always_inline]] inline bool ReadInteger32(const TQorScript_Stack& Stack, int64_t Index,
                                                 int64_t Highest, int64_t& Number) {
  uint8_t Code;
  return ReadInteger(Stack, Index, Highest, Number, Code) && Code == ScriptType::Integer;
}

// The value in slot Index when it is at most Highest (a slot the sequence did not push).
[[gnu::always_inline]] inline TQorScript_Value* ExistingValue(TQorScript_Stack& Stack,
                                                              int64_t Index, int64_t Highest) {
  return Index <= Highest ? Stack.Find(Index) : nullptr;
}

// The kinds a slot holds inline: the plain 32-bit kinds, which CopyValue copies as bits.
[[gnu::always_inline]] inline bool IsInlineKind(uint8_t Code) {
  return Code == ScriptType::Integer || Code == ScriptType::Single || Code == ScriptType::Cardinal;
}
// The plain 32-bit kind (integer, single, cardinal: what CopyValue copies as bits) in slot
// Index, a slot at most Highest, inline or in a record without TypeRef: its code and bits.
[[gnu::always_inline]] inline bool ReadPlain32(const TQorScript_Stack& Stack, int64_t Index,
                                               int64_t Highest, uint8_t& Code, uint32_t& Bits) {
  if (Index > Highest) return false;
  const TQorScript_Slot* Slot = Stack.FindSlot(Index);
  if (Slot == nullptr) return false;
  if (Slot->Code != 0) {
    Code = Slot->Code;
    Bits = Slot->Bits;
  } else {
    const TQorScript_Value* Value = Slot->Ref.Get();
    if (Value == nullptr || Value->TypeRef != nullptr) return false;
    Code = Value->TypeCode;
    Bits = Value->Get<uint32_t>();
  }
  return IsInlineKind(Code);
}
// Copies a plain 32-bit kind into slot Dest's value as CopyValue does: into its record, which
// every alias sees, or as its inline scalar.
[[gnu::always_inline]] inline void StorePlain32(TQorScript_Slot& Dest, uint8_t Code,
                                                uint32_t Bits) {
  if (TQorScript_Value* Value = Dest.Ref.Get()) {
    Value->Set(Bits);
    if (Value->TypeRef == nullptr) Value->TypeCode = Code;
  } else {
    Dest.Bits = Bits;
    Dest.Code = Code;
  }
}
// Slot Index when it is at most Highest (a slot the sequence did not push) and holds a value.
[[gnu::always_inline]] inline TQorScript_Slot* ExistingSlot(TQorScript_Stack& Stack,
                                                           int64_t Index, int64_t Highest) {
  if (Index > Highest) return nullptr;
  TQorScript_Slot* Slot = Stack.FindSlot(Index);
  return Slot != nullptr && Slot->Holds() ? Slot : nullptr;
}

// svar At: the value in slot Top + B copied into the variable at the step's address, as CopyValue
// copies it, and popped when B = 0. False, with nothing changed, when either slot is empty or
// outside the list.
[[gnu::always_inline]] inline bool Store(TQorScript_Stack& Stack, const TQorScript_RunStep* At) {
  const int64_t Top = Stack.Top;
  const int64_t SourceIndex = Top + At->B;
  const int64_t DestIndex = SlotAddress(*At, Top);
  uint8_t Code;
  uint32_t Bits;
  TQorScript_Slot* DestSlot = ExistingSlot(Stack, DestIndex, DestIndex);
  if (DestSlot != nullptr && ReadPlain32(Stack, SourceIndex, SourceIndex, Code, Bits)) {
    StorePlain32(*DestSlot, Code, Bits);
  } else {
    const TQorScript_Value* Source = Stack.Find(SourceIndex);
    TQorScript_Value* Dest = Stack.Find(DestIndex);
    if (Source == nullptr || Dest == nullptr) return false;
    CopyValue(*Source, *Dest);
  }
  if (At->B == 0) {
    Stack.EmptyKnownSlot(Top);
    Stack.Top = static_cast<int32_t>(Top - 1);
  }
  return true;
}

// What the Count slots above Top hold, or'ed together: nonzero when any holds a value; zero
// without a read where no slot above the top holds one.
template <int Count>
[[gnu::always_inline]] inline uintptr_t HeldAbove(TQorScript_Stack& Stack, int64_t Top) {
  if (!Stack.MayHoldAbove()) [[likely]] return 0;
  const TQorScript_Slot* const First = &Stack.KnownRawSlot(Top + 1);
  uintptr_t Held = 0;
  for (int Slot = 0; Slot < Count; ++Slot) {
    Held |= reinterpret_cast<uintptr_t>(First[Slot].Ref.Get()) | First[Slot].Code;
  }
  return Held;
}
// Empties the Count slots above Top that the sequence pushed and popped again, from the highest
// down. They are nearly always empty already, which one test finds.
template <int Count>
[[gnu::always_inline]] inline void EmptyPushed(TQorScript_Stack& Stack, int64_t Top) {
  if (HeldAbove<Count>(Stack, Top) == 0) return;
  for (int64_t Slot = Top + Count; Slot > Top; --Slot) Stack.EmptyKnownSlot(Slot);
}

// Left + or - Right wrapped to 32 bits, as opr gives it for a 32-bit left operand.
[[gnu::always_inline]] inline uint32_t AddOrSubtract(int64_t Left, int64_t Right,
                                                     uint8_t Operator) {
  const uint64_t Bits = Operator == ScriptOperator::Add
                            ? static_cast<uint64_t>(Left) + static_cast<uint64_t>(Right)
                            : static_cast<uint64_t>(Left) - static_cast<uint64_t>(Right);
  return static_cast<uint32_t>(Bits);
}

// Where a jumpc whose condition is Answer continues: its target when Answer is false.
[[gnu::always_inline]] inline int32_t AfterCondition(bool Answer,
                                                     const TQorScript_Instruction& Jumpc,
                                                     int32_t Next) {
  return Answer ? Next : Jumpc.A;
}

// Pushes a fresh copy of slot Index at most the top, as copys and gvar make it. False, with
// nothing changed, where the slot is above the top or empty or the stack lacks room.
[[gnu::always_inline]] inline bool PushSlotCopy(TQorScript_Stack& Stack, int64_t Index) {
  const int64_t Top = Stack.Top;
  const TQorScript_Slot* Source = ExistingSlot(Stack, Index, Top);
  if (Source == nullptr || !Stack.HasRoomFor(1)) return false;
  TQorScript_Slot& Copy = Stack.KnownRawSlot(Top + 1);
  const TQorScript_Value* Record = Source->Ref.Get();
  if (Source->Code != 0) {
    // An inline scalar's copy is the same scalar.
    Copy.Empty();
    Copy.SetInline(Source->Code, Source->Bits);
  } else if (Record->TypeRef == nullptr && IsInlineSlotKind(Record->TypeCode)) {
    // So is a fresh record's of such a kind.
    Copy.Empty();
    Copy.SetInline(Record->TypeCode, Record->Get<uint32_t>());
  } else {
    Copy.Record() = CopyOfValue(*Source->Ref);
  }
  Stack.Top = static_cast<int32_t>(Top + 1);
  return true;
}
// incm 1; copys mode 1 A, B = 0: pushes a fresh copy of a slot below the new top.
[[gnu::always_inline]] inline bool PushCopy(TQorScript_Stack& Stack,
                                            const TQorScript_RunStep* At, int32_t Index,
                                            int32_t& Next) {
  if (!PushSlotCopy(Stack, int64_t{Stack.Top} + 1 + At[1].A)) return false;
  Next = Index + 2;
  return true;
}

// incm 1; copys mode 1 A; then pushs integer K; comp R; jumpc T (Length 5) or pushs integer K;
// comp R; pushs integer 0; comp <>; jumpc T (Length 7): the copy is compared with K and popped
// again, so it is never made (a copy has its source's kind and number).
template <int32_t Length>
[[gnu::always_inline]] inline bool CopyCompareJump(TQorScript_Stack& Stack,
                                                   const TQorScript_RunStep* At, int32_t Index,
                                                   int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  if (!Stack.HasRoomFor(2) || !ReadInteger(Stack, Top + 1 + At[1].A, Top, Left)) return false;
  EmptyPushed<2>(Stack, Top);
  // The relation decoded, here and in CallEntry: reading the comp's answers measured slower on
  // these paths of the machine's step loop.
  Next = AfterCondition(RelateIntegers(Left, At[2].A, At[3].Mode), At[Length - 1], Index + Length);
  return true;
}

// incm 1; copys mode 1 A; svar Z (B = 0): Z := the slot the copy is made of, when that holds a
// plain 32-bit kind (copied alike through the copy or without it) and Z is a slot below the copy.
[[gnu::always_inline]] inline bool CopyStore(TQorScript_Stack& Stack, const TQorScript_RunStep* At,
                                             int32_t Index, int32_t& Next) {
  const int64_t Top = Stack.Top;
  uint8_t Code;
  uint32_t Bits;
  if (!ReadPlain32(Stack, Top + 1 + At[1].A, Top, Code, Bits) || !Stack.HasRoomFor(1)) {
    return false;
  }
  TQorScript_Slot* Dest = ExistingSlot(Stack, SlotAddress(At[2], Top + 1), Top);
  if (Dest == nullptr) return false;
  StorePlain32(*Dest, Code, Bits);
  EmptyPushed<1>(Stack, Top);
  Next = Index + 3;
  return true;
}

// incm 1; copys mode 1 A; pushs integer K; opr +/-: pushes the 32-bit integer copy changed by K.
[[gnu::always_inline]] inline bool CopyOperator(TQorScript_Stack& Stack,
                                                const TQorScript_RunStep* At, int32_t Index,
                                                int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  if (!Stack.HasRoomFor(2) || !ReadInteger32(Stack, Top + 1 + At[1].A, Top, Left)) return false;
  // Inline: a fresh record holding the integer is what nothing can tell from it.
  TQorScript_Slot& Copy = Stack.KnownRawSlot(Top + 1);
  Copy.Empty();
  Copy.SetInline(ScriptType::Integer, AddOrSubtract(Left, At[2].A, At[3].Mode));
  Stack.EmptyKnownSlot(Top + 2);
  Stack.Top = static_cast<int32_t>(Top + 1);
  Next = Index + 4;
  return true;
}

// pushs C; pushs R (inline kinds: the result and the return address); incm 1; copys mode 1 A;
// pushs integer K; opr +/- (the argument, as CopyOperator makes it from a slot below the frame);
// call T: the frame of a function with one argument, pushed with one room check that also
// covers the two slots the callee's entry pushes (CallEntry). Returns the frame's first slot
// (the result) and leaves the argument in Argument; nullptr, with nothing changed, otherwise.
[[gnu::always_inline]] inline TQorScript_Slot* PushCallFrame(TQorScript_Stack& Stack,
                                                            const TQorScript_RunStep* At,
                                                            int32_t& Argument) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  if (!IsInlineKind(At[0].Mode) || !IsInlineKind(At[1].Mode) || !Stack.HasRoomFor(5) ||
      !ReadInteger32(Stack, Top + 3 + At[3].A, Top, Left)) {
    return nullptr;
  }
  Argument = static_cast<int32_t>(AddOrSubtract(Left, At[4].A, At[5].Mode));
  // Written through a pointer: the bytes stored would make the compiler reload the stack's data.
  TQorScript_Slot* const Frame = &Stack.KnownRawSlot(Top + 1);
  if (Stack.MayHoldAbove()) [[unlikely]] {
    for (int Slot = 0; Slot < 4; ++Slot) Frame[Slot].Empty();
  }
  Frame[0].SetInline(At[0].Mode, static_cast<uint32_t>(At[0].A));
  Frame[1].SetInline(At[1].Mode, static_cast<uint32_t>(At[1].A));
  Frame[2].SetInline(ScriptType::Integer, static_cast<uint32_t>(Argument));
  Frame[3].Code = 0;
  Stack.Top = static_cast<int32_t>(Top + 3);
  return Frame;
}

// The head of the frame of ArgumentFrame At over a top of Top: its Written slots emptied where a
// slot above the top may hold a value, then its result (Results, 0 or 1) and return address
// pushed as inline scalars. Returns the slot of its first argument.
[[gnu::always_inline]] inline TQorScript_Slot* PushFrameHead(TQorScript_Stack& Stack,
                                                            const TQorScript_RunStep* At,
                                                            int64_t Top, int32_t Results,
                                                            int64_t Written) {
  // Through a pointer: the bytes stored would make the compiler reload the stack's data.
  TQorScript_Slot* const Frame = &Stack.KnownRawSlot(Top + 1);
  if (Stack.MayHoldAbove()) [[unlikely]] {
    for (int64_t Slot = 0; Slot < Written; ++Slot) Frame[Slot].Empty();
  }
  if (Results != 0) Frame[0].SetInline(At[0].Mode, static_cast<uint32_t>(At[0].A));
  Frame[Results].SetInline(ScriptType::Cardinal, static_cast<uint32_t>(At[Results].A));
  return Frame + Results + 1;
}
// The Locals pushs of inline kinds at the start of the routine that ArgumentFrame At, at Index,
// calls (its locals), which the frame runs too: their constants written into the empty slots from
// Slot on.
[[gnu::always_inline]] inline void PushFrameLocals(TQorScript_Slot* Slot,
                                                   const TQorScript_RunStep* At, int32_t Index,
                                                   int32_t Locals) {
  const TQorScript_RunStep* const Entry = At + (At[At->Length - 1].A - Index);
  for (int32_t Local = 0; Local < Locals; ++Local) {
    Slot[Local].SetInline(Entry[Local].Mode, static_cast<uint32_t>(Entry[Local].A));
  }
}

// ArgumentFrame At (run_steps.h) of Arguments arguments (its Depth): the frame and its arguments
// pushed as its instructions push them, into slots made empty first; every argument is read,
// from a slot below the frame, before any slot is written. False, with nothing changed, where the
// stack lacks room for the frame (and a changed copy's constant above it) or an argument's slot
// does not hold what a fresh copy holds inline (for a changed copy, a 32-bit integer). Inline
// says whether every argument's slot holds an inline scalar (for a changed copy, an integer) and
// no slot above the top may hold a value: then the frame is pushed with nothing called, and false
// means only that the frame takes the path that reads records too, also where that fails.
template <int32_t Arguments, bool Inline>
[[gnu::always_inline]] inline bool PushArgumentFrame(TQorScript_Stack& Stack,
                                                     const TQorScript_RunStep* At, int32_t Index,
                                                     int32_t Locals) {
  const int64_t Top = Stack.Top;
  const int32_t Results = At->LowestTop & 1;
  const uint32_t Changed = static_cast<uint32_t>(At->LowestTop) >> 1;
  const int64_t Slots = Results + 1 + Arguments;
  if (!Stack.HasRoomFor(Slots + 1 + Locals)) return false;
  // Reads argument Argument, whose piece is Piece, into Code and Scalar; false where its slot
  // does not hold what the frame takes.
  const auto Read = [&Stack, Top, Results, Changed](int32_t Argument,
                                                    const TQorScript_RunStep* Piece,
                                                    uint8_t& Code, uint32_t& Scalar)
                        __attribute__((always_inline)) {
    // The copy's slot, counted from the top before the argument's incm.
    const int64_t Source = Top + Results + 2 + Argument + Piece[1].A;
    const bool Plain = ((Changed >> Argument) & 1) == 0;
    if constexpr (Inline) {
      // A slot from 0 to the top, which the room check found inside the list.
      if (static_cast<uint64_t>(Source) >= static_cast<uint64_t>(Top + 1)) return false;
      const TQorScript_Slot& Slot = Stack.KnownRawSlot(Source);
      Code = Slot.Code;
      Scalar = Slot.Bits;
      if (Plain ? Code == 0 : Code != ScriptType::Integer) return false;
    } else if (Plain) {
      const TQorScript_Slot* Slot = Source <= Top ? Stack.FindSlot(Source) : nullptr;
      if (Slot == nullptr || !Slot->CopyAsScalar(Code, Scalar)) return false;
    } else {
      int64_t Left;
      if (!ReadInteger32(Stack, Source, Top, Left)) return false;
      Code = ScriptType::Integer;
      Scalar = static_cast<uint32_t>(Left);
    }
    if (!Plain) Scalar = AddOrSubtract(static_cast<int32_t>(Scalar), Piece[2].A, Piece[3].Mode);
    return true;
  };
  const TQorScript_RunStep* Piece = At + Results + 1;
  if constexpr (Inline) {
    // The slots above the top are empty and none is an argument's source: each argument goes
    // straight into its own, which are emptied again where a later one fails.
    if (Stack.MayHoldAbove()) return false;
    // Through a pointer: the bytes stored would make the compiler reload the stack's data.
    TQorScript_Slot* const Frame = &Stack.KnownRawSlot(Top + 1);
    TQorScript_Slot* const Pushed = Frame + Results + 1;
#pragma GCC unroll 8
    for (int32_t Argument = 0; Argument < Arguments; ++Argument) {
      if (!Read(Argument, Piece, Pushed[Argument].Code, Pushed[Argument].Bits)) {
        for (int32_t Written = 0; Written <= Argument; ++Written) Pushed[Written].Code = 0;
        return false;
      }
      Piece += ((Changed >> Argument) & 1) == 0 ? 2 : 4;
    }
    if (Results != 0) Frame[0].SetInline(At[0].Mode, static_cast<uint32_t>(At[0].A));
    Frame[Results].SetInline(ScriptType::Cardinal, static_cast<uint32_t>(At[Results].A));
    PushFrameLocals(Pushed + Arguments, At, Index, Locals);
  } else {
    uint8_t Codes[ArgumentPiece::Most];
    uint32_t Bits[ArgumentPiece::Most];
#pragma GCC unroll 8
    for (int32_t Argument = 0; Argument < Arguments; ++Argument) {
      if (!Read(Argument, Piece, Codes[Argument], Bits[Argument])) return false;
      Piece += ((Changed >> Argument) & 1) == 0 ? 2 : 4;
    }
    // A changed copy's constant, pushed and popped above the frame, leaves that slot empty.
    const bool ChangedLast = ((Changed >> (Arguments - 1)) & 1) != 0;
    TQorScript_Slot* const Pushed =
        PushFrameHead(Stack, At, Top, Results, Slots + (ChangedLast ? 1 : 0) + Locals);
#pragma GCC unroll 8
    for (int32_t Argument = 0; Argument < Arguments; ++Argument) {
      Pushed[Argument].SetInline(Codes[Argument], Bits[Argument]);
    }
    PushFrameLocals(Pushed + Arguments, At, Index, Locals);
  }
  Stack.Top = static_cast<int32_t>(Top + Slots + Locals);
  return true;
}
// ArgumentFrame At of Arguments aliases (var arguments) and, where Constants, constants: the frame
// pushed as its instructions push it, each alias sharing its variable's record (an inline
// scalar's is made first). False, with nothing changed, where the stack lacks room or an aliased
// slot is not one below the frame.
template <int32_t Arguments, bool Constants>
[[gnu::always_inline]] inline bool PushAliasFrame(TQorScript_Stack& Stack,
                                                  const TQorScript_RunStep* At, int32_t Index,
                                                  int32_t Locals) {
  const int64_t Top = Stack.Top;
  const int32_t Results = At->LowestTop & 1;
  const int64_t Slots = Results + 1 + Arguments;
  if (!Stack.HasRoomFor(Slots + Locals)) return false;
  // Each argument's pushs, or the incm of its alias and the slot aliased.
  const TQorScript_RunStep* Parts[Arguments];
  TQorScript_Slot* Aliased[Arguments] = {};
  const TQorScript_RunStep* Part = At + Results + 1;
#pragma GCC unroll 8
  for (int32_t Argument = 0; Argument < Arguments; ++Argument) {
    Parts[Argument] = Part;
    if (Constants && Part->Opcode == Opcode::Pushs) {
      ++Part;
      continue;
    }
    // Named from the top its incm leaves.
    const int64_t Source = SlotAddress(Part[1], Top + Results + 2 + Argument);
    if (static_cast<uint64_t>(Source) > static_cast<uint64_t>(Top)) return false;
    Aliased[Argument] = &Stack.KnownRawSlot(Source);
    Part += 2;
  }
  TQorScript_Slot* const Pushed = PushFrameHead(Stack, At, Top, Results, Slots + Locals);
#pragma GCC unroll 8
  for (int32_t Argument = 0; Argument < Arguments; ++Argument) {
    if (Constants && Parts[Argument]->Opcode == Opcode::Pushs) {
      Pushed[Argument].SetInline(Parts[Argument]->Mode, static_cast<uint32_t>(Parts[Argument]->A));
    } else {
      Pushed[Argument].Ref = Aliased[Argument]->Record();
    }
  }
  PushFrameLocals(Pushed + Arguments, At, Index, Locals);
  Stack.Top = static_cast<int32_t>(Top + Slots + Locals);
  return true;
}
// An ArgumentFrame of copies whose slots are not all inline scalars: its plain path that reads
// records too, out of line.
template <int32_t Arguments, bool WithLocals>
[[gnu::noinline]] int32_t RunRecordArgumentFrame(TQorScript_Stack& Stack,
                                                 const TQorScript_RunStep* At, int32_t Index) {
  const int32_t Locals = WithLocals ? At->SystemFunction : 0;
  return PushArgumentFrame<Arguments, false>(Stack, At, Index, Locals)
             ? At[At->Length - 1].A + Locals
             : -1;
}
// The plain path of an ArgumentFrame of Arguments arguments of its Pieces (ArgumentPiece::Copy
// for copies, Alias for aliases alone, Constant for aliases and constants), its Run, chosen by its
// Depth and pieces, and, where WithLocals, pushing its callee's locals too (its SystemFunction):
// the index that runs next, or -1 where its push does not take it.
template <int32_t Arguments, uint8_t Pieces, bool WithLocals>
int32_t RunArgumentFrame(TQorScript_Stack& Stack, const TQorScript_RunStep* At,
                         int32_t Index) {
  const int32_t Locals = WithLocals ? At->SystemFunction : 0;
  bool Pushed;
  if constexpr (Pieces == ArgumentPiece::Copy) {
    // Inline scalars need no calls and fewer checks; records take the path out of line.
    if (!PushArgumentFrame<Arguments, true>(Stack, At, Index, Locals)) {
      return RunRecordArgumentFrame<Arguments, WithLocals>(Stack, At, Index);
    }
    Pushed = true;
  } else {
    Pushed =
        PushAliasFrame<Arguments, Pieces == ArgumentPiece::Constant>(Stack, At, Index, Locals);
  }
  return Pushed ? At[At->Length - 1].A + Locals : -1;
}

// The plain path of a GlobalFrame (run_steps.h) whose pushs are all of inline kinds, its Run,
// and, where WithLocals, pushing its callee's locals too (its SystemFunction): the frame pushed as
// its instructions push it, each global read from its slot below the frame; the index that runs
// next, or -1, with nothing changed, where the stack lacks room or a global's slot is above the
// top or holds no plain 32-bit kind (the machine's own path takes the others).
template <bool WithLocals>
int32_t RunGlobalFrame(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int32_t Locals = WithLocals ? At->SystemFunction : 0;
  const int32_t Length = At->Length - 1;
  const int64_t Top = Stack.Top;
  if (!Stack.HasRoomFor(Length + Locals) || Stack.MayHoldAbove()) return -1;
  // Through a pointer: the bytes stored would make the compiler reload the stack's data. The
  // globals lie at or below the top, the frame above it: the writes leave the reads alone.
  TQorScript_Slot* const Frame = &Stack.KnownRawSlot(Top + 1);
  for (int32_t Piece = 0; Piece < Length; ++Piece) {
    const TQorScript_RunStep& Part = At[Piece];
    if (Part.Opcode == Opcode::Pushs) {
      Frame[Piece].SetInline(Part.Mode, static_cast<uint32_t>(Part.A));
      continue;
    }
    uint8_t Code;
    uint32_t Bits;
    if (!ReadPlain32(Stack, Part.A, Top, Code, Bits)) {
      // The slots written above the top are empty again.
      for (int32_t Written = 0; Written < Piece; ++Written) Frame[Written].Code = 0;
      return -1;
    }
    Frame[Piece].SetInline(Code, Bits);
  }
  PushFrameLocals(Frame + Length, At, Index, Locals);
  Stack.Top = static_cast<int32_t>(Top + Length + Locals);
  return At[Length].A + Locals;
}

// A pushs of an inline kind (B = 0): its constant pushed. False, with nothing changed, where the
// stack lacks room.
[[gnu::always_inline]] inline bool PushInlineConstant(TQorScript_Stack& Stack,
                                                      const TQorScript_RunStep* At) {
  if (!Stack.HasRoomFor(1)) return false;
  const int64_t Top = int64_t{Stack.Top} + 1;
  TQorScript_Slot& Slot = Stack.KnownRawSlot(Top);
  Slot.Empty();
  Slot.SetInline(At->Mode, static_cast<uint32_t>(At->A));
  Stack.Top = static_cast<int32_t>(Top);
  return true;
}
// incm 1; moves, B = 0, of a slot at most the top before the incm (a verified absolute slot or a
// slot below): the alias pushed, sharing the variable's record (an inline scalar's is made
// first). False, with nothing changed, where the stack lacks room or the slot is another.
[[gnu::always_inline]] inline bool PushAlias(TQorScript_Stack& Stack,
                                             const TQorScript_RunStep* At) {
  const int64_t Top = Stack.Top;
  const int64_t Source = SlotAddress(At[1], Top + 1);
  if (static_cast<uint64_t>(Source) > static_cast<uint64_t>(Top) || !Stack.HasRoomFor(1)) {
    return false;
  }
  TQorScript_ValueRef Shared = Stack.KnownRawSlot(Source).Record();
  TQorScript_Slot& Alias = Stack.KnownRawSlot(Top + 1);
  Alias.Empty();
  Alias.Ref = std::move(Shared);
  Stack.Top = static_cast<int32_t>(Top + 1);
  return true;
}
// The plain path of a SteppedFrame (run_steps.h): the head, then each argument by its step's
// plain path, one after the other as the instructions push them: the call's target. Where a piece
// does not take its plain path, the frame stops there, with the pieces before it pushed, and gives
// the piece's index, whose step runs next; -1, with nothing changed, where the stack lacks room
// for the head. Where WithLocals (an ArgumentFrame of such pieces), the pushs of its callee's
// locals (its SystemFunction) run after the pieces, and the index after them runs next (the
// call's target where the stack lacks room for them); a piece that does not take its plain path
// empties the frame's slots again and gives -1, as the pieces change nothing but their own slots
// (an alias may give its variable a record, which holds the same value).
template <bool WithLocals>
int32_t RunSteppedFrame(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  const int32_t Results = At->LowestTop & 1;
  if (!Stack.HasRoomFor(Results + 1)) return -1;
  PushFrameHead(Stack, At, Top, Results, Results + 1);
  Stack.Top = static_cast<int32_t>(Top + Results + 1);
  const TQorScript_RunStep* const Call = At + At->Length - 1;
  const TQorScript_RunStep* Piece = At + Results + 1;
  do {
    const int32_t Next = static_cast<int32_t>(Index + (Piece - At));
    bool Pushed;
    int32_t Length = 1;
    switch (Piece->Kind) {
      case RunStep::ExpressionPush:
        Pushed = Piece->Run(Stack, Piece, Next) >= 0;
        Length = Piece->Length;
        break;
      case RunStep::PushCopy:
        Pushed = PushSlotCopy(Stack, int64_t{Stack.Top} + 1 + Piece[1].A);
        Length = 2;
        break;
      case RunStep::CopyOperator: {
        int32_t After;
        Pushed = CopyOperator(Stack, Piece, Next, After);
        Length = 4;
        break;
      }
      case RunStep::Aliases:
        Pushed = PushAlias(Stack, Piece);
        Length = 2;
        break;
      default:  // a pushs or a gvar
        Pushed = Piece->Opcode == Opcode::Pushs
                     ? PushInlineConstant(Stack, Piece)
                     : PushSlotCopy(Stack, SlotAddress(*Piece, Stack.Top));
        break;
    }
    if (!Pushed) [[unlikely]] {
      if constexpr (!WithLocals) return Next;
      for (int64_t Slot = Stack.Top; Slot > Top; --Slot) Stack.EmptyKnownSlot(Slot);
      Stack.Top = static_cast<int32_t>(Top);
      return -1;
    }
    Piece += Length;
  } while (Piece != Call);
  if constexpr (WithLocals) {
    const int32_t Locals = At->SystemFunction;
    const int64_t Pushed = Stack.Top;
    if (!Stack.HasRoomFor(Locals)) return Call->A;
    TQorScript_Slot* const Slots = &Stack.KnownRawSlot(Pushed + 1);
    if (Stack.MayHoldAbove()) [[unlikely]] {
      for (int32_t Local = 0; Local < Locals; ++Local) Slots[Local].Empty();
    }
    PushFrameLocals(Slots, At, Index, Locals);
    Stack.Top = static_cast<int32_t>(Pushed + Locals);
    return Call->A + Locals;
  }
  return Call->A;
}

// A frame's pushs At of a kind that needs a record (a Boolean function's result, say), then the
// frame whose step is the next (run_steps.h): the record pushed as the general path pushes it,
// then that frame by its Run. Its Run's index; -1, with nothing changed, where the stack lacks
// room or the frame's Run gives -1.
inline int32_t RunAfterRecordPush(TQorScript_Stack& Stack, const TQorScript_RunStep* At,
                                  int32_t Index) {
  if (!Stack.HasRoomFor(1)) return -1;
  const int64_t Top = int64_t{Stack.Top} + 1;
  TQorScript_Slot& Slot = Stack.KnownRawSlot(Top);
  Slot.Empty();
  TQorScript_ValueRef Constant(NewValue(At->Mode));
  StoreOperand(*Constant, At->A, 0, At->Mode);
  Slot.Ref = std::move(Constant);
  Stack.Top = static_cast<int32_t>(Top);
  const int32_t Next = At[1].Run(Stack, At + 1, Index + 1);
  if (Next < 0) {
    Slot.Empty();
    Stack.Top = static_cast<int32_t>(Top - 1);
  }
  return Next;
}

// After PushCallFrame, whose room check covered it: the callee's first step at Next, when it
// compares a copy of the argument with a constant and jumps (CopyCompareJump, CopyTestJump on the
// top), runs at once on the argument it knows; so does a CopyStore where it goes on, when that
// stores the argument into the frame's result ("result := n"). Returns whether it ran the store,
// after which the function may return. Only where no budget counts the steps.
[[gnu::always_inline]] inline bool CallEntry(TQorScript_Slot* Frame,
                                             const TQorScript_RunStep* Steps, int32_t Argument,
                                             int32_t& Next) {
  const TQorScript_RunStep* Entry = Steps + Next;
  int32_t Length;
  if (Entry->Kind == RunStep::CopyCompareJump) {
    Length = 5;
  } else if (Entry->Kind == RunStep::CopyTestJump) {
    Length = 7;
  } else {
    return false;
  }
  if (Entry[1].A != -1) return false;
  // The copy and the constant were pushed and popped again above the argument (Frame[2]); the
  // frame emptied the first of their slots.
  Frame[4].Empty();
  Next = AfterCondition(RelateIntegers(Argument, Entry[2].A, Entry[3].Mode), Entry[Length - 1],
                        Next + Length);
  // incm 1; copys -1 (the argument); svar -3 (the result, below the copy and the argument's
  // frame): its copy's slot is the emptied Frame[3], the result holds the frame's inline scalar.
  const TQorScript_RunStep* Store = Steps + Next;
  if (Store->Kind != RunStep::CopyStore || Store[1].A != -1 || Store[2].Mode == 1 ||
      Store[2].A != -3) {
    return false;
  }
  Frame[0].Code = ScriptType::Integer;
  Frame[0].Bits = static_cast<uint32_t>(Argument);
  Next += 3;
  return true;
}

// After CallEntry ran the callee's "result := argument": the return at Next (a disc of the
// frame's return address, or a jump to one), when that address (a cardinal the CallFrame step
// At pushed) leads to two pops, which pop the argument and the address. The frame's slots hold
// the inline scalars it wrote: the call ends with the result on top. Steps holds Size
// instructions; false, with nothing changed, for any other return.
[[gnu::always_inline]] inline bool ReturnToFrame(TQorScript_Stack& Stack, TQorScript_Slot* Frame,
                                                 const TQorScript_RunStep* At,
                                                 const TQorScript_RunStep* Steps, size_t Size,
                                                 int32_t& Next) {
  const TQorScript_RunStep* Then = Steps + Next;
  const TQorScript_RunStep* Return = Then->Kind == RunStep::JumpReturn ? Steps + Then->A : Then;
  if (Return->Opcode != Opcode::Disc || Return->A != -1 || At[1].Mode != ScriptType::Cardinal) {
    return false;
  }
  const int64_t Resume = int64_t{At[1].A} + 1;
  if (static_cast<uint64_t>(Resume) >= Size || Steps[Resume].Kind != RunStep::Pops ||
      Steps[Resume].Length != 2) {
    return false;
  }
  Frame[1].Code = 0;
  Frame[2].Code = 0;
  Stack.Top -= 2;
  Next = static_cast<int32_t>(Resume + 2);
  return true;
}

// opr +/-; svar Z (B = 0): the two 32-bit integers on top are added or subtracted into the lower
// one in place (every alias sees it), which is then stored into Z; both are popped. Z must be a
// slot that the opr leaves.
[[gnu::always_inline]] inline bool OperatorPopStore(TQorScript_Stack& Stack,
                                                    const TQorScript_RunStep* At, int32_t Index,
                                                    int32_t& Next) {
  const int64_t Top = Stack.Top;
  uint8_t LeftCode;
  uint8_t RightCode;
  uint32_t LeftBits;
  uint32_t RightBits;
  if (!ReadPlain32(Stack, Top - 1, Top, LeftCode, LeftBits) ||
      !ReadPlain32(Stack, Top, Top, RightCode, RightBits) || LeftCode != ScriptType::Integer ||
      RightCode != ScriptType::Integer) {
    return false;
  }
  TQorScript_Slot* Dest = ExistingSlot(Stack, SlotAddress(At[1], Top - 1), Top - 1);
  if (Dest == nullptr) return false;
  const uint32_t Sum = AddOrSubtract(static_cast<int32_t>(LeftBits),
                                     static_cast<int32_t>(RightBits), At[0].Mode);
  StorePlain32(Stack.KnownRawSlot(Top - 1), ScriptType::Integer, Sum);
  StorePlain32(*Dest, ScriptType::Integer, Sum);
  Stack.EmptyKnownSlot(Top);
  Stack.EmptyKnownSlot(Top - 1);
  Stack.Top = static_cast<int32_t>(Top - 2);
  Next = Index + 2;
  return true;
}

// gvar X; gvar Y; comp R; jumpc T.
template <bool Settled = false>
[[gnu::always_inline]] inline bool CompareJump(TQorScript_Stack& Stack,
                                               const TQorScript_RunStep* At, int32_t Index,
                                               int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  int64_t Right;
  if ((!Settled && !Stack.HasRoomFor(2)) ||
      !ReadInteger(Stack, SlotAddress(At[0], Top), Top, Left) ||
      !ReadInteger(Stack, SlotAddress(At[1], Top + 1), Top, Right)) {
    return false;
  }
  if (!Settled) EmptyPushed<2>(Stack, Top);
  Next = AfterCondition(expression::Relates(Left, Right, At[2]), At[3], Index + 4);
  return true;
}

// After the step of a for loop took its plain path: the compare at the loop's head, where it
// jumps back to, runs at once when it takes the plain path, saving a trip through the dispatch.
// The step left room for the compare's pushes and the slots above the top empty. Only where no
// budget counts the steps.
[[gnu::always_inline]] inline void LoopHead(TQorScript_Stack& Stack,
                                            const TQorScript_RunStep* Steps, int32_t& Next) {
  const TQorScript_RunStep* Head = Steps + Next;
  if (Head->Kind == RunStep::CompareJump) CompareJump<true>(Stack, Head, Next, Next);
}

// gvar Y; comp R; jumpc T: compares the top with Y and pops it.
[[gnu::always_inline]] inline bool TopCompareJump(TQorScript_Stack& Stack,
                                                  const TQorScript_RunStep* At, int32_t Index,
                                                  int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  int64_t Right;
  if (!Stack.HasRoomFor(1) || !ReadInteger(Stack, Top, Top, Left) ||
      !ReadInteger(Stack, SlotAddress(At[0], Top), Top, Right)) {
    return false;
  }
  Stack.EmptyKnownSlot(Top + 1);
  Stack.EmptyKnownSlot(Top);
  Stack.Top = static_cast<int32_t>(Top - 1);
  Next = AfterCondition(expression::Relates(Left, Right, At[1]), At[2], Index + 3);
  return true;
}

// pushs integer K; comp R; jumpc T (Length 3), or with pushs integer 0; comp <> before the
// jumpc (Length 5, which tests the same byte): compares the top with K and pops it.
template <int32_t Length>
[[gnu::always_inline]] inline bool ConstantCompareJump(TQorScript_Stack& Stack,
                                                       const TQorScript_RunStep* At,
                                                       int32_t Index, int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  if (!Stack.HasRoomFor(1) || !ReadInteger(Stack, Top, Top, Left)) return false;
  Stack.EmptyKnownSlot(Top + 1);
  Stack.EmptyKnownSlot(Top);
  Stack.Top = static_cast<int32_t>(Top - 1);
  Next = AfterCondition(expression::Relates(Left, At[0].A, At[1]), At[Length - 1], Index + Length);
  return true;
}

// The value of X, the variable the test At (ReadTestJump) reads, on a stack whose top is Top;
// false where it is not of an integer kind.
[[gnu::always_inline]] inline bool ReadTested(const TQorScript_Stack& Stack,
                                              const TQorScript_RunStep* At, int64_t Top,
                                              int64_t& Value) {
  const int64_t Address = SlotAddress(*At, Top);
  if (Address > Top || !Stack.Holds(Address)) return false;
  const TQorScript_Slot& Slot = Stack.KnownRawSlot(Address);
  uint32_t Bits;
  if (expression::IntegerIn(Slot, Bits)) [[likely]] {
    Value = static_cast<int32_t>(Bits);
    return true;
  }
  expression::TNumber Number;
  if (!expression::ReadSlot<true>(Slot, Number) || Number.Code() == ScriptType::Single) {
    return false;
  }
  Value = expression::IntegerOf(Number);
  return true;
}

// Where the test At at Index goes on when X's value is Value.
[[gnu::always_inline]] inline int32_t AfterTest(const TQorScript_RunStep* At, int32_t Index,
                                                int64_t Value) {
  const int32_t Length = At->Length;
  return AfterCondition(expression::Relates(Value, At[1].A, At[2]), At[Length - 1],
                        Index + Length);
}

// ReadTested, on a stack with room for the test's two pushes, whose slots it empties.
[[gnu::always_inline]] inline bool ReadForTest(TQorScript_Stack& Stack,
                                               const TQorScript_RunStep* At, int64_t Top,
                                               int64_t& Value) {
  if (!Stack.HasRoomFor(2) || !ReadTested(Stack, At, Top, Value)) return false;
  EmptyPushed<2>(Stack, Top);
  return true;
}

// gvar X (B = 0); pushs integer K; comp R; jumpc T (ReadTestJump, Length 4, or 6 with pushs
// integer 0; comp <> before the jumpc, which tests the same byte): continues at T unless X R K, X
// of an integer kind.
[[gnu::always_inline]] inline bool ReadTestJump(TQorScript_Stack& Stack,
                                                const TQorScript_RunStep* At, int32_t Index,
                                                int32_t& Next) {
  int64_t Value;
  if (!ReadForTest(Stack, At, Stack.Top, Value)) return false;
  Next = AfterTest(At, Index, Value);
  return true;
}

// The plain path of a ReadTestJump at Index where no budget counts the steps: the tests that its
// target or its continuation starts run with it, as long as each takes its plain path (a case
// statement tries its labels so, or looks the value up in its table; a while loop's condition
// goes on into its body's test). The steps follow one another in memory, so each is found from
// At. A test of the variable the one before it read (a case statement's next label) compares the
// value read then: tests change no variable. -1 where the first does not take its plain path.
// Tabled: the test heads a case statement's table.
// The tests that follow the test At at Index, which goes on at Next, X holding Value there:
// RunReadTests's loop, on its own so that a test followed by none saves no registers for it.
[[gnu::noinline]] inline int32_t RunFollowingTests(TQorScript_Stack& Stack,
                                                   const TQorScript_RunStep* At, int32_t Index,
                                                   int32_t Next, int64_t Value) {
  const int64_t Top = Stack.Top;
  for (;;) {
    const TQorScript_RunStep* Then = At + (Next - Index);
    if (Then->Kind != RunStep::ReadTestJump) return Next;
    if (SlotAddress(*Then, Top) != SlotAddress(*At, Top) &&
        !ReadTested(Stack, Then, Top, Value)) {
      return Next;
    }
    At = Then;
    Index = Next;
    Next = AfterTest(At, Index, Value);
  }
}

// Next, where the test At at Index goes on, X holding Value, or where the tests that start there
// lead.
[[gnu::always_inline]] inline int32_t AfterTests(TQorScript_Stack& Stack,
                                                 const TQorScript_RunStep* At, int32_t Index,
                                                 int32_t Next, int64_t Value) {
  if (At[Next - Index].Kind != RunStep::ReadTestJump) return Next;
  return RunFollowingTests(Stack, At, Index, Next, Value);
}

template <bool Tabled>
int32_t RunReadTests(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index);
// RunReadTests once the slots above the top are emptied: out of line, so that the tests, which
// nearly never find them held, save no registers for it.
template <bool Tabled>
[[gnu::cold, gnu::noinline]] int32_t EmptyAndRunReadTests(TQorScript_Stack& Stack,
                                                          const TQorScript_RunStep* At,
                                                          int32_t Index) {
  EmptyPushed<2>(Stack, Stack.Top);
  return RunReadTests<Tabled>(Stack, At, Index);
}

template <bool Tabled>
int32_t RunReadTests(TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Index) {
  const int64_t Top = Stack.Top;
  int64_t Value;
  if (!Stack.HasRoomFor(2) || !ReadTested(Stack, At, Top, Value)) return -1;
  if (HeldAbove<2>(Stack, Top) != 0) [[unlikely]] {
    return EmptyAndRunReadTests<Tabled>(Stack, At, Index);
  }
  return AfterTests(Stack, At, Index, Tabled ? CaseTarget(At, Value) : AfterTest(At, Index, Value),
                    Value);
}

// pushs integer K; comp R: the top becomes the byte of top R K.
[[gnu::always_inline]] inline bool ConstantCompare(TQorScript_Stack& Stack,
                                                   const TQorScript_RunStep* At, int32_t Index,
                                                   int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  if (!Stack.HasRoomFor(1) || !ReadInteger(Stack, Top, Top, Left)) return false;
  Stack.EmptyKnownSlot(Top + 1);
  const bool Answer = expression::Relates(Left, At[0].A, At[1]);
  RenewValue(Stack.Slot(Top), ScriptType::Byte).Set(static_cast<uint8_t>(Answer ? 1 : 0));
  Next = Index + 2;
  return true;
}

// pushs integer K; opr +/-: the 32-bit integer on top changes in place (every alias sees it).
[[gnu::always_inline]] inline bool ConstantOperator(TQorScript_Stack& Stack,
                                                    const TQorScript_RunStep* At, int32_t Index,
                                                    int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  if (!Stack.HasRoomFor(1) || !ReadInteger32(Stack, Top, Top, Left)) return false;
  Stack.EmptyKnownSlot(Top + 1);
  Stack.Find(Top)->Set(AddOrSubtract(Left, At[0].A, At[1].Mode));
  Next = Index + 2;
  return true;
}

// gvar X; gvar Y; opr +/-; svar Z: Z := X +/- Y.
template <bool Settled = false>
[[gnu::always_inline]] inline bool OperatorStore(TQorScript_Stack& Stack,
                                                 const TQorScript_RunStep* At, int32_t Index,
                                                 int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Left;
  int64_t Right;
  if ((!Settled && !Stack.HasRoomFor(2)) ||
      !ReadInteger32(Stack, SlotAddress(At[0], Top), Top, Left) ||
      !ReadInteger(Stack, SlotAddress(At[1], Top + 1), Top, Right)) {
    return false;
  }
  TQorScript_Value* Dest = ExistingValue(Stack, SlotAddress(At[3], Top + 1), Top);
  if (Dest == nullptr) return false;
  CopyInteger(AddOrSubtract(Left, Right, At[2].Mode), *Dest);
  if (!Settled) EmptyPushed<2>(Stack, Top);
  Next = Index + 4;
  return true;
}

// gvar X; gvar Y; pushs integer K; opr +/-; svar Z; gvar W; comp R; jumpc T: the step of a for
// loop, Z := Y +/- K, then the old X against the new W.
template <bool Settled = false>
[[gnu::always_inline]] inline bool CountStep(TQorScript_Stack& Stack,
                                             const TQorScript_RunStep* At, int32_t Index,
                                             int32_t& Next) {
  const int64_t Top = Stack.Top;
  int64_t Old;
  int64_t Counter;
  int64_t Bound;
  if ((!Settled && !Stack.HasRoomFor(3)) ||
      !ReadInteger(Stack, SlotAddress(At[0], Top), Top, Old) ||
      !ReadInteger32(Stack, SlotAddress(At[1], Top + 1), Top, Counter)) {
    return false;
  }
  const int64_t Compared = SlotAddress(At[5], Top + 1);
  TQorScript_Value* Dest = ExistingValue(Stack, SlotAddress(At[4], Top + 2), Top);
  // W is checked before the store and read after it, as the instructions read it.
  if (Dest == nullptr || !ReadInteger(Stack, Compared, Top, Bound)) return false;
  CopyInteger(AddOrSubtract(Counter, At[2].A, At[3].Mode), *Dest);
  ReadInteger(Stack, Compared, Top, Bound);
  if (!Settled) EmptyPushed<3>(Stack, Top);
  Next = AfterCondition(expression::Relates(Old, Bound, At[6]), At[7], Index + 8);
  return true;
}

// Where the head at Next, which reads the counter first, goes after a count on a stack of top Top
// that left Counter there, room for the compare's pushes and the slots above the top empty: the
// compare on a 32-bit integer bound (only the other side is read), or the head itself where the
// bound is anything else.
[[gnu::always_inline]] inline int32_t CounterHead(TQorScript_Stack& Stack,
                                                  const TQorScript_RunStep* Steps, int32_t Next,
                                                  int64_t Top, int32_t Counter) {
  const TQorScript_RunStep* Head = Steps + Next;
  const int64_t BoundAt = SlotAddress(Head[1], Top + 1);
  uint32_t Bound;
  if (static_cast<uint64_t>(BoundAt) > static_cast<uint64_t>(Top) ||
      !expression::IntegerIn(Stack.KnownRawSlot(BoundAt), Bound)) {
    return Next;
  }
  return AfterCondition(AnswerIntegers(Counter, static_cast<int32_t>(Bound), Head[2].Depth),
                        Head[3], Next + 4);
}

// CountStep whose X, Y, Z and W are one slot of the frame (Depth 1: the for loop on a local or
// parameter) at Index, on the 32-bit integer its slot holds inline, changed in place, and where
// it goes on to a head that reads the counter first (LowestTop 1), the compare there on a 32-bit
// integer bound: where the run goes on (the head itself where it does not take that path), or
// -1, with nothing changed, where the slot holds anything else or the stack lacks room for the
// sequence's pushes. Out of line, so that the steps loop keeps its registers.
[[gnu::noinline]] inline int32_t CountInSlotAndHead(TQorScript_Stack& Stack,
                                                    const TQorScript_RunStep* Steps,
                                                    int32_t Index) {
  const TQorScript_RunStep* At = Steps + Index;
  const int64_t Top = Stack.Top;
  const int64_t Slot = Top + At->A;
  if (Slot < 0 || !Stack.HasRoomFor(3)) return -1;
  TQorScript_Slot& Held = Stack.KnownRawSlot(Slot);
  if (Held.Code != ScriptType::Integer) return -1;
  const int32_t Old = static_cast<int32_t>(Held.Bits);
  const int32_t Counter = static_cast<int32_t>(AddOrSubtract(Old, At[2].A, At[3].Mode));
  Held.Bits = static_cast<uint32_t>(Counter);
  EmptyPushed<3>(Stack, Top);
  // The old value against the new one: true where the counter wrapped, which ends the loop.
  if (expression::Relates(Old, Counter, At[6])) return Index + 8;
  const int32_t Next = At[7].A;
  if (At->LowestTop != 1) return Next;
  return CounterHead(Stack, Steps, Next, Top, Counter);
}

// The count step (CountStep) at Index and, where it goes on to its head, the compare there, as
// LoopHead runs it; only where no budget counts the steps (after an expression step and in a
// loop's passes: in the machine's own handler it would cost calls their registers). The head of a
// count step of LowestTop 1 reads its counter first: after the count's 32-bit path it takes the
// value stored there and reads only the other side, a 32-bit integer. False, with nothing
// changed, when the count does not take its plain path.
template <bool Settled = false>
[[gnu::always_inline]] inline bool CountAndHead(TQorScript_Stack& Stack,
                                                const TQorScript_RunStep* Steps, int32_t Index,
                                                int32_t& Next) {
  const TQorScript_RunStep* At = Steps + Index;
  if (At->Depth != 0) {
    if (const int32_t After = CountInSlotAndHead(Stack, Steps, Index); After >= 0) {
      Next = After;
      return true;
    }
  }
  expression::TCounted Counted;
  if (!expression::Count(Stack, At, Index, Next, &Counted) &&
      !CountStep<Settled>(Stack, At, Index, Next)) {
    return false;
  }
  if (Counted.Held && At->LowestTop == 1 && Next == At[7].A) {
    // The count left room for the head's pushes and the slots above the top empty.
    const TQorScript_RunStep* Head = Steps + Next;
    const int64_t Top = Stack.Top;
    const int64_t BoundAt = SlotAddress(Head[1], Top + 1);
    uint32_t Bound;
    if (static_cast<uint64_t>(BoundAt) <= static_cast<uint64_t>(Top) &&
        expression::IntegerIn(Stack.KnownRawSlot(BoundAt), Bound)) {
      Next = AfterCondition(AnswerIntegers(Counted.Counter, static_cast<int32_t>(Bound),
                                           Head[2].Depth),
                            Head[3], Next + 4);
      return true;
    }
  }
  LoopHead(Stack, Steps, Next);
  return true;
}

// The plain 32-bit integer in absolute slot Slot, verified below kVerifiedSlots; nullptr for
// anything else.
[[gnu::always_inline]] inline TQorScript_Value* GlobalInteger(TQorScript_Stack& Stack,
                                                              int32_t Slot) {
  TQorScript_Value* Value = Stack.KnownSlot(Slot).Get();
  return Value != nullptr && Value->TypeRef == nullptr && Value->TypeCode == ScriptType::Integer
             ? Value
             : nullptr;
}

// CountStep on one global G: G := G +/- K, then the old G against the new one.
template <bool Settled = false>
[[gnu::always_inline]] inline bool GlobalCountStep(TQorScript_Stack& Stack,
                                                   const TQorScript_RunStep* At,
                                                   int32_t Index, int32_t& Next) {
  const int64_t Top = Stack.Top;
  TQorScript_Value* Counter = GlobalInteger(Stack, At[0].A);
  // The slot must also be one the sequence did not push, as every read of CountStep demands.
  if (Counter == nullptr || (!Settled && (At[0].A > Top || !Stack.HasRoomFor(3)))) return false;
  const int32_t Old = Counter->Get<int32_t>();
  const uint32_t New = AddOrSubtract(Old, At[2].A, At[3].Mode);
  Counter->Set(New);
  if (!Settled) EmptyPushed<3>(Stack, Top);
  Next = AfterCondition(expression::Relates(Old, static_cast<int32_t>(New), At[6]), At[7],
                        Index + 8);
  return true;
}

// GlobalCountStep at Index on a 32-bit integer changed in place, and where the loop goes round to
// a head that reads the counter first (LowestTop 1), the compare there on a 32-bit integer bound:
// where the run goes on (the head itself where it does not take that path), or -1, with nothing
// changed, where the global holds anything else or the stack lacks room for the sequence's pushes.
// Only where no budget counts the steps.
[[gnu::always_inline]] inline int32_t GlobalCountInPlaceAndHead(TQorScript_Stack& Stack,
                                                                const TQorScript_RunStep* Steps,
                                                                int32_t Index) {
  const TQorScript_RunStep* At = Steps + Index;
  const int64_t Top = Stack.Top;
  // The slot must also be one the sequence did not push, as every read of CountStep demands.
  if (At->A > Top || !Stack.HasRoomFor(3)) return -1;
  TQorScript_Slot& Held = Stack.KnownRawSlot(At->A);
  // The counter's 32 bits: inline, or in a plain integer record.
  void* Bits = &Held.Bits;
  if (Held.Code != ScriptType::Integer) {
    TQorScript_Value* Value = Held.Ref.Get();
    if (Held.Code != 0 || Value == nullptr || Value->TypeRef != nullptr ||
        Value->TypeCode != ScriptType::Integer) {
      return -1;
    }
    Bits = Value->Payload;
  }
  int32_t Old;
  std::memcpy(&Old, Bits, sizeof Old);
  const uint32_t Counter = AddOrSubtract(Old, At[2].A, At[3].Mode);
  std::memcpy(Bits, &Counter, sizeof Counter);
  EmptyPushed<3>(Stack, Top);
  // The old value against the new one: true where the counter wrapped, which ends the loop.
  if (expression::Relates(Old, static_cast<int32_t>(Counter), At[6])) return Index + 8;
  const int32_t Next = At[7].A;
  if (At->LowestTop != 1) return Next;
  return CounterHead(Stack, Steps, Next, Top, static_cast<int32_t>(Counter));
}

// GlobalCountStep at Index, and where it goes on to its head (the loop goes round), the compare
// there: unsettled, as GlobalCountInPlaceAndHead runs them; settled, as LoopHead runs it, where a
// head that reads the counter first (LowestTop 1), as the head of a for loop on a global does,
// takes the counter's new value without reading the global again. Only where no budget counts the
// steps. False, with nothing changed, when the count does not take its plain path; Next is the
// head when the compare does not.
template <bool Settled = false>
[[gnu::always_inline]] inline bool GlobalCountAndHead(TQorScript_Stack& Stack,
                                                      const TQorScript_RunStep* Steps,
                                                      int32_t Index, int32_t& Next) {
  if constexpr (!Settled) {
    const int32_t After = GlobalCountInPlaceAndHead(Stack, Steps, Index);
    if (After < 0) return false;
    Next = After;
    return true;
  }
  const TQorScript_RunStep* At = Steps + Index;
  if (!GlobalCountStep<Settled>(Stack, At, Index, Next)) return false;
  if (Next != At[7].A) return true;
  if (At->LowestTop != 1) {
    LoopHead(Stack, Steps, Next);
    return true;
  }
  // The count left room for the compare's pushes and the slots above the top empty.
  const TQorScript_RunStep* Head = Steps + Next;
  const int64_t Top = Stack.Top;
  int64_t Right;
  if (!ReadInteger(Stack, SlotAddress(Head[1], Top + 1), Top, Right)) return true;
  // The count left the counter a plain integer record.
  const int32_t Counter = Stack.KnownRawSlot(At[0].A).Ref->Get<int32_t>();
  Next = AfterCondition(expression::Relates(Counter, Right, Head[2]), Head[3], Next + 4);
  return true;
}

// OperatorStore on globals: G := G +/- H.
template <bool Settled = false>
[[gnu::always_inline]] inline bool GlobalOperatorStore(TQorScript_Stack& Stack,
                                                       const TQorScript_RunStep* At,
                                                       int32_t Index, int32_t& Next) {
  const int64_t Top = Stack.Top;
  TQorScript_Value* Target = GlobalInteger(Stack, At[0].A);
  int64_t Right;
  if (Target == nullptr || (!Settled && (At[0].A > Top || !Stack.HasRoomFor(2))) ||
      !ReadInteger(Stack, At[1].A, Top, Right)) {
    return false;
  }
  Target->Set(AddOrSubtract(Target->Get<int32_t>(), Right, At[2].Mode));
  if (!Settled) EmptyPushed<2>(Stack, Top);
  Next = Index + 4;
  return true;
}

// One pass of a for loop whose body (OperatorStore or GlobalOperatorStore at Body) has just run:
// the loop's step at Next, the compare at its head and the body again; true when all of them took
// their plain paths. Settled: an earlier pass checked the stack's room, the globals' places below
// the top, and emptied the slots above the top, for every step of the loop.
template <bool Settled>
[[gnu::always_inline]] inline bool LoopPass(TQorScript_Stack& Stack,
                                            const TQorScript_RunStep* Steps, int32_t Body,
                                            int32_t& Next) {
  const TQorScript_RunStep* Count = Steps + Next;
  if (Count->Kind == RunStep::GlobalCountStep) {
    if (!GlobalCountAndHead<Settled>(Stack, Steps, Next, Next)) return false;
  } else if (Count->Kind != RunStep::CountStep ||
             !CountAndHead<Settled>(Stack, Steps, Next, Next)) {
    return false;
  }
  if (Next != Body) return false;
  const TQorScript_RunStep* BodyStep = Steps + Body;
  if (BodyStep->Run != nullptr) {
    const int32_t After = BodyStep->Run(Stack, BodyStep, Body);
    if (After < 0) return false;
    Next = After;
    return true;
  }
  return BodyStep->Kind == RunStep::GlobalOperatorStore
             ? GlobalOperatorStore<Settled>(Stack, BodyStep, Body, Next)
             : OperatorStore<Settled>(Stack, BodyStep, Body, Next);
}

// The values a settled for loop reads and writes, when every one of them is a plain 32-bit
// integer (no TypeRef), with the operands of its three steps: the count step (X, Y, Z, W as in
// CountStep; one global for GlobalCountStep), the compare at the head it jumps back to, which
// goes on into the body, and the body: an expression step that stores one integer operator's
// result (Z := X op Y, X and Y variables or constants). Several of them may be one record
// (aliases).
struct TIntegerLoop {
  TQorScript_Value* CountOld;
  TQorScript_Value* CountFrom;
  TQorScript_Value* CountTo;
  TQorScript_Value* CountBound;
  int32_t Step;
  uint8_t StepOperator;
  uint8_t CountAnswers;  // the relations' answers (RelationAnswers)
  // Where the count goes on when its relation holds, and where the head goes when its does not.
  int32_t CountOn;
  TQorScript_Value* HeadLeft;
  TQorScript_Value* HeadRight;
  uint8_t HeadAnswers;
  int32_t HeadOff;
  // The body's operands: a variable's record, or nil and the constant.
  TQorScript_Value* BodyLeft;
  TQorScript_Value* BodyRight;
  int32_t LeftConstant;
  int32_t RightConstant;
  TQorScript_Value* BodyTo;
  uint8_t BodyOperator;
  int32_t Body;
};

// The record in slot Index when it is at most Top and holds a plain 32-bit integer.
[[gnu::always_inline]] inline TQorScript_Value* IntegerPlace(TQorScript_Stack& Stack,
                                                            int64_t Index, int64_t Top) {
  TQorScript_Value* Value = ExistingValue(Stack, Index, Top);
  return Value != nullptr && Value->TypeRef == nullptr && Value->TypeCode == ScriptType::Integer
             ? Value
             : nullptr;
}

// The place of an operand of the expression step At on a stack whose top is Top: a variable's
// record (nil when it is not a plain integer) or, with Place nil, an integer constant.
inline bool OperandPlace(TQorScript_Stack& Stack, const TQorScript_RunStep* At,
                         const TQorScript_Operand& Operand, int64_t Top,
                         TQorScript_Value*& Place, int32_t& Constant) {
  Place = nullptr;
  Constant = Operand.Value;
  switch (Operand.Kind) {
    case TQorScript_Operand::Constant: return Operand.Code == ScriptType::Integer;
    case TQorScript_Operand::Global: Place = IntegerPlace(Stack, Operand.Value, Top); break;
    case TQorScript_Operand::Relative:
      Place = IntegerPlace(Stack, Top - At->Level + Operand.Value, Top);
      break;
    default: return false;
  }
  return Place != nullptr;
}

// Fills Loop for the loop whose body at Body has just run and whose count step is at Count, on a
// settled stack; false when the loop is not of that form or a value is not a plain integer.
inline bool FindIntegerLoop(TQorScript_Stack& Stack, const TQorScript_RunStep* Steps, int32_t Body,
                            int32_t Count, TIntegerLoop& Loop) {
  const int64_t Top = Stack.Top;
  const TQorScript_RunStep* C = Steps + Count;
  if (C->Kind == RunStep::GlobalCountStep) {
    TQorScript_Value* Counter = IntegerPlace(Stack, C[0].A, Top);
    Loop.CountOld = Loop.CountFrom = Loop.CountTo = Loop.CountBound = Counter;
  } else {
    Loop.CountOld = IntegerPlace(Stack, SlotAddress(C[0], Top), Top);
    Loop.CountFrom = IntegerPlace(Stack, SlotAddress(C[1], Top + 1), Top);
    Loop.CountTo = IntegerPlace(Stack, SlotAddress(C[4], Top + 2), Top);
    Loop.CountBound = IntegerPlace(Stack, SlotAddress(C[5], Top + 1), Top);
  }
  Loop.Step = C[2].A;
  Loop.StepOperator = C[3].Mode;
  Loop.CountAnswers = C[6].Depth;
  Loop.CountOn = Count + 8;
  const int32_t Head = C[7].A;
  const TQorScript_RunStep* H = Steps + Head;
  // The head's plain path goes on into the body.
  if (H->Kind != RunStep::CompareJump || Head + 4 != Body) return false;
  Loop.HeadLeft = IntegerPlace(Stack, SlotAddress(H[0], Top), Top);
  Loop.HeadRight = IntegerPlace(Stack, SlotAddress(H[1], Top + 1), Top);
  Loop.HeadAnswers = H[2].Depth;
  Loop.HeadOff = H[3].A;
  // The body: one operator on two reads, stored.
  const TQorScript_RunStep* B = Steps + Body;
  const int32_t Ending = B->Kind == RunStep::ExpressionStore       ? 1
                         : B->Kind == RunStep::ExpressionCopyStore ? 2
                                                                   : 0;
  if (Ending == 0 || B->Operands[0].Kind != TQorScript_Operand::Temporary) return false;
  const int32_t Run = B->Length - Ending;
  const int32_t First = B->NextOperator;
  if (First >= Run || B[First].Role != Micro::Operator || First + B[First].NextOperator < Run ||
      !OperandPlace(Stack, B, B[First].Operands[0], Top, Loop.BodyLeft, Loop.LeftConstant) ||
      !OperandPlace(Stack, B, B[First].Operands[1], Top, Loop.BodyRight, Loop.RightConstant)) {
    return false;
  }
  const TQorScript_RunStep& End = B[Run];
  Loop.BodyTo = IntegerPlace(
      Stack, Ending == 1 ? SlotAddress(End, Top + 1) : Top + 1 + int64_t{End.B}, Top);
  Loop.BodyOperator = B[First].Mode;
  Loop.Body = Body;
  for (const TQorScript_Value* Place : {Loop.CountOld, Loop.CountFrom, Loop.CountTo,
                                        Loop.CountBound, Loop.HeadLeft, Loop.HeadRight,
                                        Loop.BodyTo}) {
    if (Place == nullptr) return false;
  }
  // A body that takes values pushed before it pops them.
  return expression::TakenBy(B->Run) == 0;
}

// Runs the settled integer loop from its count step for as long as it goes round, each step
// reading and writing its values in the order its instructions do; returns where the run goes on
// (the body, unrun, where its operator would fail). Nothing a pass does can change a record's
// kind or a slot's record, so nothing needs checking. Not inlined: on its own the loop keeps
// every place and operand in a register, where inside the machine's step loop the compiler
// spilled them to the stack. Aligned to a cache line, so that its loop's place in the fetched
// lines does not change with the code around it.
[[gnu::noinline, gnu::aligned(64)]] inline int32_t RunIntegerLoop(const TIntegerLoop& Places) {
  const TIntegerLoop Loop = Places;  // in registers: the stores below could alias a reference
  for (;;) {
    const int32_t Old = Loop.CountOld->Get<int32_t>();
    Loop.CountTo->Set(AddOrSubtract(Loop.CountFrom->Get<int32_t>(), Loop.Step, Loop.StepOperator));
    if (AnswerIntegers(Old, Loop.CountBound->Get<int32_t>(), Loop.CountAnswers)) {
      return Loop.CountOn;
    }
    if (!AnswerIntegers(Loop.HeadLeft->Get<int32_t>(), Loop.HeadRight->Get<int32_t>(),
                        Loop.HeadAnswers)) {
      return Loop.HeadOff;
    }
    expression::TNumber Left = expression::NumberOf(
        ScriptType::Integer, static_cast<uint32_t>(Loop.BodyLeft != nullptr
                                                       ? Loop.BodyLeft->Get<int32_t>()
                                                       : Loop.LeftConstant));
    const expression::TNumber Right = expression::NumberOf(
        ScriptType::Integer, static_cast<uint32_t>(Loop.BodyRight != nullptr
                                                       ? Loop.BodyRight->Get<int32_t>()
                                                       : Loop.RightConstant));
    if (!expression::OperateQuickly(Left, Right, Loop.BodyOperator)) return Loop.Body;
    Loop.BodyTo->Set(Left.Bits());
  }
}

// After the body of a for loop at Body (an accumulation or an expression step that stores) has
// just run: the loop runs here for as long as each of its steps takes its plain path, saving the
// dispatch of every step; Next is where the run goes on (the first step that did not run). The
// plain paths move neither the top nor the stack's size and leave the slots above the top empty,
// so after one full pass the room and those slots need no more checks; a body of one integer
// operator on plain integers then runs on the values' places alone. Only where no budget counts
// the steps.
[[gnu::always_inline]] inline void RunLoop(TQorScript_Stack& Stack,
                                           const TQorScript_RunStep* Steps, int32_t Body,
                                           int32_t& Next) {
  if (!LoopPass<false>(Stack, Steps, Body, Next)) return;
  TIntegerLoop Loop;
  if (FindIntegerLoop(Stack, Steps, Body, Next, Loop)) {
    Next = RunIntegerLoop(Loop);
    return;
  }
  while (LoopPass<true>(Stack, Steps, Body, Next)) {
  }
}

}  // namespace qorvex::fused
