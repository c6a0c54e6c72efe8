// TIntegerList and TFloatList of the script unit "Classes": growable lists of 32-bit integers
// and of singles with a Tag for scripts (0 when created). Item and Delete check the index
// themselves and never raise; Insert and Move raise the index error. Singles are kept as
// scripts give them (NaN and infinities included) and IndexOf compares with IEEE equality.
// kEntryBytes per entry are charged to the budget. (The level model's path nodes have a class
// of the same name in namespace qorvex.)
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/script_object.h"
#include "core/tobject.h"
#include "scriptbindings/classes/classes_texts.h"
#include "scriptbindings/classes/list_moves.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex::script_classes {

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
    Items_.insert(Items_.begin() + Index, Item);
  }
  void Move(int32_t OldIndex, int32_t NewIndex) {
    MoveEntry(Items_, OldIndex, NewIndex);
  }
  // 0 outside 0..Count-1.
  V Item(int32_t Index) const { return Holds(Index) ? Items_[static_cast<size_t>(Index)] : V{}; }
  // False, changing nothing, outside 0..Count-1.
  bool Delete(int32_t Index) {
    if (!Holds(Index)) return false;
    Items_.erase(Items_.begin() + Index);
    Budget_.Hold(Budget_.Held() - kEntryBytes);
    return true;
  }
  int32_t IndexOf(V Item) const {
    const auto Found = std::find(Items_.begin(), Items_.end(), Item);
    return Found == Items_.end() ? -1 : static_cast<int32_t>(Found - Items_.begin());
  }
  void Clear() {
    Items_.clear();
    Budget_.Hold(0);
  }

 private:
  bool Holds(int32_t Index) const { return Index >= 0 && Index < Count(); }

  std::vector<V> Items_;
  TScriptBudgetHold Budget_;
};

class TIntegerList final : public TNumberList<int32_t> {
  QORVEX_SCRIPT_CLASS("TIntegerList", nullptr)
};

class TFloatList final : public TNumberList<float> {
  QORVEX_SCRIPT_CLASS("TFloatList", nullptr)
};

}  // namespace qorvex::script_classes
