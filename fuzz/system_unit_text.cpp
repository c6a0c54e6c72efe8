// Script text reaching the System unit's parsers and formatters: the first byte picks the
// regional conventions and an integer argument, the rest is the text. None of them may crash,
// hang or read outside the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/integer_text.h"
#include "script/date_time_text.h"
#include "script/number_conversion.h"
#include "script/regional_settings.h"
#include "script/string_routines.h"

namespace qorvex::fuzz_target::system_unit_text {

using namespace qorvex::system_unit;

int TestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  TRegionalSettings settings;
  if (selector & 1) {
    settings.DecimalSeparator = ',';
    settings.ThousandSeparator = '.';
    settings.ShortDateFormat = "dd.mm.yyyy";
    settings.DateSeparator = '.';
  }
  if (selector & 2) {
    // Formats that name each other must still end.
    settings.ShortDateFormat = std::string(text.substr(0, 16)) + "ddddd";
    settings.LongTimeFormat = "c tt";
  }
  const int number = static_cast<int8_t>(selector) * 7;

  const auto asFloat = TryStrToFloat(text, settings);
  const long double value = asFloat ? *asFloat : static_cast<long double>(number) * 1.0e7L;
  FloatToStrF(value, static_cast<uint8_t>(selector >> 2), number, number / 3, settings);
  qorvex::TryStrToInt(text);
  TryStrToDate(text, settings);
  TryStrToTime(text, settings);
  const auto dateTime = TryStrToDateTime(text, settings);
  FormatDateTime(text, dateTime ? *dateTime : static_cast<double>(value), settings);
  Copy(text, number, number * 3);
  LastDelimiter(text.substr(0, 4), text);
  return 0;
}

}  // namespace qorvex::fuzz_target::system_unit_text
