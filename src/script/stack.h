// TQorScript_Stack: the value slots of one script program.
//
// Slots are numbered from 0; Top is the topmost slot in use (-1 when empty). A slot holds one
// reference to a value record or nothing; several slots may share a record (var-parameter
// aliases), and emptying a slot drops only its own reference. The slot list grows in steps
// (EnsureRoom asks for Index + count + 10 when fewer than Index + 10 slots exist) and never
// shrinks while the owner lives; a growth that asks for more than MaxSlots fails with
// "Stack overflow", so a stack filled one value at a time holds at most 8285 values.
#pragma once

#include <cstdint>
#include <vector>

#include "script/value.h"

namespace qorvex {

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
  int32_t SlotCount() const { return static_cast<int32_t>(Count_); }

  // Slot Index; outside the slot list is a run-time error.
  TQorScript_ValueRef& Slot(int64_t Index) {
    if (static_cast<uint64_t>(Index) >= Count_) FailSlotIndex(Index);
    return Data_[Index];
  }
  const TQorScript_ValueRef& Slot(int64_t Index) const {
    if (static_cast<uint64_t>(Index) >= Count_) FailSlotIndex(Index);
    return Data_[Index];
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
    return static_cast<uint64_t>(Index) < Count_ ? Data_[Index].Get() : nullptr;
  }
  // Whether Count values can be pushed onto a Top of -1 or more without growing the list.
  [[gnu::always_inline]] bool HasRoomFor(int64_t Count) const {
    return Top >= -1 && static_cast<int64_t>(Count_) >= int64_t{Top} + Count + 10;
  }
  // Whether slot Index is inside the list.
  [[gnu::always_inline]] bool Holds(int64_t Index) const {
    return static_cast<uint64_t>(Index) < Count_;
  }
  // Slot Index, which the caller knows to be inside the list.
  [[gnu::always_inline]] TQorScript_ValueRef& KnownSlot(int64_t Index) { return Data_[Index]; }
  // Empties slot Index, which the caller knows to be inside the list.
  [[gnu::always_inline]] void EmptyKnownSlot(int64_t Index) {
    if (Data_[Index]) Data_[Index].Reset();
  }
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
  [[noreturn]] static void FailSlotIndex(int64_t Index);
  [[noreturn]] static void FailEmptySlot(int64_t Index);
  [[noreturn]] static void FailOverflow();

  std::vector<TQorScript_ValueRef> Slots_;
  // Slots_.data() and Slots_.size(), kept by SetSlotCount: every instruction indexes slots, and
  // these save recomputing the count from the vector's ends each time.
  TQorScript_ValueRef* Data_ = nullptr;
  uint64_t Count_ = 0;
};

}  // namespace qorvex
