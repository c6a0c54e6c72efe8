// TQorScript_WaitingEntries: scripts that paused themselves until the next frame (mode 0) or
// until the resume pass's clock reaches a wake time (mode 1), oldest record first.
//
// The resume pass visits the records present at its start, newest first, and hands every due
// one to the owner's resume step after taking it out of the list. A record added during the pass
// (a script that waits again, or one started by a resumed script) is left for the next pass, and
// a record removed meanwhile (a level unloaded by a resumed script, a nested pass run from an
// error report) is skipped: records are recognised by a serial number, never by position or
// address, so nothing freed is touched and no script continues twice in one pass.
//
// Records do not own their entries; whoever frees entries removes their records first
// (RemoveWaiting). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qorvex {

class TQorScript_Tree_Entry;

struct TQorScript_WaitingEntry {
  TQorScript_Tree_Entry* Entry = nullptr;  // not owned
  uint8_t Mode = 0;                        // 0 next frame, 1 wake time; others never due
  double WakeTime = 0.0;                   // seconds on the resume pass's clock; 0.0 for mode 0
  uint64_t Serial = 0;                     // unique per list, in order of adding

  bool IsDue(double TotalTime) const { return Mode == 0 || (Mode == 1 && TotalTime >= WakeTime); }
};

class TQorScript_WaitingEntries {
 public:
  using TResumeStep = std::function<void(TQorScript_Tree_Entry& Entry)>;

  // Appends a record; nothing for a nil entry.
  void AddWaiting(TQorScript_Tree_Entry* Entry, uint8_t Mode, double WakeTime);
  // Index of the first record of Entry (by identity); -1 when none.
  int32_t IndexOfEntry(const TQorScript_Tree_Entry* Entry) const;
  int32_t Count() const { return static_cast<int32_t>(Records_.size()); }
  // The record at Index (oldest is 0); nil outside 0..Count-1.
  const TQorScript_WaitingEntry* Get(int32_t Index) const;
  void Clear() { Records_.clear(); }
  // Drops every record whose entry lies below Root (Root's own record stays).
  void RemoveWaiting(const TQorScript_Tree_Entry* Root);
  // True when Entry is a child or a deeper descendant of Root.
  static bool IsBelow(const TQorScript_Tree_Entry* Root, const TQorScript_Tree_Entry* Entry);

  // The resume pass at TotalTime (see the header comment). Adds the number of records present
  // at the start to ScriptsExecutedCount; Resume runs one due entry.
  void ProcessWaiting(double TotalTime, const TResumeStep& Resume);

 private:
  std::vector<TQorScript_WaitingEntry> Records_;
  uint64_t NextSerial_ = 1;
};

}  // namespace qorvex
