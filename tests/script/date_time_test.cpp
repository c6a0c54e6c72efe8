/*
 * Checks the conversion between calendar values and date serials, where whole numbers count days
 * from 1899-12-30 and the fraction is the time of day. Dates and times are encoded, decoded and
 * compared exactly, first for chosen days and then for a long unbroken range. The remaining tests
 * cover serials below zero, serials that stand for no date, rounding to milliseconds, and the two
 * ways of refusing bad input: the Try functions return nullopt, the others throw EConvertError.
 */
#include "script/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "script/convert_error.h"

namespace qorvex::system_unit {
namespace {

// DayOfWeek runs from 1 for Sunday to 7 for Saturday.
struct DateCase {
  int Year, Month, Day;
  double Serial;
  int DayOfWeek;
};

class EncodeDecodeDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(EncodeDecodeDateTest, RoundTrips) {
  const DateCase& c = GetParam();
  EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Serial);
  const TDecodedDate decoded = DecodeDateFully(c.Serial);
  EXPECT_EQ(decoded.Year, c.Year);
  EXPECT_EQ(decoded.Month, c.Month);
  EXPECT_EQ(decoded.Day, c.Day);
  EXPECT_EQ(decoded.DayOfWeek, c.DayOfWeek);
  EXPECT_EQ(decoded.LeapYear, IsLeapYear(c.Year));
}

// Serial 61 for 1900-03-01 shows that 1900 has no leap day: January 1 is 2, and 31 + 28 days
// follow. The first day of year 1 and the last day of 9999 are the ends of the valid range.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeDecodeDateTest,
                         testing::Values(DateCase{1899, 12, 30, 0, 7}, DateCase{1900, 1, 1, 2, 2},
                                         DateCase{1900, 3, 1, 61, 5}, DateCase{2000, 1, 1, 36526, 7},
                                         DateCase{2000, 2, 29, 36585, 3}, DateCase{2000, 12, 31, 36891, 1},
                                         DateCase{1989, 9, 17, 32768, 1}, DateCase{2079, 6, 5, 65536, 2},
                                         DateCase{1, 1, 1, -693593, 2}, DateCase{1600, 12, 31, -109206, 1},
                                         DateCase{9999, 12, 31, 2958465, 6}));

TEST(DecodeDate, EveryDayOfFiveCenturiesRoundTrips) {
  // Crosses the century and 400-year leap rules and the ends of leap cycles.
  for (double serial = -110000; serial <= 75000; ++serial) {
    const TDecodedDate d = DecodeDateFully(serial);
    // The range runs from 1598 to 2105, so it includes 1600 and 2000 with a leap day and 1700,
    // 1800, 1900 and 2100 without one. ASSERT stops at the first bad day instead of reporting
    // thousands.
    ASSERT_EQ(EncodeDate(d.Year, d.Month, d.Day), serial);
  }
}

TEST(DecodeDate, NegativeValuesCountTheirTimeAwayFromDayZero) {
  // The whole part -1 selects December 29, and the fraction counts forward from that midnight:
  // 0.25 of a day is 06:00.
  const TDecodedDate date = DecodeDateFully(-1.25);
  EXPECT_EQ(date.Year, 1899);
  EXPECT_EQ(date.Month, 12);
  EXPECT_EQ(date.Day, 29);
  const TDecodedTime time = DecodeTime(-1.25);
  EXPECT_EQ(time.Hour, 6);
  EXPECT_EQ(time.Min, 0);
}

TEST(DecodeDate, ValuesWithoutADateGiveZerosAndFalse) {
  // -693594 is the day before 0001-01-01, the closest serial without a date.
  for (double value : {-693594.0, -1.0e9, 1.0e30, -1.0e30, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
    const TDecodedDate d = DecodeDateFully(value);
    EXPECT_EQ(d.Year, 0) << value;
    EXPECT_EQ(d.Month, 0) << value;
    EXPECT_EQ(d.Day, 0) << value;
    EXPECT_EQ(d.DayOfWeek, 0) << value;
    EXPECT_FALSE(d.LeapYear) << value;
    const TDecodedTime t = DecodeTime(value);
    EXPECT_EQ(t.Hour + t.Min + t.Sec + t.MSec, 0) << value;
  }
}

TEST(DecodeDate, RoundsToTheNearestMillisecondFirst) {
  // Half a millisecond before midnight is already the next day.
  const double almostNextDay = 36526 + (86400000 - 0.4) / 86400000.0;
  // The time part is 86399999.6 ms, which rounds to a full 86400000. Date and time must both
  // carry, or the result would be January 1 at midnight.
  EXPECT_EQ(DecodeDateFully(almostNextDay).Day, 2);
  const TDecodedTime time = DecodeTime(almostNextDay);
  EXPECT_EQ(time.Hour + time.Min + time.Sec + time.MSec, 0);
}

TEST(EncodeDate, RejectsInvalidDates) {
  const int invalid[][3] = {{0, 1, 1},   {10000, 1, 1}, {2001, 2, 29}, {1900, 2, 29}, {2000, 13, 1},
                            {2000, 0, 1}, {2000, 4, 31}, {2000, 1, 0},  {2000, 1, 32}, {-5, 1, 1}};
  for (const auto& d : invalid) {
    EXPECT_EQ(TryEncodeDate(d[0], d[1], d[2]), std::nullopt) << d[0] << '-' << d[1] << '-' << d[2];
  }
  try {
    EncodeDate(2001, 2, 29);
    FAIL() << "no exception";
  } catch (const EConvertError& error) {
    // The umlaut is the single byte FC, as in Windows-1252; a UTF-8 literal would not match.
    EXPECT_STREQ(error.what(), "Ung\xFC" "ltiges Argument zum Codieren des Datums");
  }
}

TEST(EncodeTime, ComputesTheFractionOfTheDay) {
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
  EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
  // 01:02:03.004 is 3723004 ms. Its fraction of a day isn't exact in binary, so decoding relies on
  // rounding to the nearest millisecond.
  const TDecodedTime t = DecodeTime(EncodeTime(1, 2, 3, 4));
  EXPECT_EQ(t.Hour, 1);
  EXPECT_EQ(t.Min, 2);
  EXPECT_EQ(t.Sec, 3);
  EXPECT_EQ(t.MSec, 4);
}

TEST(EncodeTime, RejectsOutOfRangeParts) {
  // Each row has one part just outside its range and the rest at zero, so no other part can cause
  // the rejection.
  const int invalid[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& t : invalid) EXPECT_EQ(TryEncodeTime(t[0], t[1], t[2], t[3]), std::nullopt);
  try {
    EncodeTime(24, 0, 0, 0);
    FAIL() << "no exception";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Ung\xFC" "ltiges Argument zum Codieren der Uhrzeit");
  }
}

}  // namespace
}  // namespace qorvex::system_unit
