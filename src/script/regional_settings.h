// The regional text conventions that number and date routines of the script System unit use:
// separators, currency layout, date and time formats and the month and day names.
//
// One process-wide record holds them. It never follows the machine's locale: scripts must read
// and print the same texts everywhere. It starts with US-English values (a "." decimal point,
// "," thousands, "m/d/yy", "h:mm:ss AMPM") and tests may change it through
// MutableRegionalSettings(). All texts are Windows-1252 bytes. Separators are single bytes; a
// separator of code 0 means "none" where a format would insert it.
#pragma once

#include <array>
#include <string>

namespace qorvex::system_unit {

struct TRegionalSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string CurrencyString = "$";
  // Positive layout: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int CurrencyFormat = 0;
  // Negative layout 0..15: 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$",
  // 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)",
  // 15 "(1 $)".
  int NegCurrFormat = 0;
  std::string ShortDateFormat = "m/d/yy";
  std::string LongDateFormat = "mmmm d, yyyy";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  // Index 0 is January.
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  // Index 0 is Sunday.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  // Two-digit years are placed within this many years before the current year (and the
  // years after it up to a century).
  int TwoDigitYearCenturyWindow = 50;
};

// The record the System unit reads. Main thread only.
const TRegionalSettings& RegionalSettings();
TRegionalSettings& MutableRegionalSettings();

}  // namespace qorvex::system_unit
