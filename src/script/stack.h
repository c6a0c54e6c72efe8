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

  void EnsureRoom(int64_t Index);
  void EnsureRoomForTop() { EnsureRoom(Top); }
  void SetSlotCount(int64_t N);
  // Empties every slot.
  void FillSlots();
  int32_t SlotCount() const { return static_cast<int32_t>(Slots_.size()); }

  // Slot Index; outside the slot list is a run-time error.
  TQorScript_ValueRef& Slot(int64_t Index);
  const TQorScript_ValueRef& Slot(int64_t Index) const;
  // The value in slot Index; an empty slot is a run-time error too.
  TQorScript_Value& ValueAt(int64_t Index) const;
  // Moves Top by Delta; a Top beyond the slot limit in either direction is "Stack overflow".
  void MoveTop(int64_t Delta);

  int32_t Top = -1;

 private:
  std::vector<TQorScript_ValueRef> Slots_;
};

}  // namespace qorvex
