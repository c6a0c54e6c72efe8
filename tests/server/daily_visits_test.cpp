/*
 * Checks a counter that keeps one pair of day index and visits for each day seen, and its sums
 * over a period. Visits enter through AddVisit or a loaded record and leave as a sum, where kind 0
 * takes the day, 1 the month and 2 the year of the given date, or as the bytes of a saved record.
 * Unknown kinds and dates outside the calendar give 0. Counts and sums stop at the largest 32-bit
 * value, and loading replaces the pairs held before.
 */
#include "server/daily_visits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "script/date_time.h"
#include "saved_record.h"
#include "support/hex_bytes.h"

namespace qorvex {
namespace {

using system_unit::EncodeDate;

void AddDailyVisits(TQorvexServerDailyVisits& Visits, double Date, int Count) {
  for (int Visit = 0; Visit < Count; ++Visit) Visits.AddVisit(Date);
}

TEST(DailyVisits, DayIndexCountsFrom28April2007) {
  // The index is the date's whole days less 39200, the day number of 28 April 2007. The time of
  // day is dropped, so 0.99 of a day later is still 0, and earlier dates give negative indexes.
  EXPECT_EQ(TQorvexServerDailyVisits::DayIndex(EncodeDate(2007, 4, 28)), 0);
  EXPECT_EQ(TQorvexServerDailyVisits::DayIndex(EncodeDate(2007, 4, 28) + 0.99), 0);
  EXPECT_EQ(TQorvexServerDailyVisits::DayIndex(EncodeDate(2007, 4, 29)), 1);
  EXPECT_EQ(TQorvexServerDailyVisits::DayIndex(EncodeDate(2007, 4, 27)), -1);
  // No integer form: the low 32 bits of the indefinite integer less 39200.
  EXPECT_EQ(TQorvexServerDailyVisits::DayIndex(std::nan("")), -39200);
}

TEST(DailyVisits, AVisitAddsToItsDayInFirstSeenOrder) {
  TQorvexServerDailyVisits Visits;
  Visits.AddVisit(EncodeDate(2008, 3, 2) + 0.1);
  Visits.AddVisit(EncodeDate(2008, 3, 1) + 0.9);
  Visits.AddVisit(EncodeDate(2008, 3, 2) + 0.8);
  ASSERT_EQ(Visits.Pairs().size(), 2u);
  const int32_t March2 = TQorvexServerDailyVisits::DayIndex(EncodeDate(2008, 3, 2));
  // Pairs are not sorted by date: 2 March was seen first and stays in front of 1 March. The times
  // 0.1 and 0.8 fall on the same day and make its count 2.
  EXPECT_EQ(Visits.Pairs()[0].DayIndex, March2);
  EXPECT_EQ(Visits.Pairs()[0].Visits, 2);
  EXPECT_EQ(Visits.Pairs()[1].DayIndex, March2 - 1);
  EXPECT_EQ(Visits.Pairs()[1].Visits, 1);
}

// Visits on 1 January 2008 (1), 31 January (2), 28 February 2007 (4), 29 February 2008 (8),
// 1 March 2008 (16), 31 December 2008 (32) and 15 June 2009 (64).
class VisitsKindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counts are powers of two, so a sum tells which days went into it: 3 can only be 1 + 2,
    // both ends of January.
    AddDailyVisits(Visits, EncodeDate(2008, 1, 1), 1);
    AddDailyVisits(Visits, EncodeDate(2008, 1, 31), 2);
    AddDailyVisits(Visits, EncodeDate(2007, 2, 28), 4);
    AddDailyVisits(Visits, EncodeDate(2008, 2, 29), 8);
    AddDailyVisits(Visits, EncodeDate(2008, 3, 1), 16);
    AddDailyVisits(Visits, EncodeDate(2008, 12, 31), 32);
    AddDailyVisits(Visits, EncodeDate(2009, 6, 15), 64);
  }
  TQorvexServerDailyVisits Visits;
};

