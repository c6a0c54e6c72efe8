// TDateTime values as text: FormatDateTime with its specifiers, the short and long formats of
// the regional settings, and the parsers behind StrToDate, StrToTime and StrToDateTime.
//
// Formats nest ("c", "ddddd", "t", ... expand to other formats of the settings) at most two
// levels deep, so a settings format that names itself cannot recurse without end. Date parsing
// takes the order of day, month and year from the short date format; a date of two numbers gets
// the current year of LocalNow(), and a year of one or two digits is placed in the century
// window of the settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "script/regional_settings.h"

namespace qorvex::system_unit {

std::string FormatDateTime(std::string_view format, double dateTime, const TRegionalSettings& settings);
// Date and, unless its hours, minutes and seconds are all 0, a blank and the long time.
std::string DateTimeToStr(double dateTime, const TRegionalSettings& settings);
std::string DateToStr(double dateTime, const TRegionalSettings& settings);
std::string TimeToStr(double dateTime, const TRegionalSettings& settings);

std::optional<double> TryStrToDate(std::string_view text, const TRegionalSettings& settings);
std::optional<double> TryStrToTime(std::string_view text, const TRegionalSettings& settings);
// A date, optionally followed by a time.
std::optional<double> TryStrToDateTime(std::string_view text, const TRegionalSettings& settings);

// As the Try forms; failure throws EConvertError with the System unit's message.
double StrToDate(const std::string& text, const TRegionalSettings& settings);
double StrToTime(const std::string& text, const TRegionalSettings& settings);
double StrToDateTime(const std::string& text, const TRegionalSettings& settings);

}  // namespace qorvex::system_unit
