/*
 * Keeps the records in an unsorted vector searched from the front, so that a set or a get costs at
 * most one pass over the list.
 */
#include "server/menu_state.h"

#include <algorithm>

namespace qorvex {

bool TQorvexMenuState::SetState(uint32_t MenuID, uint32_t First, uint32_t Second,
                                const std::array<uint8_t, 4>& Third) {
  auto Found = std::find_if(records_.begin(), records_.end(),
                            [MenuID](const TQorvexMenuStateRecord& R) { return R.MenuID == MenuID; });
  if (Found == records_.end()) {
    // Reached only for a new id: with 4096 records a known id can still be changed.
    if (Count() >= kMaxMenuStates) return false;
    Found = records_.insert(records_.end(), TQorvexMenuStateRecord{MenuID});
  }
  Found->First = First;
  Found->Second = Second;
  Found->Third = Third;
  return true;
}

bool TQorvexMenuState::GetState(uint32_t MenuID, uint32_t& First, uint32_t& Second,
                                std::array<uint8_t, 4>& Third) const {
  for (const TQorvexMenuStateRecord& Record : records_) {
    if (Record.MenuID != MenuID) continue;
    First = Record.First;
    Second = Record.Second;
    Third = Record.Third;
    return true;
  }
  // The outputs are written on a miss too, so a caller's earlier values do not remain.
  First = 0;
  Second = 0;
  Third = {};
  return false;
}

}  // namespace qorvex
