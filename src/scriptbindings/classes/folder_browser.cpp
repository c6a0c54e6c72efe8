/*
 * Lists a script folder in one go and then steps through the result in memory. FindFirst resolves
 * the search through the file sandbox, filters and sorts the entries and charges them to the
 * budget; FindNext only moves Position_, and the file getters read the entry that Current returns.
 * FindClose drops the list and its charge, and FindFirst calls it before a new search. The two
 * time functions turn UTC seconds into local time for scripts.
 */
#include "scriptbindings/classes/folder_browser.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "core/wildcard_match.h"
#include "platform/text_encoding.h"
#include "scriptbindings/classes/script_files.h"

namespace qorvex::script_classes {

namespace {

// Month and day count from 1, so the earliest date has both bits set and is not 0.
constexpr int32_t kPackedFirst = (1 << 21) | (1 << 16);  // 1980-01-01 00:00:00
constexpr uint32_t kPackedLast = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
                                 (59u << 5) | 29u;  // 2107-12-31 23:59:58
constexpr double kUnixEpochDays = 25569.0;          // 1970-01-01 as days since 1899-12-30

bool LocalTime(int64_t Modified, std::tm& Local) {
  const auto Seconds = static_cast<std::time_t>(Modified);
  return localtime_r(&Seconds, &Local) != nullptr;
}

}  // namespace

int32_t PackedFileTime(int64_t Modified) {
  std::tm Local{};
  if (!LocalTime(Modified, Local) || Local.tm_year < 80) return kPackedFirst;
  // tm_year counts from 1900, so 207 is 2107, the last year that fits the 7-bit field (127 + 80).
  if (Local.tm_year > 207) return static_cast<int32_t>(kPackedLast);
  // 2024-03-05 14:30:10 packs year 44, month 3, day 5, hour 14, minute 30 and 5 for the seconds,
  // which are stored in pairs. A leap second of 60 is held to 59, as in 29. From 2044 on the top
  // bit is set and the result is negative.
  const auto Packed = (static_cast<uint32_t>(Local.tm_year - 80) << 25) |
                      (static_cast<uint32_t>(Local.tm_mon + 1) << 21) |
                      (static_cast<uint32_t>(Local.tm_mday) << 16) |
                      (static_cast<uint32_t>(Local.tm_hour) << 11) |
                      (static_cast<uint32_t>(Local.tm_min) << 5) |
                      static_cast<uint32_t>(std::min(Local.tm_sec, 59) / 2);
  return static_cast<int32_t>(Packed);
}

double LocalDateTime(int64_t Modified) {
  std::tm Local{};
  // Without a local time the value stays in UTC. At one hour ahead, 82800 gives 86400 / 86400 +
  // 25569 = 25570.0.
  const int64_t Offset = LocalTime(Modified, Local) ? Local.tm_gmtoff : 0;
  return static_cast<double>(Modified + Offset) / 86400.0 + kUnixEpochDays;
}

bool TFolderBrowser::FindFirst(const std::string& Search, int32_t Attr) {
  FindClose();
  Searching_ = true;
  TScriptFileSandbox& Sandbox = ScriptFileSandbox();
  const TScriptFileResolution Resolved = Sandbox.Resolve(Search, TScriptFileAccess::List);
  if (!Resolved.Target) return false;
  const TScriptFolderListing Listing = Sandbox.ListFolder(*Resolved.Target);
  std::vector<TFound> Found;
  uint64_t Bytes = 0;
  for (const TScriptFolderEntry& Entry : Listing.Entries) {
    const bool Hidden = Entry.Name[0] == '.';
    // Attr only admits directories and dot names; plain files pass whatever it holds.
    if (Entry.Directory && (Attr & faDirectory) == 0) continue;
    if (Hidden && (Attr & faHidden) == 0) continue;
    if (!Resolved.Target->MapFile && !MatchWildcard(Resolved.Target->Pattern, Entry.Name)) {
      continue;
    }
    int32_t EntryAttr = Entry.Directory ? faDirectory : faArchive;
    if (!Entry.OwnerWritable) EntryAttr |= faReadOnly;
    if (Hidden) EntryAttr |= faHidden;
    Found.push_back({Entry.Name, EntryAttr, Entry.Size, Entry.ModifiedSeconds});
    Bytes += Entry.Name.size() + kFolderBrowserEntryBytes;
  }
  // Charged before Found_ takes the entries, so if this raises, the browser stays empty. A
  // five-letter name costs 5 + 32 = 37 bytes.
  Budget_.Hold(Bytes);
  std::sort(Found.begin(), Found.end(), [](const TFound& A, const TFound& B) {
    const std::string LowerA = LowerCase1252(A.Name);
    const std::string LowerB = LowerCase1252(B.Name);
    return LowerA != LowerB ? LowerA < LowerB : A.Name < B.Name;
  });
  Found_ = std::move(Found);
  return !Found_.empty();
}

bool TFolderBrowser::FindNext() {
  // At the end Position_ stays on the last entry, so the getters keep describing it.
  if (!Searching_ || Position_ + 1 >= Found_.size()) return false;
  ++Position_;
  return true;
}

void TFolderBrowser::FindClose() {
  Found_.clear();
  Found_.shrink_to_fit();
  Budget_.Hold(0);
  Position_ = 0;
  Searching_ = false;
}

const TFolderBrowser::TFound* TFolderBrowser::Current() const {
  return Searching_ && Position_ < Found_.size() ? &Found_[Position_] : nullptr;
}

int32_t TFolderBrowser::FileTime() const {
  const TFound* Entry = Current();
  return Entry == nullptr ? 0 : PackedFileTime(Entry->Modified);
}

int32_t TFolderBrowser::FileSize() const {
  const TFound* Entry = Current();
  if (Entry == nullptr) return 0;
  // Sizes above 2147483647 are reported as that value instead of wrapping to a negative number.
  return static_cast<int32_t>(std::min<int64_t>(Entry->Size, std::numeric_limits<int32_t>::max()));
}

int32_t TFolderBrowser::FileAttr() const {
  const TFound* Entry = Current();
  return Entry == nullptr ? 0 : Entry->Attr;
}

std::string TFolderBrowser::FileName() const {
  const TFound* Entry = Current();
  return Entry == nullptr ? std::string() : Entry->Name;
}

float TFolderBrowser::FileDate() const {
  const TFound* Entry = Current();
  // A single near 45000 days has steps of 1/256 day, about five and a half minutes; FileTime is
  // finer.
  return Entry == nullptr ? 0.0F : static_cast<float>(LocalDateTime(Entry->Modified));
}

}  // namespace qorvex::script_classes
