/*
 * Turns TDateTime values into text through format strings and reads them back, both under the same
 * regional settings. Formatting decodes the value once, then walks the format and appends to one
 * output string; a specifier may send a settings format through the same walk. Parsing moves one
 * cursor forward over the text and gives up with nullopt at the first mismatch. The Try functions
 * also require the cursor to end behind the last character, and the raising functions wrap them
 * through ParseOrRaise.
 */
#include "script/date_time_text.h"

#include "core/local_clock.h"
#include "platform/text_encoding.h"
#include "script/convert_error.h"
#include "script/date_time.h"

namespace qorvex::system_unit {

namespace {

// pos must not lie beyond the end of text: the subtraction is unsigned and would wrap to a huge
// length. An empty prefix matches nothing, so an empty marker in the settings is not found at
// every position.
bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view prefix) {
  if (prefix.empty() || text.size() - pos < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (UpperAscii(text[pos + i]) != UpperAscii(prefix[i])) return false;
  }
  return true;
}

// Name lists are indexed from 1; a date before 0001-01-01 decodes to 0 and gets no name.
template <size_t N>
const std::string& NameAt(const std::array<std::string, N>& names, int index) {
  // Static because the result is a reference, which has to outlive the call.
  static const std::string kNone;
  return index >= 1 && index <= static_cast<int>(N) ? names[index - 1] : kNone;
}

class TDateTimeWriter {
 public:
  // Settings is kept by reference and must outlive the writer.
  TDateTimeWriter(double dateTime, const TRegionalSettings& settings)
      : Settings(settings), Date(DecodeDateFully(dateTime)), Time(DecodeTime(dateTime)) {}

  std::string Text;

  void AppendFormat(std::string_view format) {
    // Two levels: the format itself and one settings format it names.
    if (Depth >= 2) return;
    // With "c" the format itself runs at depth 1 and the short date format at depth 2; a "ddddd"
    // inside that one adds nothing.
    ++Depth;
    AppendTokens(format);
    --Depth;
  }

 private:
  const TRegionalSettings& Settings;
  const TDecodedDate Date;
  const TDecodedTime Time;
  int Depth = 0;

  // Callers ask for at most four digits of values below 65536.
  void AppendNumber(int value, int minDigits) {
    // minDigits pads but does not cut: 7 with 2 gives "07", 12 with 1 gives "12".
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minDigits) Text.append(minDigits - digits.size(), '0');
    Text += digits;
  }

  void AppendTime(std::string_view format) {
    // Milliseconds do not count here: half a second past midnight prints as the date alone.
    if (Time.Hour != 0 || Time.Min != 0 || Time.Sec != 0) {
      Text += ' ';
      AppendFormat(format);
    }
  }

