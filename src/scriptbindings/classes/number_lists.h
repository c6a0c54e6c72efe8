// TIntegerList and TFloatList of the script unit "Classes": growable lists of 32-bit integers
// and of singles with a Tag for scripts (0 when created). Item and Delete check the index
// themselves and never raise; Insert and Move raise the index error. Singles are kept as
// scripts give them (NaN and infinities included) and IndexOf compares with IEEE equality.
// kEntryBytes per entry are charged to the budget. (The level model's path nodes have a class
// of the same name in namespace qorvex.) The entries live in a block grown by realloc, which
// extends it in place or moves its pages where the allocator can: a list filled by Add copies
// and touches far less memory than a vector that allocates anew at every growth.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/script_object.h"
#include "core/tobject.h"
#include "scriptbindings/classes/classes_texts.h"
#include "scriptbindings/classes/list_moves.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex::script_classes {

// The entries of a number list: a contiguous block of trivially copyable values.
template <class V>
class TNumberStorage {
  static_assert(std::is_trivially_copyable_v<V>, "entries are moved as bytes");

 public:
  TNumberStorage() = default;
  ~TNumberStorage() { std::free(Items_); }
  TNumberStorage(const TNumberStorage&) = delete;
  TNumberStorage& operator=(const TNumberStorage&) = delete;

  size_t size() const { return Size_; }
  V* begin() const { return Items_; }
  V* end() const { return Items_ + Size_; }
  V& operator[](size_t Index) const { return Items_[Index]; }

  // Index <= size().
  void Insert(size_t Index, V Item) {
    if (Size_ == Capacity_) Grow();
    // An append moves nothing and calls nothing.
    if (Index < Size_) {
      std::memmove(Items_ + Index + 1, Items_ + Index, (Size_ - Index) * sizeof(V));
    }
    Items_[Index] = Item;
    ++Size_;
  }
  // Index < size().
  void Erase(size_t Index) {
    std::memmove(Items_ + Index, Items_ + Index + 1, (Size_ - Index - 1) * sizeof(V));
    --Size_;
  }
  // Keeps the block, as a vector's clear keeps its capacity.
  void Clear() { Size_ = 0; }

 private:
  static constexpr size_t kFirstCapacity = 16;

  void Grow() {
    const size_t Capacity = Capacity_ == 0 ? kFirstCapacity : Capacity_ * 2;
    void* Block = std::realloc(Items_, Capacity * sizeof(V));
    if (Block == nullptr) throw std::bad_alloc();
    Items_ = static_cast<V*>(Block);
    Capacity_ = Capacity;
  }

  V* Items_ = nullptr;
  size_t Size_ = 0;
  size_t Capacity_ = 0;
};

template <class V>
class TNumberList : public TObject, public TScriptObject {
 public:
  using Value = V;
  static constexpr uint64_t kEntryBytes = 8;

  int32_t Tag = 0;

  int32_t Count() const { return static_cast<int32_t>(Items_.size()); }
  void Add(V Item) { Insert(Count(), Item); }
  void Insert(int32_t Index, V Item) {
    if (Index < 0 || Index > Count()) throw ListIndexError(Index);
    Budget_.Hold(Budget_.Held() + kEntryBytes);
    Items_.Insert(static_cast<size_t>(Index), Item);
  }
  void Move(int32_t OldIndex, int32_t NewIndex) {
    MoveEntry(Items_, OldIndex, NewIndex);
  }
  // 0 outside 0..Count-1.
  V Item(int32_t Index) const { return Holds(Index) ? Items_[static_cast<size_t>(Index)] : V{}; }
  // False, changing nothing, outside 0..Count-1.
  bool Delete(int32_t Index) {
    if (!Holds(Index)) return false;
    Items_.Erase(static_cast<size_t>(Index));
    Budget_.Hold(Budget_.Held() - kEntryBytes);
    return true;
  }
  int32_t IndexOf(V Item) const {
    const auto Found = std::find(Items_.begin(), Items_.end(), Item);
    return Found == Items_.end() ? -1 : static_cast<int32_t>(Found - Items_.begin());
  }
  void Clear() {
    Items_.Clear();
    Budget_.Hold(0);
  }

 private:
  bool Holds(int32_t Index) const { return Index >= 0 && Index < Count(); }

  TNumberStorage<V> Items_;
  TScriptBudgetHold Budget_;
};

class TIntegerList final : public TNumberList<int32_t> {
  QORVEX_SCRIPT_CLASS("TIntegerList", nullptr)
};

class TFloatList final : public TNumberList<float> {
  QORVEX_SCRIPT_CLASS("TFloatList", nullptr)
};

}  // namespace qorvex::script_classes
