/*
 * Checks how date serials are turned into text and how text is turned back into serials under
 * given regional settings. The formatting tests run format strings against two fixed moments and
 * then vary separators and nested formats. The parsing tests share a fixture that fixes the clock,
 * because missing and two-digit years are completed from the current year. The last test joins
 * both directions by parsing what the formatter wrote.
 */
#include "script/date_time_text.h"

#include <gtest/gtest.h>

#include "core/local_clock.h"
#include "script/convert_error.h"
#include "script/date_time.h"

namespace qorvex::system_unit {
namespace {

// 2003-01-02 (a Thursday) 04:05:06.007
const double kMorning = EncodeDate(2003, 1, 2) + EncodeTime(4, 5, 6, 7);
// Same day and minutes as kMorning, twelve hours later, so a differing result comes from the hour
// or the AM/PM marker alone.
const double kAfternoon = EncodeDate(2003, 1, 2) + EncodeTime(16, 5, 6, 7);

struct FormatCase {
  const char* Format;
  double Value;
  const char* Expected;
};

class FormatDateTimeTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateTimeTest, Formats) {
  EXPECT_EQ(FormatDateTime(GetParam().Format, GetParam().Value, TRegionalSettings{}), GetParam().Expected)
      << '"' << GetParam().Format << '"';
}

// An m directly after an hour means minutes: "h:m" gives 4:5, but in "h d m" the d comes between
// and m is the month, 1. An AM/PM marker turns the hour before it into 12-hour form, so 16 becomes
// 4, while a quoted marker is plain text and leaves 16. "c" leaves out the time when hour, minute
// and second are zero, even with 500 ms present. "Yy" is two runs of one letter, each printing 03.
INSTANTIATE_TEST_SUITE_P(
    Specifiers, FormatDateTimeTest,
    testing::Values(FormatCase{"c", kMorning, "1/2/03 4:05:06 AM"},
                    FormatCase{"C", kAfternoon, "1/2/03 4:05:06 PM"},
                    FormatCase{"c", EncodeDate(2003, 1, 2) + EncodeTime(0, 0, 0, 500), "1/2/03"},
                    FormatCase{"yyyy-mm-dd hh:nn:ss.zzz", kMorning, "2003-01-02 04:05:06.007"},
                    FormatCase{"y|yy|yyy|YYYY", kMorning, "03|03|2003|2003"},
                    FormatCase{"Yy", kMorning, "0303"},  // repeats count only the same letter case
                    FormatCase{"d dd ddd dddd", kMorning, "2 02 Thu Thursday"},
                    FormatCase{"ddddd", kMorning, "1/2/03"},
                    FormatCase{"dddddd", kMorning, "January 2, 2003"},
                    FormatCase{"m mm mmm mmmm", kMorning, "1 01 Jan January"},
                    FormatCase{"h:m", kMorning, "4:5"},
                    FormatCase{"hh:mm", kMorning, "04:05"},
                    FormatCase{"h m", kMorning, "4 5"},
                    FormatCase{"h d m", kMorning, "4 2 1"},
                    FormatCase{"hhh nnn sss", kMorning, "04 05 06"},
                    FormatCase{"z zz zzz zzzz", kMorning, "7 07 007 007"},
                    FormatCase{"h:nn AM/PM", kMorning, "4:05 AM"},
                    FormatCase{"h:nn am/pm", kAfternoon, "4:05 pm"},
                    FormatCase{"h:nn a/p", kAfternoon, "4:05 p"},
                    FormatCase{"h:nn A/P", kMorning, "4:05 A"},
                    FormatCase{"h AMPM", kAfternoon, "4 PM"},
                    FormatCase{"h ampm", EncodeTime(0, 30, 0, 0), "12 AM"},
                    FormatCase{"h AMPM", EncodeTime(12, 0, 0, 0), "12 PM"},
                    FormatCase{"h", kAfternoon, "16"},
                    FormatCase{"h 'am/pm'", kAfternoon, "16 am/pm"},
                    FormatCase{"h a h am/pm", kAfternoon, "16 a 4 pm"},
                    FormatCase{"t", kMorning, "4:05 AM"},
                    FormatCase{"tt", kAfternoon, "4:05:06 PM"},
                    FormatCase{"'yyyy' \"hh\"", kMorning, "yyyy hh"},
                    FormatCase{"'open", kMorning, "open"},
                    FormatCase{"x!a", kMorning, "x!a"},
                    FormatCase{"", kMorning, ""}));

TEST(FormatDateTime, SeparatorsComeFromTheSettings) {
  TRegionalSettings settings;
  settings.DateSeparator = '-';
  settings.TimeSeparator = '.';
  // The slash and colon in a format are placeholders that print the configured separators, not
  // themselves.
  EXPECT_EQ(FormatDateTime("d/m/yyyy h:nn", kMorning, settings), "2-1-2003 4.05");
  settings.DateSeparator = 0;  // no separator at all
  EXPECT_EQ(FormatDateTime("d/m", kMorning, settings), "21");
}

TEST(FormatDateTime, SelfReferringFormatsStopAfterTwoLevels) {
  TRegionalSettings settings;
  settings.ShortDateFormat = "ddddd|c";
  settings.LongTimeFormat = "tt";
  // The nested short date format expands no further; its time still adds the blank.
  EXPECT_EQ(FormatDateTime("ddddd", kMorning, settings), "| ");
  // The short date format contributes "| " as above, then "c" adds its own blank, and the nested
  // "tt" adds nothing. That makes two blanks after the bar. Without a depth limit these formats
  // would expand into themselves endlessly.
  EXPECT_EQ(FormatDateTime("c", kMorning, settings), "|  ");
}

TEST(FormatDateTime, DateBeforeYearOneHasNoNames) {
  // The serial lies before 0001-01-01 at -693593, so it decodes to month 0 and weekday 0. Neither
  // has a name, and the formatter must print nothing for them.
  EXPECT_EQ(FormatDateTime("mmmm|dddd|ddd|mmm|yyyy", -700000.0, TRegionalSettings{}), "||||0000");
}

TEST(DateTimeToStr, UsesShortDateAndLongTimeFormats) {
  const TRegionalSettings settings;
  // Midnight is dropped when a date is printed with it, whereas TimeToStr below writes it out as
  // 12:00:00 AM.
  EXPECT_EQ(DateTimeToStr(0, settings), "12/30/99");
  EXPECT_EQ(DateTimeToStr(kAfternoon, settings), "1/2/03 4:05:06 PM");
  EXPECT_EQ(DateToStr(kAfternoon, settings), "1/2/03");
  EXPECT_EQ(TimeToStr(0.5, settings), "12:00:00 PM");
  EXPECT_EQ(TimeToStr(0, settings), "12:00:00 AM");
}

// Parsing: the current year is 2026.
class DateTimeParseTest : public testing::Test {
 protected:
  void SetUp() override {
    // Noon on a day late in the year, so the time of day and the month are there to be ignored:
    // the parser should need only the year.
    SetLocalClock([] { return EncodeDate(2026, 12, 14) + 0.5; });
  }
  // The fixed clock is set outside the fixture object and would otherwise stay in place for later
  // tests.
  void TearDown() override { SetLocalClock(nullptr); }
};

using TTryParse = std::optional<double> (*)(std::string_view, const TRegionalSettings&);

// Parse is a function pointer so that date and time rows can share one test. An Expected of
// nullopt means the text must be rejected.
struct ParseCase {
  TTryParse Parse;
  const char* Text;
  std::optional<double> Expected;
};

// Combines the fixed clock of the fixture with GoogleTest's parameter access, which TestWithParam
// alone would not give.
class StrToDateTimeTest : public DateTimeParseTest, public testing::WithParamInterface<ParseCase> {};

TEST_P(StrToDateTimeTest, ParsesOrRejects) {
  EXPECT_EQ(GetParam().Parse(GetParam().Text, TRegionalSettings{}), GetParam().Expected)
      << '"' << GetParam().Text << '"';
}

// Two-digit years fall into the hundred years that start 50 before the current one. With 2026 that
// is 1976 to 2075, so 76 becomes 1976 and 75 becomes 2075. A missing year becomes 2026. One
// trailing separator after a complete date is accepted, but a date needs at least two numbers.
INSTANTIATE_TEST_SUITE_P(
    Dates, StrToDateTimeTest,
    testing::Values(ParseCase{TryStrToDate, "1/2/03", EncodeDate(2003, 1, 2)}, ParseCase{TryStrToDate, "1/2/2003", EncodeDate(2003, 1, 2)},
                    ParseCase{TryStrToDate, " 1 / 2 / 2003 ", EncodeDate(2003, 1, 2)},
                    ParseCase{TryStrToDate, "1/2/03/", EncodeDate(2003, 1, 2)}, ParseCase{TryStrToDate, "1/2", EncodeDate(2026, 1, 2)},
                    ParseCase{TryStrToDate, "12/31/76", EncodeDate(1976, 12, 31)},  // inside the 50-year window
                    ParseCase{TryStrToDate, "12/31/75", EncodeDate(2075, 12, 31)},
                    ParseCase{TryStrToDate, "1/1/0001", EncodeDate(1, 1, 1)},  // four digits: no century window
                    ParseCase{TryStrToDate, "13/1/03", std::nullopt}, ParseCase{TryStrToDate, "2/29/03", std::nullopt},
                    ParseCase{TryStrToDate, "1/2/03 x", std::nullopt}, ParseCase{TryStrToDate, "", std::nullopt},
                    ParseCase{TryStrToDate, "1", std::nullopt}, ParseCase{TryStrToDate, "1/", std::nullopt},
                    ParseCase{TryStrToDate, "1-2-03", std::nullopt}, ParseCase{TryStrToDate, "1/2/12345", std::nullopt},
                    ParseCase{TryStrToDate, "a/2/03", std::nullopt}));

// With a marker the hour must lie between 1 and 12, which rejects "0:30 AM" and "13:00 PM". 12 AM
// becomes hour 0 and 12 PM stays 12. The marker may stand before or after the time, in either
// letter case. Minutes are required, seconds are optional, and fractions of a second are refused.
INSTANTIATE_TEST_SUITE_P(
    Times, StrToDateTimeTest,
    testing::Values(ParseCase{TryStrToTime, "4:05", EncodeTime(4, 5, 0, 0)}, ParseCase{TryStrToTime, "4:05:06", EncodeTime(4, 5, 6, 0)},
                    ParseCase{TryStrToTime, " 4 : 05 ", EncodeTime(4, 5, 0, 0)}, ParseCase{TryStrToTime, "4:05 PM", EncodeTime(16, 5, 0, 0)},
                    ParseCase{TryStrToTime, "4:05pm", EncodeTime(16, 5, 0, 0)}, ParseCase{TryStrToTime, "PM 4:05", EncodeTime(16, 5, 0, 0)},
                    ParseCase{TryStrToTime, "12:00 AM", 0.0}, ParseCase{TryStrToTime, "12:30 pm", EncodeTime(12, 30, 0, 0)},
                    ParseCase{TryStrToTime, "23:59:59", EncodeTime(23, 59, 59, 0)}, ParseCase{TryStrToTime, "0:30 AM", std::nullopt},
                    ParseCase{TryStrToTime, "13:00 PM", std::nullopt}, ParseCase{TryStrToTime, "24:00", std::nullopt},
                    ParseCase{TryStrToTime, "4", std::nullopt}, ParseCase{TryStrToTime, "4:60", std::nullopt},
                    ParseCase{TryStrToTime, "4:05:", std::nullopt}, ParseCase{TryStrToTime, "4:05 XM", std::nullopt},
                    ParseCase{TryStrToTime, "", std::nullopt}, ParseCase{TryStrToTime, "4:05:06.5", std::nullopt}));

TEST_F(DateTimeParseTest, DateTimeIsADateWithAnOptionalTime) {
  const TRegionalSettings settings;
  EXPECT_EQ(TryStrToDateTime("1/2/03 4:05:06 PM", settings), EncodeDate(2003, 1, 2) + EncodeTime(16, 5, 6, 0));
  EXPECT_EQ(TryStrToDateTime("1/2/03", settings), EncodeDate(2003, 1, 2));
  // Before day zero the time is subtracted from the day number: -1 - 0.25 = -1.25. Plain addition
  // would give -0.75, which DecodeTime reads as a time on day zero.
  EXPECT_EQ(TryStrToDateTime("12/29/1899 6:00", settings), -1.25);
  EXPECT_EQ(TryStrToDateTime("1/2/03 4:05x", settings), std::nullopt);
  EXPECT_EQ(TryStrToDateTime("4:05", settings), std::nullopt);
  EXPECT_EQ(TryStrToDateTime("1/2/03 4", settings), std::nullopt);
}

TEST_F(DateTimeParseTest, OrderAndSeparatorsComeFromTheSettings) {
  TRegionalSettings german;
  // The order of day, month and year letters in ShortDateFormat decides how the numbers are
  // assigned, so 02.01 is January 2 here.
  german.ShortDateFormat = "dd.mm.yyyy";
  german.DateSeparator = '.';
  german.TimeSeparator = ':';
  german.TimeAMString = "";
  german.TimePMString = "";
  EXPECT_EQ(TryStrToDate("02.01.2003", german), EncodeDate(2003, 1, 2));
  EXPECT_EQ(TryStrToDate("02.01", german), EncodeDate(2026, 1, 2));
  EXPECT_EQ(TryStrToDate("1/2/03", german), std::nullopt);
  EXPECT_EQ(TryStrToDateTime("02.01.2003 16:05", german), EncodeDate(2003, 1, 2) + EncodeTime(16, 5, 0, 0));
  TRegionalSettings iso;
  iso.ShortDateFormat = "yyyy/mm/dd";
  EXPECT_EQ(TryStrToDate("2003/1/2", iso), EncodeDate(2003, 1, 2));
  // With the year first, the two-digit form still goes through the century window, and 03 becomes
  // 2003.
  EXPECT_EQ(TryStrToDate("03/1/2", iso), EncodeDate(2003, 1, 2));
}

TEST_F(DateTimeParseTest, FailuresRaiseTheirMessages) {
  const TRegionalSettings settings;
  struct {
    double (*Parse)(const std::string&, const TRegionalSettings&);
    const char* Message;
  } cases[] = {
      {StrToDate, "'x' ist kein g\xFC" "ltiges Datum"},
      {StrToTime, "'x' ist keine g\xFC" "ltige Uhrzeit"},
      {StrToDateTime, "'x' ist keine g\xFC" "ltige Datums- und Uhrzeitangabe"},
  };
  for (const auto& c : cases) {
    try {
      c.Parse("x", settings);
      // Unlike FAIL, this doesn't leave the test, so the remaining functions are still checked.
      ADD_FAILURE() << "no exception for " << c.Message;
    } catch (const EConvertError& error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
  }
}

TEST_F(DateTimeParseTest, FormattedValuesParseBack) {
  const TRegionalSettings settings;
  // The milliseconds are zero because the default long time format doesn't print them; with
  // kAfternoon the 7 ms would be lost and the comparison would fail. The year is printed as 03 and
  // returns as 2003 through the century window of the fixed clock.
  const double value = EncodeDate(2003, 1, 2) + EncodeTime(16, 5, 6, 0);
  EXPECT_EQ(StrToDateTime(DateTimeToStr(value, settings), settings), value);
  EXPECT_EQ(StrToDate(DateToStr(value, settings), settings), EncodeDate(2003, 1, 2));
  EXPECT_EQ(StrToTime(TimeToStr(value, settings), settings), EncodeTime(16, 5, 6, 0));
}

}  // namespace
}  // namespace qorvex::system_unit
