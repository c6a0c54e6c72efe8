#pragma once
// TQorvexServerUniqueIDList: the server's lasting lists, read at program start and written at
// its end: the IDs that visited (the last 1024), the banned IDs (no cap) and the daily visits.
//
// File "ServerIDs.qBl": a package whose root holds the folders "Banned", "Visit" and
// "DailyVisits", each with one file "data" (the banned list, the visited list, the daily visits
// record; zlib level 9). Reading takes what it finds: a missing file, a file that is not a
// package, a missing or unreadable "data" leave that part empty; a "data" that unpacks to more
// than kMaxListDataBytes is not read. Writing builds the whole package beside the file and
// replaces the file only once complete, so a failed save keeps the previous lists.
#include <cstdint>
#include <string>

#include "core/atomic_file.h"
#include "server/daily_visits.h"
#include "server/unique_id_list.h"

namespace qorvex {

inline constexpr char kServerIDsFileName[] = "ServerIDs.qBl";

class TQorvexServerUniqueIDList {
 public:
  static constexpr int64_t kMaxListDataBytes = int64_t{64} << 20;

  TQorvexServerUniqueIDList();

  TQorvexUniqueIDList Visited;  // MaxCount 1024
  TQorvexUniqueIDList Banned;   // MaxCount 0: no cap
  TQorvexServerDailyVisits DailyVisits;

  bool IsBanned(const TUniqueID& ID) const { return Banned.IndexOf(ID) >= 0; }
  // Touches ID on the visited list with Nick.
  void AddVisit(const TUniqueID& ID, const std::string& Nick) { Visited.AddOrTouch(ID, Nick); }

  void LoadFromFile(const std::string& Name);
  // Creates Name's folder when missing; false, the file as it was, when the package cannot be
  // written. TempNamer names the temporary file (tests steer it).
  bool SaveToFile(const std::string& Name, const TTempNamer& TempNamer = RandomTempName) const;
};

}  // namespace qorvex
