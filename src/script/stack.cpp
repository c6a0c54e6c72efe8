#include "script/stack.h"

#include <string>
#include <utility>

#include "script/script_error.h"

namespace qorvex {

void TQorScript_Stack::EnsureRoom(int64_t Index) {
  const int64_t Count = static_cast<int64_t>(Slots_.size());
  if (Count < Index + 10) SetSlotCount(Index + Count + 10);
}

void TQorScript_Stack::SetSlotCount(int64_t N) {
  const int64_t Count = static_cast<int64_t>(Slots_.size());
  if (N > Count) {
    if (N > MaxSlots) throw EQorScriptError(kOverflowText);
    Slots_.resize(static_cast<size_t>(N + 1));
  } else if (N < Count) {
    Slots_.resize(static_cast<size_t>(N > 0 ? N - 1 : 0));
  }
}

void TQorScript_Stack::FillSlots() {
  for (TQorScript_ValueRef& Slot : Slots_) Slot.Reset();
}

TQorScript_ValueRef& TQorScript_Stack::Slot(int64_t Index) {
  return const_cast<TQorScript_ValueRef&>(std::as_const(*this).Slot(Index));
}

const TQorScript_ValueRef& TQorScript_Stack::Slot(int64_t Index) const {
  if (Index < 0 || Index >= static_cast<int64_t>(Slots_.size())) {
    throw EQorScriptError("List index out of bounds (" + std::to_string(Index) + ")");
  }
  return Slots_[static_cast<size_t>(Index)];
}

TQorScript_Value& TQorScript_Stack::ValueAt(int64_t Index) const {
  const TQorScript_ValueRef& Ref = Slot(Index);
  if (!Ref) throw EQorScriptError("Stack slot " + std::to_string(Index) + " is empty");
  return *Ref;
}

void TQorScript_Stack::MoveTop(int64_t Delta) {
  const int64_t NewTop = Top + Delta;
  // A Top far below zero can only come from a malformed program; bounding it keeps every
  // address computation (Top + operand) inside int64 and every slot number inside int32.
  if (NewTop > MaxSlots || NewTop < -MaxSlots) throw EQorScriptError(kOverflowText);
  Top = static_cast<int32_t>(NewTop);
}

}  // namespace qorvex
