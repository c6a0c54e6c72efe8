/*
 * Keeps visit counts in a flat vector of pairs, where AddVisit and the queries both reach a day
 * through DayIndex, which drops the time of day. Month sums are built from single-day look-ups and
 * year sums from month sums, in 64 bits, and are narrowed only when Visits returns. Saving writes
 * the pairs in vector order and loading appends them in record order, so a round trip keeps that
 * order.
 */
#include "server/daily_visits.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/integer_rounding.h"
#include "core/stream_reader.h"
#include "script/date_time.h"

namespace qorvex {

namespace {

constexpr int64_t kDailyPairBytes = 8;

// Two days of 2147483647 visits sum to 4294967294, which a plain cast would turn into -2; clamping
// first gives 2147483647.
int32_t ClampVisitSum(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// 39200.75 gives 0. 39199.5 truncates to 39199, the unsigned difference wraps, and its low 32 bits
// read as -1.
int32_t TQorvexServerDailyVisits::DayIndex(double Date) {
  // Unsigned arithmetic: a date without an integer form (kIntegerIndefinite) must not overflow.
  return static_cast<int32_t>(static_cast<uint64_t>(TruncToInt64(Date)) - kFirstDay);
}

void TQorvexServerDailyVisits::AddVisit(double Date) {
  const int32_t Index = DayIndex(Date);
  for (TDailyVisitsPair& Pair : pairs_) {
    if (Pair.DayIndex != Index) continue;
    if (Pair.Visits < std::numeric_limits<int32_t>::max()) ++Pair.Visits;
    return;
  }
  pairs_.push_back({Index, 1});
}

int32_t TQorvexServerDailyVisits::DayVisits(int32_t Index) const {
  for (const TDailyVisitsPair& Pair : pairs_) {
    if (Pair.DayIndex == Index) return Pair.Visits;
  }
  return 0;
}

int64_t TQorvexServerDailyVisits::MonthVisits(int Year, int Month) const {
  int64_t Sum = 0;
  for (int Day = 1; Day <= 31; ++Day) {
    // A day the month does not have, such as 30 February, yields no date and adds nothing.
    if (const std::optional<double> Date = system_unit::TryEncodeDate(Year, Month, Day)) {
      Sum += DayVisits(DayIndex(*Date));
    }
  }
  return Sum;
}

int32_t TQorvexServerDailyVisits::Visits(int Kind, double Date) const {
  const system_unit::TDecodedDate Decoded = system_unit::DecodeDateFully(Date);
  switch (Kind) {
    case 0:
      return DayVisits(DayIndex(Date));
    case 1:
      return ClampVisitSum(MonthVisits(Decoded.Year, Decoded.Month));
    case 2: {
      int64_t Sum = 0;
      for (int Month = 1; Month <= 12; ++Month) Sum += MonthVisits(Decoded.Year, Month);
      return ClampVisitSum(Sum);
    }
    default:
      return 0;
  }
}

void TQorvexServerDailyVisits::LoadFromStream(TStream& Stream) {
  Clear();
  TStreamReader Reader(Stream);
  if (Reader.ReadUInt8() != kRecordVersion || Reader.Overrun()) return;
  const uint32_t ListedCount = Reader.ReadUInt32();
  // With a count of 1000 and 20 bytes left, two pairs are read and 4 bytes stay unread. A day
  // listed twice keeps both pairs, but look-ups and AddVisit use the first.
  for (uint32_t Index = 0; Index < ListedCount && Reader.BytesLeft() >= kDailyPairBytes; ++Index) {
    TDailyVisitsPair Pair;
    Pair.DayIndex = Reader.ReadInt32();
    Pair.Visits = Reader.ReadInt32();
    pairs_.push_back(Pair);
  }
}

void TQorvexServerDailyVisits::SaveToStream(TStream& Stream) const {
  TStreamWriter Writer(Stream);
  Writer.WriteUInt8(kRecordVersion);
  Writer.WriteUInt32(static_cast<uint32_t>(pairs_.size()));
  for (const TDailyVisitsPair& Pair : pairs_) {
    Writer.WriteInt32(Pair.DayIndex);
    Writer.WriteInt32(Pair.Visits);
  }
}

}  // namespace qorvex
