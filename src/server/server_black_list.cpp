/*
 * Keeps timed bans in one unordered vector, searched linearly by kind and key. Adding looks the
 * key up first and passes the result to Restart, which appends only on a miss, so keys stay
 * unique. Expiry is noticed only when a ban query or Purge computes the remaining time; FindIP and
 * FindID still return expired entries.
 */
#include "server/server_black_list.h"

#include <algorithm>

#include "platform/processor_info.h"

namespace qorvex {

double TBlackListEntry::RemainingMs() const {
  // Computed once, on the first call. At 10,000,000 counts per second it is 10,000 per ms, so
  // 25,000,000 counts into a 3 s ban leave 3000 - 2500 = 500 ms.
  static const double kCountsPerMs = static_cast<double>(PerformanceCounterFrequency()) / 1000.0;
  return DurationMs - static_cast<double>(PerformanceCounter() - Start) / kCountsPerMs;
}

TBlackListEntry& TQorvexServerBlackList::AddIP(const std::string& IPText, double Seconds) {
  return Restart(FindIP(IPText), TBlackListEntry{TBlackListEntry::kByIP, IPText, {}}, Seconds);
}

TBlackListEntry& TQorvexServerBlackList::AddID(const TUniqueID& ID, double Seconds) {
  return Restart(FindID(ID), TBlackListEntry{TBlackListEntry::kByID, {}, ID}, Seconds);
}

TBlackListEntry& TQorvexServerBlackList::Restart(TBlackListEntry* Listed, TBlackListEntry Key, double Seconds) {
  // Each entry has its own allocation, so references already handed out survive the vector's
  // growth.
  if (Listed == nullptr) Listed = entries_.emplace_back(std::make_unique<TBlackListEntry>(std::move(Key))).get();
  Listed->Start = PerformanceCounter();
  Listed->DurationMs = Seconds * 1000.0;
  return *Listed;
}

bool TQorvexServerBlackList::KeepIfActive(const TBlackListEntry* Entry) {
  if (Entry == nullptr) return false;
  if (Entry->RemainingMs() > 0) return true;
  // Entry dangles after this and must not be read again.
  std::erase_if(entries_, [Entry](const std::unique_ptr<TBlackListEntry>& Listed) { return Listed.get() == Entry; });
  return false;
}

bool TQorvexServerBlackList::IsIPBanned(const std::string& IPText) { return KeepIfActive(FindIP(IPText)); }

bool TQorvexServerBlackList::IsIDBanned(const TUniqueID& ID) { return KeepIfActive(FindID(ID)); }

TBlackListEntry* TQorvexServerBlackList::FindIP(const std::string& IPText) const {
  for (const std::unique_ptr<TBlackListEntry>& Entry : entries_) {
    if (Entry->Kind == TBlackListEntry::kByIP && Entry->IPText == IPText) return Entry.get();
  }
  return nullptr;
}

TBlackListEntry* TQorvexServerBlackList::FindID(const TUniqueID& ID) const {
  for (const std::unique_ptr<TBlackListEntry>& Entry : entries_) {
    if (Entry->Kind == TBlackListEntry::kByID && SameUniqueID(Entry->ID, ID)) return Entry.get();
  }
  return nullptr;
}

void TQorvexServerBlackList::Purge() {
  std::erase_if(entries_, [](const std::unique_ptr<TBlackListEntry>& Entry) { return Entry->RemainingMs() <= 0; });
}

}  // namespace qorvex
