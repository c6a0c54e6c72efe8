// THandleRegistry: 32-bit handles for objects that scripts may name.
//
// Scripts hold objects in 4-byte cells, so they never see addresses. A handle packs a slot index
// (low 20 bits, stored as index + 1 so that no handle is 0) and that slot's generation (high 12
// bits). 0 is nil. Each live object has exactly one handle, so equal handles mean the same
// object. Unregistering bumps the slot's generation, which turns every copy of the old handle
// stale; freed slots are reused first-in first-out, so a generation comes round again only after
// 4096 reuses of one slot. The registry records each object's class; a lookup names the class it
// expects and accepts the object when its class is that class or derives from it. The registry
// owns nothing: the object's owner unregisters it before destroying it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace qorvex {

// Static descriptor of a script-visible class; Parent is nil for a root class.
struct THandleClass {
  const char* Name;
  const THandleClass* Parent;

  // True when this class is Other or derives from it.
  bool InheritsFrom(const THandleClass& Other) const {
    for (const THandleClass* Class = this; Class != nullptr; Class = Class->Parent) {
      if (Class == &Other) return true;
    }
    return false;
  }
};

class THandleRegistry {
 public:
  static constexpr uint32_t kIndexBits = 20;
  static constexpr uint32_t kMaxObjects = (1u << kIndexBits) - 1;

  // The object's handle; registers it with Class when it has none yet. Throws std::length_error
  // when kMaxObjects objects are registered.
  uint32_t Register(void* Object, const THandleClass& Class);
  // Turns the object's handle stale; an object without a handle is ignored.
  void Unregister(const void* Object);

  // The object's handle, 0 when it has none.
  uint32_t Find(const void* Object) const;
  // An object with the class it was registered under.
  struct TTarget {
    void* Object = nullptr;
    const THandleClass* Class = nullptr;
  };
  // The object behind Handle with its class when it is live and of class Expected or derived
  // from it; else nil. Inline, as every object argument of every host call resolves its handle.
  [[gnu::always_inline]] TTarget ResolveTarget(uint32_t Handle,
                                              const THandleClass& Expected) const {
    const TSlot* Slot = LiveSlot(Handle);
    if (Slot == nullptr || !Slot->Class->InheritsFrom(Expected)) return {};
    return {Slot->Object, Slot->Class};
  }
  void* Resolve(uint32_t Handle, const THandleClass& Expected) const {
    return ResolveTarget(Handle, Expected).Object;
  }
  // The class of a live handle, nil for nil or stale handles.
  const THandleClass* ClassOf(uint32_t Handle) const;

  size_t Count() const { return ByObject_.size(); }
  // How many objects were unregistered so far: while it stays the same, every handle that was
  // live is still live, naming the same object.
  uint64_t Unregistered() const { return Unregistered_; }

 private:
  struct TSlot {
    void* Object = nullptr;
    const THandleClass* Class = nullptr;
    uint32_t Generation = 0;
  };
  [[gnu::always_inline]] const TSlot* LiveSlot(uint32_t Handle) const {
    const uint32_t Stored = Handle & kMaxObjects;
    if (Stored == 0 || Stored > Slots_.size()) return nullptr;
    const TSlot& Slot = Slots_[Stored - 1];
    if (Slot.Object == nullptr || Slot.Generation != (Handle >> kIndexBits)) return nullptr;
    return &Slot;
  }

  std::vector<TSlot> Slots_;
  std::deque<uint32_t> FreeSlots_;
  std::unordered_map<const void*, uint32_t> ByObject_;
  uint64_t Unregistered_ = 0;
};

// The one registry of the process through which script values name engine objects.
[[gnu::always_inline]] inline THandleRegistry& ScriptObjectHandles() {
  static THandleRegistry Registry;
  return Registry;
}

}  // namespace qorvex
