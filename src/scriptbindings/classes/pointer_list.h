// TList of the script unit "Classes": an ordered list of 32-bit script pointer values, carried
// as they are and never resolved or freed. kEntryBytes per entry are charged to the budget.
#pragma once

#include <cstdint>
#include <vector>

#include "core/script_object.h"
#include "core/tobject.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex::script_classes {

class TList final : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TList", nullptr)

 public:
  static constexpr uint64_t kEntryBytes = 8;

  int32_t Count() const { return static_cast<int32_t>(Items_.size()); }
  // Item Index; the index error outside 0..Count-1.
  uint32_t Get(int32_t Index) const;
  void Set(int32_t Index, uint32_t Item);
  // Index of the new item.
  int32_t Add(uint32_t Item);
  void Insert(int32_t Index, uint32_t Item);
  void Delete(int32_t Index);
  // Index of the first occurrence, -1 when absent.
  int32_t IndexOf(uint32_t Item) const;
  // Removes the first occurrence; its former index, -1 when absent.
  int32_t Remove(uint32_t Item);
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  // The index error naming 0 and -1 on an empty list.
  uint32_t First() const;
  uint32_t Last() const;
  // Shortens, or extends with nil; the count error below 0 or beyond the budget.
  void SetCount(int32_t NewCount);
  void Clear();

 private:
  std::vector<uint32_t> Items_;
  TScriptBudgetHold Budget_;
};

}  // namespace qorvex::script_classes
