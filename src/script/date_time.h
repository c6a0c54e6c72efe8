// Calendar arithmetic of the script type TDateTime: days since 1899-12-30 (day 0), the fraction
// being the time of day, proleptic Gregorian calendar, years 1 to 9999.
//
// Values are taken as double here; scripts hold them as singles, which the host routines widen
// exactly. Decoding first rounds to the nearest millisecond as a 64-bit count; a value that has
// no such count (NaN, infinities, magnitudes of 2^63 ms and more) decodes like a date before
// 0001-01-01: all zeros. A negative value counts its time of day away from day 0 (-1.25 is
// 1899-12-29 06:00).
#pragma once

#include <cstdint>
#include <optional>

namespace qorvex::system_unit {

struct TDecodedDate {
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  uint16_t DayOfWeek = 0;  // 1 Sunday .. 7 Saturday; 0 with an invalid date
  bool LeapYear = false;
};

struct TDecodedTime {
  uint16_t Hour = 0;
  uint16_t Min = 0;
  uint16_t Sec = 0;
  uint16_t MSec = 0;
};

bool IsLeapYear(int64_t year);

TDecodedDate DecodeDateFully(double dateTime);
TDecodedTime DecodeTime(double dateTime);

// nullopt for a year outside 1..9999, a month outside 1..12 or a day outside the month.
std::optional<double> TryEncodeDate(int year, int month, int day);
// Throws EConvertError "Ungültiges Argument zum Codieren des Datums".
double EncodeDate(int year, int month, int day);
// nullopt unless Hour < 24, Min < 60, Sec < 60, MSec < 1000.
std::optional<double> TryEncodeTime(int hour, int min, int sec, int msec);
// Throws EConvertError "Ungültiges Argument zum Codieren der Uhrzeit".
double EncodeTime(int hour, int min, int sec, int msec);

}  // namespace qorvex::system_unit
