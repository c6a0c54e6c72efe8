// TQorScript_Stack: the value slots of one script program.
//
// Slots are numbered from 0; Top is the topmost slot in use (-1 when empty). A slot holds one
// reference to a value record, an inline scalar or nothing; several slots may share a record
// (var-parameter aliases), and emptying a slot drops only its own reference.
//
// Inline scalars spare the machine's calls a record per frame slot: the fast steps push a
// result, a return address, an integer argument or an object's handle as a type code and payload
// bytes in the slot itself. Nothing else sees them: every accessor that hands out a record (Slot,
// KnownSlot, Find, ValueAt) first turns an inline scalar into a record of the same code and
// payload, so an alias or a trace gets the record it always got (a host call sees the scalar
// through a cell of the call), and an empty slot stays an error however it was emptied. The slot
// list grows in steps (EnsureRoom asks for Index + count + 10 when fewer than Index + 10 slots
// exist) and never shrinks while the owner lives; a growth that asks for more than MaxSlots fails
// with "Stack overflow", so a stack filled one value at a time holds at most 8285 values.
#pragma once

#include <cstdint>
#include <vector>

#include "script/value.h"

namespace qorvex {

// The kinds a slot may hold inline: the 32-bit kinds whose records hold nothing but their bits
// (integer, single, cardinal, and the handles of pointer and object values), without TypeRef.
[[gnu::always_inline]] inline bool IsInlineSlotKind(uint8_t Code) {
  return Code == ScriptType::Integer || Code == ScriptType::Single ||
         Code == ScriptType::Cardinal || IsAddressType(Code);
}

// One stack slot, 16 bytes. Code != 0 marks an inline scalar (IsInlineSlotKind); the record
// reference is then nil.
struct TQorScript_Slot {
  TQorScript_ValueRef Ref;
  // Payload bytes 0 to 3 of the inline scalar; a record of it holds zeros after them.
  uint32_t Bits = 0;
  uint8_t Code = 0;

  bool Holds() const { return Code != 0 || Ref; }
  // Empties the slot, dropping its reference.
  [[gnu::always_inline]] void Empty() {
    if (Ref) Ref.Reset();
    Code = 0;
  }
  // Makes the slot hold an inline scalar; it must be empty.
  [[gnu::always_inline]] void SetInline(uint8_t ScalarCode, uint32_t ScalarBits) {
    Code = ScalarCode;
    Bits = ScalarBits;
  }
  // The record of the slot's value, an inline scalar turned into one first; nil when empty.
  [[gnu::always_inline]] TQorScript_ValueRef& Record() {
    if (Code != 0) MakeRecord();
    return Ref;
  }
  // Turns the inline scalar into a record.
  void MakeRecord();
  // The inline scalar a fresh copy of the slot's value is: the slot's own, or a record's of an
  // inline kind without TypeRef. False where the copy needs a record, or the slot is empty.
  [[gnu::always_inline]] bool CopyAsScalar(uint8_t& ScalarCode, uint32_t& ScalarBits) const {
    if (Code != 0) {
      ScalarCode = Code;
      ScalarBits = Bits;
      return true;
    }
    const TQorScript_Value* Value = Ref.Get();
    if (Value == nullptr || Value->TypeRef != nullptr || !IsInlineSlotKind(Value->TypeCode)) {
      return false;
    }
    ScalarCode = Value->TypeCode;
    ScalarBits = Value->Get<uint32_t>();
    return true;
  }
};
static_assert(sizeof(TQorScript_Slot) == 16, "slots are indexed by a shift");

class TQorScript_Stack {
 public:
  static constexpr int32_t MaxSlots = 16384;
  static constexpr const char* kOverflowText = "Stack overflow";

  TQorScript_Stack() = default;
  // Not copyable: Data_ points into this stack's own slot list.
  TQorScript_Stack(const TQorScript_Stack&) = delete;
  TQorScript_Stack& operator=(const TQorScript_Stack&) = delete;

