/*
 * Issues and retires handles by keeping two views of the same objects in step: ByObject_ leads
 * from address to handle, Slots_ from a handle's index to object and class. Unregister queues the
 * emptied slot, and Register draws from that queue once it is long enough or the table is full.
 */
#include "core/handle_registry.h"

#include <stdexcept>

namespace qorvex {

namespace {
constexpr uint32_t kIndexMask = THandleRegistry::kMaxObjects;
constexpr uint32_t kGenerationMask = (1u << (32 - THandleRegistry::kIndexBits)) - 1;
// Freed slots wait in line until this many are free, so a stale handle is not soon live again.
constexpr size_t kReuseDelay = 1024;
}  // namespace

uint32_t THandleRegistry::Register(void* Object, const THandleClass& Class) {
  if (Object == nullptr) return 0;
  // A repeated registration keeps the class given first; the new Class is ignored.
  if (uint32_t Existing = Find(Object); Existing != 0) return Existing;
  uint32_t Index;
  if (FreeSlots_.size() > kReuseDelay || (Slots_.size() >= kMaxObjects && !FreeSlots_.empty())) {
    Index = FreeSlots_.front();
    FreeSlots_.pop_front();
  } else if (Slots_.size() < kMaxObjects) {
    Index = static_cast<uint32_t>(Slots_.size());
    Slots_.emplace_back();
  } else {
    throw std::length_error("Too many script objects");
  }
  TSlot& Slot = Slots_[Index];
  Slot.Object = Object;
  Slot.Class = &Class;
  // Slot 4 in generation 2 gives 0x200005.
  const uint32_t Handle = (Slot.Generation << kIndexBits) | (Index + 1);
  ByObject_.emplace(Object, Handle);
  return Handle;
}

void THandleRegistry::Unregister(const void* Object) {
  auto It = ByObject_.find(Object);
  if (It == ByObject_.end()) return;
  // The index is taken before the erase, which invalidates It.
  const uint32_t Index = (It->second & kIndexMask) - 1;
  ByObject_.erase(It);
  TSlot& Slot = Slots_[Index];
  Slot.Object = nullptr;
  Slot.Class = nullptr;
  // The mask wraps 4095 to 0, so the generation always fits the 12 bits that LiveSlot compares.
  Slot.Generation = (Slot.Generation + 1) & kGenerationMask;
  FreeSlots_.push_back(Index);
  ++Unregistered_;
}

uint32_t THandleRegistry::Find(const void* Object) const {
  auto It = ByObject_.find(Object);
  return It == ByObject_.end() ? 0 : It->second;
}

const THandleClass* THandleRegistry::ClassOf(uint32_t Handle) const {
  const TSlot* Slot = LiveSlot(Handle);
  return Slot == nullptr ? nullptr : Slot->Class;
}

}  // namespace qorvex