  // A 12-hour clock is used when the first unquoted "a" after an hour specifier, before the
  // next hour specifier, starts an AM/PM marker.
  static bool TwelveHourClockAhead(std::string_view format, size_t pos) {
    // Holds the quote character that is open, so letters in literal text are passed over and only
    // the same character closes it.
    char quote = 0;
    for (; pos < format.size(); ++pos) {
      const char c = format[pos];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == 'a' || c == 'A') {
        return StartsWithNoCase(format, pos, "AM/PM") || StartsWithNoCase(format, pos, "A/P") ||
               StartsWithNoCase(format, pos, "AMPM");
      } else if (c == 'h' || c == 'H') {
        return false;
      }
    }
    return false;
  }

  void AppendTokens(std::string_view format) {
    // Once set, this holds for the rest of this format, so later hours are also in 12-hour form; a
    // nested format starts afresh.
    bool twelveHourClock = false;
    char lastToken = ' ';
    size_t pos = 0;
    while (pos < format.size()) {
      const char starter = format[pos++];
      char token = UpperAscii(starter);
      if (token >= 'A' && token <= 'Z') {
        // An M whose previous letter token was H means minutes. Only letters update lastToken, so
        // the colon in "hh:mm" does not matter, while in "hh:mm dd.mm" the second mm follows D and
        // stays the month.
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      // Repeats count only letters written exactly like the first one.
      auto takeCount = [&] {
        // The first letter is already consumed, hence the 1 added to the distance.
        const size_t start = pos;
        while (pos < format.size() && format[pos] == starter) ++pos;
        return static_cast<int>(pos - start) + 1;
      };
      switch (token) {
        case 'Y': {
          const int count = takeCount();
          // One or two letters give two digits, 2007 becoming "07"; three or more give four.
          if (count <= 2) AppendNumber(Date.Year % 100, 2);
          else AppendNumber(Date.Year, 4);
          break;
        }
        case 'M': {
          const int count = takeCount();
          if (count <= 2) AppendNumber(Date.Month, count);
          else if (count == 3) Text += NameAt(Settings.ShortMonthNames, Date.Month);
          else Text += NameAt(Settings.LongMonthNames, Date.Month);
          break;
        }
        case 'D': {
          const int count = takeCount();
          if (count <= 2) AppendNumber(Date.Day, count);
          else if (count == 3) Text += NameAt(Settings.ShortDayNames, Date.DayOfWeek);
          else if (count == 4) Text += NameAt(Settings.LongDayNames, Date.DayOfWeek);
          else if (count == 5) AppendFormat(Settings.ShortDateFormat);
          else AppendFormat(Settings.LongDateFormat);
          break;
        }
        case 'H': {
          const int count = takeCount();
          // pos is already behind this run of hour letters, so the search does not stop at them.
          if (TwelveHourClockAhead(format, pos)) twelveHourClock = true;
          int hour = Time.Hour;
          if (twelveHourClock) {
            // Hour 0 shows as 12 and 13 as 1, while 12 stays.
            if (hour == 0) hour = 12;
            else if (hour > 12) hour -= 12;
          }
          AppendNumber(hour, count > 2 ? 2 : count);
          break;
        }
        case 'N': {
          const int count = takeCount();
          AppendNumber(Time.Min, count > 2 ? 2 : count);
          break;
        }
        case 'S': {
          const int count = takeCount();
          AppendNumber(Time.Sec, count > 2 ? 2 : count);
          break;
        }
        case 'Z': {
          const int count = takeCount();
          // 5 ms gives "5" for z and "005" for zzz.
          AppendNumber(Time.MSec, count > 3 ? 3 : count);
          break;
        }
        case 'T':
          AppendFormat(takeCount() == 1 ? Settings.ShortTimeFormat : Settings.LongTimeFormat);
          break;
        case 'C':
          // Consumes the whole run, so that "cc" prints the date and time once.
          takeCount();
          AppendFormat(Settings.ShortDateFormat);
          AppendTime(Settings.LongTimeFormat);
          break;
        case 'A': {
          const size_t at = pos - 1;
          const bool afternoon = Time.Hour >= 12;
          if (StartsWithNoCase(format, at, "AM/PM")) {
            // Copies the marker from the format itself and so keeps its case: at 15:00 "am/pm"
            // gives "pm" from offset 3. Only AMPM takes its text from the settings.
            Text += format.substr(afternoon ? at + 3 : at, 2);
            pos = at + 5;
          } else if (StartsWithNoCase(format, at, "A/P")) {
            Text += format[afternoon ? at + 2 : at];
            pos = at + 3;
          } else if (StartsWithNoCase(format, at, "AMPM")) {
            Text += afternoon ? Settings.TimePMString : Settings.TimeAMString;
            pos = at + 4;
          } else {
            Text += starter;
          }
          break;
        }
        case '/':
          // A separator of code 0 stands for none; appending it would put a null character in the
          // text.
          if (Settings.DateSeparator != 0) Text += Settings.DateSeparator;
          break;
        case ':':
          if (Settings.TimeSeparator != 0) Text += Settings.TimeSeparator;
          break;
        case '\'':
        case '"': {
          const size_t end = format.find(starter, pos);
          // A quote left open takes the rest of the format as literal text.
          const size_t stop = end == std::string_view::npos ? format.size() : end;
          Text += format.substr(pos, stop - pos);
          pos = end == std::string_view::npos ? stop : stop + 1;
          break;
        }
        default:
          Text += starter;
          break;
      }
    }
  }
};