  // The checks run on every instruction, so their passing paths are inline and the failures
  // (which build texts) are out of line.
  void EnsureRoom(int64_t Index) {
    const int64_t Count = static_cast<int64_t>(Count_);
    if (Count < Index + 10) SetSlotCount(Index + Count + 10);
  }
  void EnsureRoomForTop() { EnsureRoom(Top); }
  void SetSlotCount(int64_t N);
  // Empties every slot.
  void FillSlots();
  // Whether a slot above the top may hold a value. Only what writes above the top (a gvar, copys,
  // moves or string load aimed there) or lowers it without emptying the slots it leaves (a
  // negative incm, a program started on a stack left as it was) makes one so, and marks it; while
  // nothing did, every slot above the top is empty, and a plain path that pushes and pops again
  // finds the slots it used empty without reading them.
  [[gnu::always_inline]] bool MayHoldAbove() const { return HeldAbove_; }
  void MarkHeldAbove() { HeldAbove_ = true; }
  // Finds out again whether a slot above the top holds a value.
  void CheckHeldAbove();
  int32_t SlotCount() const { return static_cast<int32_t>(Count_); }

  // The record reference of slot Index; outside the slot list is a run-time error.
  TQorScript_ValueRef& Slot(int64_t Index) const {
    if (static_cast<uint64_t>(Index) >= Count_) FailSlotIndex(Index);
    return Data_[Index].Record();
  }
  // The value in slot Index; an empty slot is a run-time error too.
  TQorScript_Value& ValueAt(int64_t Index) const {
    TQorScript_Value* Value = Slot(Index).Get();
    if (Value == nullptr) FailEmptySlot(Index);
    return *Value;
  }
  // The value in slot Index; nullptr for an empty slot or one outside the list. The machine's
  // plain paths ask this and leave the failures to the general path.
  [[gnu::always_inline]] TQorScript_Value* Find(int64_t Index) const {
    return static_cast<uint64_t>(Index) < Count_ ? Data_[Index].Record().Get() : nullptr;
  }
  // Slot Index as it is, inline scalar or record; nullptr outside the list.
  [[gnu::always_inline]] TQorScript_Slot* FindSlot(int64_t Index) const {
    return static_cast<uint64_t>(Index) < Count_ ? Data_ + Index : nullptr;
  }
  // Whether Count values can be pushed onto a Top of -1 or more without growing the list.
  [[gnu::always_inline]] bool HasRoomFor(int64_t Count) const {
    return Top >= -1 && static_cast<int64_t>(Count_) >= int64_t{Top} + Count + 10;
  }
  // Whether slot Index is inside the list.
  [[gnu::always_inline]] bool Holds(int64_t Index) const {
    return static_cast<uint64_t>(Index) < Count_;
  }
  // The record reference of slot Index, which the caller knows to be inside the list.
  [[gnu::always_inline]] TQorScript_ValueRef& KnownSlot(int64_t Index) {
    return Data_[Index].Record();
  }
  // Slot Index as it is, which the caller knows to be inside the list.
  [[gnu::always_inline]] TQorScript_Slot& KnownRawSlot(int64_t Index) { return Data_[Index]; }
  [[gnu::always_inline]] const TQorScript_Slot& KnownRawSlot(int64_t Index) const {
    return Data_[Index];
  }
  // Empties slot Index, which the caller knows to be inside the list.
  [[gnu::always_inline]] void EmptyKnownSlot(int64_t Index) { Data_[Index].Empty(); }
  // Moves Top by Delta; a Top beyond the slot limit in either direction is "Stack overflow".
  void MoveTop(int64_t Delta) {
    const int64_t NewTop = Top + Delta;
    // A Top far below zero can only come from a malformed program; bounding it keeps every
    // address computation (Top + operand) inside int64 and every slot number inside int32.
    if (NewTop > MaxSlots || NewTop < -MaxSlots) FailOverflow();
    Top = static_cast<int32_t>(NewTop);
  }

  int32_t Top = -1;

 private:
  bool HeldAbove_ = false;
  [[noreturn]] static void FailSlotIndex(int64_t Index);
  [[noreturn]] static void FailEmptySlot(int64_t Index);
  [[noreturn]] static void FailOverflow();

  std::vector<TQorScript_Slot> Slots_;
  // Slots_.data() and Slots_.size(), kept by SetSlotCount: every instruction indexes slots, and
  // these save recomputing the count from the vector's ends each time.
  TQorScript_Slot* Data_ = nullptr;
  uint64_t Count_ = 0;
};

}  // namespace qorvex
