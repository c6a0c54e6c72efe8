/*
 * Resizes and empties the slots of the script stack, turns a slot's plain bits into a value
 * object, and raises the stack's errors as EQorScriptError.
 */
#include "script/stack.h"

#include <algorithm>
#include <string>

#include "script/script_error.h"

namespace qorvex {

void TQorScript_Stack::SetSlotCount(int64_t N) {
  const int64_t Count = static_cast<int64_t>(Slots_.size());
  if (N > Count) {
    if (N > MaxSlots) FailOverflow();
    Slots_.resize(static_cast<size_t>(N + 1));
  } else if (N < Count) {
    Slots_.resize(static_cast<size_t>(N > 0 ? N - 1 : 0));
  }
  // A resize may move the storage, so the cached pointer and count are refreshed after it.
  Data_ = Slots_.data();
  Count_ = Slots_.size();
}

void TQorScript_Slot::MakeRecord() {
  TQorScript_ValueRef Made(NewValue(Code));
  Made->Set(Bits);
  Ref = std::move(Made);
  // Cleared last, because NewValue still needs the code.
  Code = 0;
}

void TQorScript_Stack::FillSlots() {
  for (TQorScript_Slot& Slot : Slots_) Slot.Empty();
  HeldAbove_ = false;
}

// Recomputes the flag from the slots above Top: with Top 3 and 6 slots it looks at 4 and 5.
void TQorScript_Stack::CheckHeldAbove() {
  HeldAbove_ = false;
  const int64_t Count = static_cast<int64_t>(Count_);
  for (int64_t Index = std::max<int64_t>(int64_t{Top} + 1, 0); Index < Count; ++Index) {
    if (Data_[Index].Holds()) HeldAbove_ = true;
  }
}

void TQorScript_Stack::FailSlotIndex(int64_t Index) {
  throw EQorScriptError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TQorScript_Stack::FailEmptySlot(int64_t Index) {
  throw EQorScriptError("Stack slot " + std::to_string(Index) + " is empty");
}

void TQorScript_Stack::FailOverflow() { throw EQorScriptError(kOverflowText); }

}  // namespace qorvex