// A cursor over the text being parsed; blanks are code 32 only.
class TDateTimeScanner {
 public:
  // Holds a view and a reference; the caller keeps the text and settings alive while scanning.
  TDateTimeScanner(std::string_view text, const TRegionalSettings& settings)
      : Text(text), Settings(settings) {}

  bool AtEnd() const { return Pos >= Text.size(); }

  void SkipBlanks() {
    while (Pos < Text.size() && Text[Pos] == ' ') ++Pos;
  }

  std::optional<double> ScanDate() {
    int n1 = 0, n2 = 0, n3 = 0, length1 = 0, length3 = 0, unused = 0;
    if (!ScanNumber(n1, length1) || !ScanChar(Settings.DateSeparator) || !ScanNumber(n2, unused)) {
      return std::nullopt;
    }
    const char order = DateOrder();
    // Serves both as the year of a two-number date and as the anchor of the century window.
    const int currentYear = DecodeDateFully(LocalNow()).Year;
    int year = currentYear, month = 0, day = 0;
    if (ScanChar(Settings.DateSeparator)) {
      if (!ScanNumber(n3, length3)) return std::nullopt;
      int yearLength = length3;
      if (order == 'Y') {
        year = n1; yearLength = length1; month = n2; day = n3;
      } else if (order == 'D') {
        year = n3; month = n2; day = n1;
      } else {
        year = n3; month = n1; day = n2;
      }
      // The digits written decide, not the value: "07" goes through the window, "0007" is the year
      // 7.
      if (yearLength <= 2) {
        // With current year 2024 and window 50 the base is 1974: 80 becomes 1980, while 30 becomes
        // 1930, lies before the base and moves to 2030. A window of 0 keeps the current century.
        const int centuryBase = currentYear - Settings.TwoDigitYearCenturyWindow;
        year += centuryBase / 100 * 100;
        if (Settings.TwoDigitYearCenturyWindow > 0 && year < centuryBase) year += 100;
      }
    } else if (order == 'D') {
      day = n1; month = n2;
    } else {
      month = n1; day = n2;
    }
    // Optional separator behind a third number, as in "24.12.2024."; after two numbers a separator
    // has already committed the scan to a year.
    ScanChar(Settings.DateSeparator);
    // Leaves the cursor at the end or on the first character of a time, which the callers' AtEnd
    // tests rely on.
    SkipBlanks();
    return TryEncodeDate(year, month, day);
  }

  // The AM or PM marker may stand before or after the time. With one in front, a second behind is
  // left unread and fails the callers' end test.
  std::optional<double> ScanTime() {
    int baseHour = ScanMarker();
    if (baseHour >= 0) SkipBlanks();
    int hour = 0, min = 0, sec = 0, unused = 0;
    if (!ScanNumber(hour, unused) || !ScanChar(Settings.TimeSeparator) || !ScanNumber(min, unused)) {
      return std::nullopt;
    }
    // Seconds are optional, but a second separator demands them: "12:30:" fails.
    if (ScanChar(Settings.TimeSeparator) && !ScanNumber(sec, unused)) return std::nullopt;
    if (baseHour < 0) baseHour = ScanMarker();
    if (baseHour >= 0) {
      if (hour == 0 || hour > 12) return std::nullopt;
      // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
      hour = hour % 12 + baseHour;
    }
    SkipBlanks();
    return TryEncodeTime(hour, min, sec, 0);
  }

 private:
  std::string_view Text;
  const TRegionalSettings& Settings;
  size_t Pos = 0;

