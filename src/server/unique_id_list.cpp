/*
 * Keeps IDs in a vector in the order they were added and converts that list to and from a binary
 * record. Lookups are linear scans, and the index they return, -1 included, can go straight into
 * GetEntry, which AddOrTouch relies on. Loading replaces the contents and does not apply MaxCount;
 * the cap takes effect at the next append.
 */
#include "server/unique_id_list.h"

#include <algorithm>
#include <cmath>

#include "core/local_clock.h"
#include "core/stream_reader.h"
#include "script/date_time.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"

namespace qorvex {

namespace {

// The fewest bytes an entry takes: ID and date, then the nick length (version 2) or the 8
// ignored bytes (version 1).
constexpr int64_t kVersion2EntryMinBytes = 16 + 8 + 2;
constexpr int64_t kVersion1EntryBytes = 16 + 8 + 8;
constexpr size_t kMaxStoredNickBytes = 0xFFFF;

TUniqueID ReadListedID(TStreamReader& Reader) {
  TUniqueID ID;
  for (uint32_t& Word : ID.Words) Word = Reader.ReadUInt32();
  return ID;
}

}  // namespace

void TQorvexUniqueIDList::AddOrTouch(const TUniqueID& ID, const std::string& Nick) {
  if (TUniqueIDListEntry* Listed = GetEntry(IndexOf(ID))) {
    Listed->LastNick = Nick;
    Listed->Date = LocalNow();
    return;
  }
  entries_.push_back(TUniqueIDListEntry{ID, LocalNow(), Nick});
  // Touching never moves an entry, so the ones dropped are those added earliest, not those seen
  // longest ago. Normally one goes, 1025 down to 1024, but a longer list that was loaded is cut to
  // the cap in one step.
  if (MaxCount > 0 && Count() > MaxCount) {
    entries_.erase(entries_.begin(), entries_.begin() + (Count() - MaxCount));
  }
}

int TQorvexUniqueIDList::IndexOf(const TUniqueID& ID) const {
  const auto Found = std::find_if(entries_.begin(), entries_.end(),
                                  [&ID](const TUniqueIDListEntry& Entry) { return SameUniqueID(Entry.ID, ID); });
  return Found == entries_.end() ? -1 : static_cast<int>(Found - entries_.begin());
}

bool TQorvexUniqueIDList::Delete(int Index) {
  if (GetEntry(Index) == nullptr) return false;
  entries_.erase(entries_.begin() + Index);
  return true;
}

TUniqueIDListEntry* TQorvexUniqueIDList::GetEntry(int Index) {
  return Index >= 0 && Index < Count() ? &entries_[static_cast<size_t>(Index)] : nullptr;
}

const TUniqueIDListEntry* TQorvexUniqueIDList::GetEntry(int Index) const {
  return const_cast<TQorvexUniqueIDList*>(this)->GetEntry(Index);
}

void TQorvexUniqueIDList::LoadFromStream(TStream& Stream) {
  Clear();
  TStreamReader Reader(Stream);
  const uint32_t Version = Reader.ReadUInt32();
  if (Reader.Overrun() || (Version != 1 && Version != 2)) return;
  const uint32_t ListedCount = Reader.ReadUInt32();
  const int64_t EntryMinBytes = Version == 2 ? kVersion2EntryMinBytes : kVersion1EntryBytes;
  // Checking the bytes left bounds the loop whatever the count claims: with 60 bytes and empty
  // nicks, version 2 reads two entries of 26 bytes and stops at the remaining 8.
  for (uint32_t Index = 0; Index < ListedCount && Reader.BytesLeft() >= EntryMinBytes; ++Index) {
    TUniqueIDListEntry Entry;
    Entry.ID = ReadListedID(Reader);
    Entry.Date = Reader.ReadDate();
    if (Version == 1) {
      Reader.ReadUInt64();  // 8 bytes without meaning
    } else {
      Entry.LastNick = Reader.ReadString16();
      if (Reader.Overrun()) return;  // the nick runs past the end
    }
    entries_.push_back(std::move(Entry));
  }
}

void TQorvexUniqueIDList::SaveToStream(TStream& Stream) const {
  TStreamWriter Writer(Stream);
  Writer.WriteUInt32(kWrittenVersion);
  Writer.WriteUInt32(static_cast<uint32_t>(entries_.size()));
  for (const TUniqueIDListEntry& Entry : entries_) {
    for (const uint32_t Word : Entry.ID.Words) Writer.WriteUInt32(Word);
    Writer.WriteDate(Entry.Date);
    Writer.WriteString16(std::string_view(Entry.LastNick).substr(0, kMaxStoredNickBytes));
  }
}

std::string UniqueIDListDateText(double Date) {
  using namespace system_unit;
  static const double kFirstDay = EncodeDate(1, 1, 1);
  static const double kPastLastDay = EncodeDate(9999, 12, 31) + 1;
  // NaN compares false with both limits, so it needs the explicit test. The upper limit is
  // midnight after the last day and is excluded, which keeps 31 December 9999 at 23:59 valid.
  if (!std::isfinite(Date) || Date < kFirstDay || Date >= kPastLastDay) return {};
  return DateTimeToStr(Date, RegionalSettings());
}

}  // namespace qorvex
