#pragma once
// TQorvexServerDailyVisits: the number of visits per day of operation, as (day index, visits)
// pairs in the order the days first occurred. Day index 0 is 28 April 2007 (TDateTime 39200).
//
// Record (little-endian): u8 version (1), u32 count, then count pairs of i32 day index and i32
// visits. Reading never trusts the count: pairs are read while a whole one (8 bytes) remains;
// another version byte reads as no pairs.
//
// Day look-ups walk the pairs (one per day of operation); no index is kept.
#include <cstdint>
#include <vector>

#include "core/stream.h"

namespace qorvex {

struct TDailyVisitsPair {
  int32_t DayIndex = 0;
  int32_t Visits = 0;
};

class TQorvexServerDailyVisits {
 public:
  static constexpr uint8_t kRecordVersion = 1;
  static constexpr int32_t kFirstDay = 39200;

  // Trunc(Date) - 39200, kept to its low 32 bits like the i32 it is stored in.
  static int32_t DayIndex(double Date);
  // One more visit on Date's day (a pair appended for a new day); a count at the i32 maximum
  // stays there.
  void AddVisit(double Date);
  // Kind 0: the visits of Date's day; 1: the sum over the valid days of Date's month; 2: the sum
  // over the months of Date's year; any other kind 0. Sums beyond the i32 range give its limit.
  int32_t Visits(int Kind, double Date) const;

  const std::vector<TDailyVisitsPair>& Pairs() const { return pairs_; }
  void Clear() { pairs_.clear(); }

  // Clears, then reads the record from the stream's position.
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;

 private:
  // The visits of the first pair of that day, 0 when there is none.
  int32_t DayVisits(int32_t Index) const;
  int64_t MonthVisits(int Year, int Month) const;

  std::vector<TDailyVisitsPair> pairs_;
};

}  // namespace qorvex