  // At most four digits are taken, so a number never exceeds 9999.
  bool ScanNumber(int& number, int& length) {
    SkipBlanks();
    const size_t start = Pos;
    int value = 0;
    // Stops once the value has reached 1000, so in "20245" the 5 stays unread and the next step
    // fails on it.
    while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9' && value < 1000) {
      value = value * 10 + (Text[Pos++] - '0');
    }
    if (Pos == start) return false;
    number = value;
    length = static_cast<int>(Pos - start);
    return true;
  }

  // Blanks are skipped even when c does not follow, so a failed call can still move the cursor.
  bool ScanChar(char c) {
    SkipBlanks();
    if (Pos < Text.size() && Text[Pos] == c) {
      ++Pos;
      return true;
    }
    return false;
  }

  bool ScanString(std::string_view symbol) {
    SkipBlanks();
    if (!StartsWithNoCase(Text, Pos, symbol)) return false;
    Pos += symbol.size();
    return true;
  }

  // 0 after an AM marker, 12 after a PM marker, -1 when there is none.
  int ScanMarker() {
    // The markers of the settings go first; the English ones work under any settings.
    if (ScanString(Settings.TimeAMString) || ScanString("AM")) return 0;
    if (ScanString(Settings.TimePMString) || ScanString("PM")) return 12;
    return -1;
  }

  // 'Y' for year-month-day, 'D' for day-month-year, 'M' for month-day-year: the first of those
  // letters in the short date format decides.
  char DateOrder() const {
    // "dd.mm.yyyy" gives 'D' at its first letter; a format with none of the letters falls back to
    // 'M'.
    for (char c : Settings.ShortDateFormat) {
      switch (UpperAscii(c)) {
        case 'E':
        case 'Y': return 'Y';
        case 'D': return 'D';
        case 'M': return 'M';
        default: break;
      }
    }
    return 'M';
  }
};

// Nothing is returned after RaiseInvalidText, so that call must throw.
template <typename Parse>
double ParseOrRaise(const std::string& text, const TRegionalSettings& settings, Parse parse,
                    const char* suffix) {
  if (auto value = parse(text, settings)) return *value;
  RaiseInvalidText(text, suffix);
}

}  // namespace

std::string FormatDateTime(std::string_view format, double dateTime, const TRegionalSettings& settings) {
  TDateTimeWriter writer(dateTime, settings);
  writer.AppendFormat(format);
  return writer.Text;
}

std::string DateTimeToStr(double dateTime, const TRegionalSettings& settings) {
  return FormatDateTime("c", dateTime, settings);
}

std::string DateToStr(double dateTime, const TRegionalSettings& settings) {
  // Runs the short date format at depth 1, so a format named inside it still expands, which it
  // does not under "c".
  return FormatDateTime(settings.ShortDateFormat, dateTime, settings);
}

std::string TimeToStr(double dateTime, const TRegionalSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, dateTime, settings);
}

std::optional<double> TryStrToDate(std::string_view text, const TRegionalSettings& settings) {
  TDateTimeScanner scanner(text, settings);
  auto date = scanner.ScanDate();
  if (!date || !scanner.AtEnd()) return std::nullopt;
  return date;
}

std::optional<double> TryStrToTime(std::string_view text, const TRegionalSettings& settings) {
  TDateTimeScanner scanner(text, settings);
  auto time = scanner.ScanTime();
  if (!time || !scanner.AtEnd()) return std::nullopt;
  return time;
}

// With day-first order, "29.12.1899 06:00" scans as date -1 and time 0.25 and yields -1.25.
// Without a time the result is the bare date.
std::optional<double> TryStrToDateTime(std::string_view text, const TRegionalSettings& settings) {
  TDateTimeScanner scanner(text, settings);
  const auto date = scanner.ScanDate();
  if (!date) return std::nullopt;
  double time = 0;
  if (!scanner.AtEnd()) {
    const auto scanned = scanner.ScanTime();
    if (!scanned || !scanner.AtEnd()) return std::nullopt;
    time = *scanned;
  }
  // Before day 0 the time of day counts away from it.
  return *date >= 0 ? *date + time : *date - time;
}

double StrToDate(const std::string& text, const TRegionalSettings& settings) {
  // \xFC is the letter ü as a single byte, not as UTF-8.
  return ParseOrRaise(text, settings, TryStrToDate, " ist kein g\xFC" "ltiges Datum");
}

double StrToTime(const std::string& text, const TRegionalSettings& settings) {
  return ParseOrRaise(text, settings, TryStrToTime, " ist keine g\xFC" "ltige Uhrzeit");
}

double StrToDateTime(const std::string& text, const TRegionalSettings& settings) {
  return ParseOrRaise(text, settings, TryStrToDateTime,
                      " ist keine g\xFC" "ltige Datums- und Uhrzeitangabe");
}

}  // namespace qorvex::system_unit
