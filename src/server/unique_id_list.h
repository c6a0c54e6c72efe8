#pragma once
// TQorvexUniqueIDList: an ordered list of unique IDs with the date each was added or last touched
// and the nick last seen with it; the server keeps its visitors and its banned IDs in two of them.
//
// Record (little-endian):
//   u32 version (2 when written; 1 and 2 are read), u32 count, then per entry
//   version 2: 16-byte ID (four u32 words), f64 date, u16 nick length, the nick's bytes
//   version 1: 16-byte ID, f64 date, 8 ignored bytes (the nick is empty)
// Reading never trusts the count: entries are read while a whole one remains, and an entry whose
// nick runs past the end ends the list there, so a damaged record keeps the entries before the
// damage. An unknown version reads as an empty list.
//
// Dates are TDateTime values as stored; a date from a file may be any double and is kept as it
// is. Entries are values inside the list: a pointer from GetEntry lasts until the next change.
#include <cstdint>
#include <string>
#include <vector>

#include "core/stream.h"
#include "net/unique_id.h"

namespace qorvex {

struct TUniqueIDListEntry {
  TUniqueID ID;
  double Date = 0.0;
  std::string LastNick;
};

class TQorvexUniqueIDList {
 public:
  static constexpr int kDefaultMaxCount = 1024;
  static constexpr uint32_t kWrittenVersion = 2;

  // The most entries kept by AddOrTouch; 0 means no cap.
  int MaxCount = kDefaultMaxCount;

  // A listed ID keeps its place and gets Nick and the date now; an unlisted one is appended
  // with them, after which the first entries go while the list is longer than MaxCount.
  void AddOrTouch(const TUniqueID& ID, const std::string& Nick);
  // Index of the entry with ID (all four words equal), -1 when none.
  int IndexOf(const TUniqueID& ID) const;
  // False when Index is out of range.
  bool Delete(int Index);
  // Nil when Index is out of range.
  TUniqueIDListEntry* GetEntry(int Index);
  const TUniqueIDListEntry* GetEntry(int Index) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  void Clear() { entries_.clear(); }

  // Clears, then reads the record from the stream's position.
  void LoadFromStream(TStream& Stream);
  // Writes the record in version 2; a nick longer than its u16 length allows is cut there.
  void SaveToStream(TStream& Stream) const;

 private:
  std::vector<TUniqueIDListEntry> entries_;
};

// The date of an entry as the window and the web pages show it (the date and, unless it is
// midnight, the time, in the regional settings); empty for a date that is not finite or lies
// outside the years 1 to 9999, which a damaged or foreign file may hold.
std::string UniqueIDListDateText(double Date);

}  // namespace qorvex