TEST_F(VisitsKindTest, SumsByKind) {
  struct Case {
    int Kind;
    double Date;
    int32_t Expected;
  };
  // For kinds 1 and 2 the date only picks the period: 15 January has no visits of its own but
  // gives 3.
  const Case Cases[] = {
      {0, EncodeDate(2008, 2, 29) + 0.75, 8},  // a day with a pair
      {0, EncodeDate(2008, 2, 28), 0},         // a day without one
      {1, EncodeDate(2008, 1, 15), 3},         // a 31-day month, both its ends
      {1, EncodeDate(2008, 2, 3), 8},          // February of a leap year includes the 29th
      {1, EncodeDate(2007, 2, 3), 4},          // February 2007 ends on the 28th
      {1, EncodeDate(2008, 3, 31), 16},
      {2, EncodeDate(2008, 7, 4), 1 + 2 + 8 + 16 + 32},
      {2, EncodeDate(2007, 1, 1), 4},
      {2, EncodeDate(2010, 1, 1), 0},
      {3, EncodeDate(2008, 2, 29), 0},
      {-1, EncodeDate(2008, 2, 29), 0},
      {1, std::nan(""), 0},
      {2, std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(Visits.Visits(C.Kind, C.Date), C.Expected) << "kind " << C.Kind << " date " << C.Date;
  }
}

TEST(DailyVisits, SumsBeyondTheI32RangeStopAtItsLimit) {
  // Two days with this count add up to 4294967292, which would wrap to -4 in 32 bits.
  const int32_t Near = std::numeric_limits<int32_t>::max() - 1;
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  // The record is a version byte, the number of pairs, then an index and a count for each pair.
  // Writing it by hand gives counts that AddVisit, adding one at a time, could not reach in a
  // test.
  Writer.WriteUInt8(1);
  Writer.WriteUInt32(2);
  for (const int Offset : {0, 1}) {
    Writer.WriteInt32(TQorvexServerDailyVisits::DayIndex(EncodeDate(2008, 5, 1)) + Offset);
    Writer.WriteInt32(Near);
  }
  // Writing left the position at the end, where loading would find nothing.
  Stream.SetPosition(0);
  TQorvexServerDailyVisits Visits;
  Visits.LoadFromStream(Stream);
  EXPECT_EQ(Visits.Visits(1, EncodeDate(2008, 5, 1)), std::numeric_limits<int32_t>::max());
  // The first visit brings the day's count exactly to the limit; the second must leave it there.
  Visits.AddVisit(EncodeDate(2008, 5, 1));
  Visits.AddVisit(EncodeDate(2008, 5, 1));
  EXPECT_EQ(Visits.Visits(0, EncodeDate(2008, 5, 1)), std::numeric_limits<int32_t>::max());
}

TEST(DailyVisits, RecordBytesRoundTrip) {
  TQorvexServerDailyVisits Visits;
  AddDailyVisits(Visits, EncodeDate(2007, 4, 29), 3);
  AddDailyVisits(Visits, EncodeDate(2007, 4, 27), 1);
  // Version 1 and two pairs, integers low byte first: 29 April is index 1 with 3 visits, and 27
  // April is index -1, written FFFFFFFF, with 1.
  const std::string Expected = test::HexBytes("01 02000000 01000000 03000000 FFFFFFFF 01000000");
  EXPECT_EQ(test::SavedRecordBytes(Visits), Expected);
  EXPECT_EQ(test::SavedRecordBytes(test::LoadedRecord<TQorvexServerDailyVisits>(Expected)), Expected);
}

TEST(DailyVisits, HostileRecordsKeepTheWholePairs) {
  struct Case {
    const char* Name;
    std::string Bytes;
    size_t Pairs;
  };
  const std::string ThreePairs = test::HexBytes("01000000 01000000 02000000 01000000 03000000 01000000");
  // Each pair takes 8 bytes. The cut case keeps 20 of 24: two whole pairs and the index of a third
  // without its count, which is dropped.
  const Case Cases[] = {
      {"huge count", test::HexBytes("01 FFFFFFFF") + ThreePairs, 3},
      {"cut in a pair", test::HexBytes("01 03000000") + ThreePairs.substr(0, 20), 2},
      {"count below the pairs", test::HexBytes("01 01000000") + ThreePairs, 1},
      {"version 2", test::HexBytes("02 03000000") + ThreePairs, 0},
      {"version 0", test::HexBytes("00 03000000") + ThreePairs, 0},
      {"no count", test::HexBytes("01"), 0},
      {"empty", "", 0},
  };
  for (const Case& C : Cases) {
    TQorvexServerDailyVisits Visits;
    // This earlier visit shows that a load which yields no pairs still clears the old ones.
    Visits.AddVisit(EncodeDate(2020, 1, 1));
    TMemoryStream Stream(C.Bytes);
    Visits.LoadFromStream(Stream);
    ASSERT_EQ(Visits.Pairs().size(), C.Pairs) << C.Name;
    for (size_t Index = 0; Index < C.Pairs; ++Index) {
      EXPECT_EQ(Visits.Pairs()[Index].DayIndex, static_cast<int32_t>(Index + 1)) << C.Name;
    }
  }
}

}  // namespace
}  // namespace qorvex
