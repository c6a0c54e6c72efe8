/*
 * Keeps paused scripts in a vector in order of adding and resumes the due ones. Adding stamps each
 * record with a rising serial that clearing the list does not reset, so a serial noted by a
 * running pass cannot match a later record. Removal by subtree follows parent links from each
 * waiting entry.
 */
#include "script/waiting_scripts.h"

#include <algorithm>

#include "core/engine_options.h"
#include "script/script_tree.h"

namespace qorvex {

void TQorScript_WaitingEntries::AddWaiting(TQorScript_Tree_Entry* Entry, uint8_t Mode,
                                           double WakeTime) {
  if (Entry == nullptr) return;
  Records_.push_back({Entry, Mode, Mode == 0 ? 0.0 : WakeTime, NextSerial_++});
}

int32_t TQorScript_WaitingEntries::IndexOfEntry(const TQorScript_Tree_Entry* Entry) const {
  for (size_t Index = 0; Index < Records_.size(); ++Index) {
    if (Records_[Index].Entry == Entry) return static_cast<int32_t>(Index);
  }
  return -1;
}

const TQorScript_WaitingEntry* TQorScript_WaitingEntries::Get(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return &Records_[static_cast<size_t>(Index)];
}

bool TQorScript_WaitingEntries::IsBelow(const TQorScript_Tree_Entry* Root,
                                        const TQorScript_Tree_Entry* Entry) {
  if (Root == nullptr || Entry == nullptr) return false;
  for (const TQorScript_Tree_Entry* Ancestor = Entry->Parent(); Ancestor != nullptr;
       Ancestor = Ancestor->Parent()) {
    if (Ancestor == Root) return true;
  }
  return false;
}

void TQorScript_WaitingEntries::RemoveWaiting(const TQorScript_Tree_Entry* Root) {
  if (Root == nullptr) return;
  // Walks the parent links of the waiting entries, so these must still be alive and linked here.
  std::erase_if(Records_, [Root](const TQorScript_WaitingEntry& Record) {
    return IsBelow(Root, Record.Entry);
  });
}

void TQorScript_WaitingEntries::ProcessWaiting(double TotalTime, const TResumeStep& Resume) {
  if (Records_.empty()) return;
  // Records not yet due count too: three waiting with one due adds 3.
  ScriptsExecutedCount += Count();
  std::vector<uint64_t> Present;
  Present.reserve(Records_.size());
  // Resume may add or remove records, which invalidates iterators into the vector; serials stay
  // usable.
  for (const TQorScript_WaitingEntry& Record : Records_) Present.push_back(Record.Serial);
  for (auto Serial = Present.rbegin(); Serial != Present.rend(); ++Serial) {
    auto Record = std::find_if(Records_.begin(), Records_.end(),
                               [Serial](const auto& Item) { return Item.Serial == *Serial; });
    if (Record == Records_.end() || !Record->IsDue(TotalTime)) continue;
    TQorScript_Tree_Entry& Entry = *Record->Entry;
    // Entry is fetched first because erasing invalidates Record. Erasing before Resume keeps a
    // nested pass from resuming the same record again.
    Records_.erase(Record);
    Resume(Entry);
  }
}

}  // namespace qorvex
