#pragma once
// TQorvexServerBlackList: the temporary bans of the game server, by IP text or by unique ID, kept
// in memory only. A ban is active while its remaining time, measured on the performance counter
// (PerformanceCounter, a monotonic clock; tests set its source), is above 0. At most one entry
// exists per IP text and one per ID; banning a key again restarts its entry.
//
// IP texts compare byte for byte as the socket layer writes them (dotted IPv4). Entries are owned
// by the list; a pointer to one lasts until the entry is removed (an expired entry found by
// IsIPBanned or IsIDBanned, Purge).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/unique_id.h"

namespace qorvex {

struct TBlackListEntry {
  static constexpr int kByIP = 0;
  static constexpr int kByID = 1;

  int Kind = kByIP;
  std::string IPText;  // empty for a ban by ID
  TUniqueID ID;        // all zeros for a ban by IP
  int64_t Start = 0;   // performance-counter value when the ban was (re)started
  double DurationMs = 0.0;

  // Duration less the time since Start, in milliseconds; the ban is active while above 0.
  double RemainingMs() const;
};

class TQorvexServerBlackList {
 public:
  // The entry of that key (appended when there is none), restarted for Seconds.
  TBlackListEntry& AddIP(const std::string& IPText, double Seconds);
  TBlackListEntry& AddID(const TUniqueID& ID, double Seconds);
  // True while the key's entry is active; an expired entry found is removed.
  bool IsIPBanned(const std::string& IPText);
  bool IsIDBanned(const TUniqueID& ID);
  // Nil when the key has no entry (active or not).
  TBlackListEntry* FindIP(const std::string& IPText) const;
  TBlackListEntry* FindID(const TUniqueID& ID) const;
  // Removes every expired entry.
  void Purge();
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  // Listed (Key appended as a new entry when nil) started now for Seconds.
  TBlackListEntry& Restart(TBlackListEntry* Listed, TBlackListEntry Key, double Seconds);
  // False, removing the entry, when it has expired; false for nil.
  bool KeepIfActive(const TBlackListEntry* Entry);

  std::vector<std::unique_ptr<TBlackListEntry>> entries_;
};

}  // namespace qorvex
