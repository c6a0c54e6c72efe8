/*
 * Converts between a TDateTime, a double counting days with the time of day as its fraction, and
 * calendar or clock fields. Decoding rounds to whole milliseconds first, so the date and time of
 * one value agree even when rounding carries it past midnight. Encoding checks the ranges: the Try
 * functions return an empty result for bad fields, and the plain ones turn that into an
 * EConvertError.
 */
#include "script/date_time.h"


#include "core/integer_rounding.h"
#include "core/local_clock.h"
#include "script/convert_error.h"

namespace qorvex::system_unit {

namespace {

// Day number (1 = 0001-01-01) of TDateTime day 0, 1899-12-30.
constexpr int64_t kDateDelta = 693594;
// Indexed by leap year and month from 1; column 0 only fills the place.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Milliseconds since day 0, rounded ties-to-even like every x87 store; nullopt where the 64-bit
// conversion has no value.
std::optional<int64_t> TotalMilliseconds(double dateTime) {
  const int64_t ms = RoundToInt64(static_cast<long double>(dateTime) * kMillisecondsPerDay);
  if (ms == kIntegerIndefinite) return std::nullopt;
  return ms;
}

// 1 = 0001-01-01; 0 or less for dates before it.
std::optional<int64_t> DayNumber(double dateTime) {
  const auto ms = TotalMilliseconds(dateTime);
  if (!ms) return std::nullopt;
  return *ms / kMillisecondsPerDay + kDateDelta;  // division truncates: negative values count from day 0
}

}  // namespace

bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

TDecodedDate DecodeDateFully(double dateTime) {
  TDecodedDate result;
  const auto dayNumber = DayNumber(dateTime);
  // No value, or a date before year 1, returns the result untouched.
  if (!dayNumber || *dayNumber <= 0) return result;
  int64_t days = *dayNumber - 1;  // days since 0001-01-01
  // 0001-01-01 was a Monday: 1 % 7 + 1 = 2, so Sunday is 1 and Saturday 7.
  result.DayOfWeek = static_cast<uint16_t>(*dayNumber % 7 + 1);
  // Splits off cycles of 400, 100, 4 and 1 years. For 1899-12-30, 693593 days hold 4, 2, 24 and 2
  // of them: 1 + 1600 + 200 + 96 + 2 = 1899, with 363 days left.
  int64_t year = 1 + days / 146097 * 400;
  days %= 146097;
  int64_t centuries = days / 36524;
  if (centuries == 4) centuries = 3;  // the last day of a 400-year cycle
  days -= centuries * 36524;
  year += centuries * 100 + days / 1461 * 4;
  days %= 1461;
  int64_t years = days / 365;
  if (years == 4) years = 3;  // the last day of a leap cycle
  days -= years * 365;
  year += years;
  result.LeapYear = IsLeapYear(year);
  int month = 1;
  while (month < 12 && days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  // A year past 65535 keeps its low 16 bits, like the word it is stored in.
  result.Year = static_cast<uint16_t>(year);
  result.Month = static_cast<uint16_t>(month);
  result.Day = static_cast<uint16_t>(days + 1);
  return result;
}

TDecodedTime DecodeTime(double dateTime) {
  TDecodedTime result;
  const auto ms = TotalMilliseconds(dateTime);
  if (!ms) return result;
  // The fraction counts forward even for negative values, so the sign is dropped: -1.25 is day -1
  // at 06:00.
  int64_t time = (*ms < 0 ? -*ms : *ms) % kMillisecondsPerDay;
  result.MSec = static_cast<uint16_t>(time % 1000);
  time /= 1000;
  result.Sec = static_cast<uint16_t>(time % 60);
  time /= 60;
  result.Min = static_cast<uint16_t>(time % 60);
  result.Hour = static_cast<uint16_t>(time / 60);
  return result;
}

std::optional<double> TryEncodeDate(int year, int month, int day) {
  // The month must be checked before DaysInMonth uses it as an index.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  const int64_t y = year - 1;
  // 1899-12-30 gives 692770 + 474 - 18 + 4 + 334 + 30 = 693594, which is kDateDelta, so the result
  // is 0.
  const int64_t days = y * 365 + y / 4 - y / 100 + y / 400 +
                       kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month] + day;
  return static_cast<double>(days - kDateDelta);
}

double EncodeDate(int year, int month, int day) {
  if (auto value = TryEncodeDate(year, month, day)) return *value;
  throw EConvertError("Ung\xFC" "ltiges Argument zum Codieren des Datums");
}

std::optional<double> TryEncodeTime(int hour, int min, int sec, int msec) {
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 ||
      msec >= 1000) {
    return std::nullopt;
  }
  // 06:00 gives 21600000 ms, a quarter of a day, so the result is 0.25.
  const int64_t total = int64_t{hour} * 3600000 + min * 60000 + sec * 1000 + msec;
  return static_cast<double>(total) / kMillisecondsPerDay;
}

double EncodeTime(int hour, int min, int sec, int msec) {
  if (auto value = TryEncodeTime(hour, min, sec, msec)) return *value;
  throw EConvertError("Ung\xFC" "ltiges Argument zum Codieren der Uhrzeit");
}

}  // namespace qorvex::system_unit
