/*
 * Converts integers and reals to text and back under given regional settings. Formatting a real
 * first reduces it to decimal digits and an exponent in ToDecimal, where all rounding happens; the
 * general, exponent and fixed layouts then only place those digits, separators and signs. Parsing
 * goes the other way: TryStrToFloat collects digits and a power of ten, and has from_chars build
 * the value from them. The Try form returns nothing for bad text, while StrToInt and StrToFloat
 * raise an error.
 */
#include "script/number_conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/integer_text.h"
#include "script/convert_error.h"

namespace qorvex::system_unit {

namespace {

// value = 0.Digits x 10^Exponent; no digits means zero. Digits carry no trailing zeros.
struct TDecimalValue {
  // May be set while Digits is empty, as for -0.001 at two decimals, so a formatter has to look at
  // Digits before it writes a minus.
  bool Negative = false;
  // 12.5 is Digits "125" with Exponent 2; 0.05 is "5" with Exponent -1.
  int Exponent = 0;
  std::string Digits;
};

// Digits of |value| rounded to `precision` significant digits and, when decimals >= 0, to at
// most that many digits after the point. The value is first rounded to 18 digits (what an
// extended holds), then half up, so 0.125 at two digits is 0.13.
TDecimalValue ToDecimal(long double value, int precision, int decimals) {
  TDecimalValue result;
  result.Negative = std::signbit(value);
  if (value == 0) return result;
  char text[64];
  // The fixed layout puts the 17 fraction digits at index 2 and the signed exponent at index 20.
  // NaN and infinities print differently and must be handled before this call, as FloatToStrF
  // does. The 1 added to the exponent moves the point from d.ddd to 0.dddd.
  std::snprintf(text, sizeof text, "%.17Le", std::fabs(value));
  // text: "d.ddddddddddddddddde[+-]x..."
  std::string digits;
  digits.reserve(18);
  digits += text[0];
  digits.append(text + 2, 17);
  int exponent = std::atoi(text + 20) + 1;

  int keep = precision;
  // Counts the digits down to the last wanted decimal: 123.456 has exponent 3, so two decimals
  // keep 5 digits. For 0.006 the count is 0 and the first digit only decides the rounding; for
  // 0.0006 it is -1 and the result is zero.
  if (decimals >= 0) keep = std::min(keep, exponent + decimals);
  if (keep < 0) return result;
  bool roundUp = digits[keep] >= '5';  // keep <= 18 - 1 here, or the digit past the end
  digits.resize(keep);
  if (roundUp) {
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      // The carry ran through every kept digit. 9.996 at two decimals keeps "999", which turns to
      // "000", then "100" with the exponent raised from 1 to 2, giving 10.
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      // With nothing kept, the insertion above was popped again, so the digit is set here: 0.006
      // at two decimals becomes "1" with exponent -1, which is 0.01.
      if (keep == 0) digits = "1";
      ++exponent;
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) return result;
  result.Digits = std::move(digits);
  result.Exponent = exponent;
  return result;
}

// Positions outside the stored digits read as '0' on both sides, which restores stripped trailing
// zeros and supplies the zeros between the point and the first digit.
char DigitAt(const TDecimalValue& value, int index) {
  return index >= 0 && index < static_cast<int>(value.Digits.size()) ? value.Digits[index] : '0';
}

// "d[.ddd]E[-]x": the scientific form of the general format.
std::string GeneralScientific(const TDecimalValue& value, char decimalSeparator) {
  std::string text(1, value.Digits[0]);
  if (value.Digits.size() > 1) {
    text += decimalSeparator;
    text.append(value.Digits, 1);
  }
  text += 'E';
  text += std::to_string(value.Exponent - 1);
  return text;
}

std::string FormatGeneral(long double number, int precision, const TRegionalSettings& settings) {
  TDecimalValue value = ToDecimal(number, precision, -1);
  if (value.Digits.empty()) return "0";
  std::string text = value.Negative ? "-" : "";
  // At precision 15, 1e14 has Exponent 15 and is written out in full, while 1e15 becomes "1E15".
  // At the small end 0.0001 stays as it is and 0.00001 becomes "1E-5".
  if (value.Exponent > precision || value.Exponent < -3) {
    return text + GeneralScientific(value, settings.DecimalSeparator);
  }
  const int count = static_cast<int>(value.Digits.size());
  if (value.Exponent <= 0) {
    text += '0';
    text += settings.DecimalSeparator;
    text.append(-value.Exponent, '0');
    text += value.Digits;
    return text;
  }
  for (int i = 0; i < value.Exponent; ++i) text += DigitAt(value, i);
  if (count > value.Exponent) {
    text += settings.DecimalSeparator;
    text.append(value.Digits, value.Exponent);
  }
  return text;
}

std::string FormatExponent(long double number, int precision, int exponentDigits,
                           const TRegionalSettings& settings) {
  TDecimalValue value = ToDecimal(number, precision, -1);
  std::string text = value.Negative && !value.Digits.empty() ? "-" : "";
  text += DigitAt(value, 0);
  text += settings.DecimalSeparator;
  // Pads with zeros up to the precision, unlike the general format: 1.5 at precision 4 gives
  // "1.500" before the exponent.
  for (int i = 1; i < precision; ++i) text += DigitAt(value, i);
  const int exponent = value.Digits.empty() ? 0 : value.Exponent - 1;
  text += exponent < 0 ? "E-" : "E+";
  std::string exponentText = std::to_string(std::abs(exponent));
  if (static_cast<int>(exponentText.size()) < exponentDigits) {
    exponentText.insert(0, exponentDigits - exponentText.size(), '0');
  }
  return text + exponentText;
}

// Integer part and `decimals` fraction digits, with thousands grouping when asked for.
std::string FixedDigits(const TDecimalValue& value, int decimals, bool grouped,
                        const TRegionalSettings& settings) {
  std::string text;
  if (value.Digits.empty() || value.Exponent <= 0) {
    text = "0";
  } else {
    for (int i = 0; i < value.Exponent; ++i) {
      // A separator goes in where a multiple of three integer digits remains: 1234567 has Exponent
      // 7, so one precedes the digits at index 1 and 4. A ThousandSeparator of 0 turns grouping
      // off.
      if (grouped && i > 0 && (value.Exponent - i) % 3 == 0 && settings.ThousandSeparator != 0) {
        text += settings.ThousandSeparator;
      }
      text += DigitAt(value, i);
    }
  }
  if (decimals > 0) {
    text += settings.DecimalSeparator;
    // Negative for small values: 0.05 starts at -1, where DigitAt gives '0', then '5'.
    const int start = value.Digits.empty() ? 0 : value.Exponent;
    for (int i = 0; i < decimals; ++i) text += DigitAt(value, start + i);
  }
  return text;
}

std::string PlaceCurrency(const std::string& amount, bool negative,
                          const TRegionalSettings& settings) {
  // The amount comes in unsigned; the sign is placed by the chosen layout alone. Format numbers
  // not listed fall to the default, the layout for 0.
  const std::string& c = settings.CurrencyString;
  if (!negative) {
    switch (settings.CurrencyFormat) {
      case 1: return amount + c;
      case 2: return c + " " + amount;
      case 3: return amount + " " + c;
      default: return c + amount;
    }
  }
  switch (settings.NegCurrFormat) {
    case 1: return "-" + c + amount;
    case 2: return c + "-" + amount;
    case 3: return c + amount + "-";
    case 4: return "(" + amount + c + ")";
    case 5: return "-" + amount + c;
    case 6: return amount + "-" + c;
    case 7: return amount + c + "-";
    case 8: return "-" + amount + " " + c;
    case 9: return "-" + c + " " + amount;
    case 10: return amount + " " + c + "-";
    case 11: return c + " " + amount + "-";
    case 12: return c + " -" + amount;
    case 13: return amount + "- " + c;
    case 14: return "(" + c + " " + amount + ")";
    case 15: return "(" + amount + " " + c + ")";
    default: return "(" + c + amount + ")";
  }
}

std::string FormatFixedFamily(long double number, uint8_t format, int precision, int decimals,
                              const TRegionalSettings& settings) {
  TDecimalValue value = ToDecimal(number, precision, decimals);
  // The integer part needs more digits than the precision grants, so the general format takes
  // over, without currency or grouping: 12345 at precision 3 gives "1.23E4".
  if (value.Exponent > precision) return FormatGeneral(number, precision, settings);
  const bool negative = value.Negative && !value.Digits.empty();
  const std::string amount = FixedDigits(value, decimals, format != ffFixed, settings);
  if (format == ffCurrency) return PlaceCurrency(amount, negative, settings);
  return negative ? "-" + amount : amount;
}

}  // namespace

std::string IntToStr(int32_t value) { return std::to_string(value); }

int32_t StrToInt(const std::string& text) {
  if (auto value = qorvex::TryStrToInt(text)) return *value;
  // RaiseInvalidText must not return, as no value follows it. The u-umlaut is the single byte FC,
  // so the message is not UTF-8.
  RaiseInvalidText(text, " ist kein g\xFC" "ltiger Integerwert");
}

std::string FloatToStrF(long double value, uint8_t format, int precision, int digits,
                        const TRegionalSettings& settings) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // ToDecimal holds 18 digits and indexes them by precision, so a larger value would read beyond
  // them.
  precision = std::clamp(precision, 2, 18);
  switch (format) {
    case ffExponent:
      return FormatExponent(value, precision, std::clamp(digits, 0, 4), settings);
    case ffFixed:
    case ffNumber:
    case ffCurrency:
      return FormatFixedFamily(value, format, precision, std::clamp(digits, 0, 18), settings);
    default:
      return FormatGeneral(value, precision, settings);
  }
}

std::string FloatToStr(long double value, const TRegionalSettings& settings) {
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

std::optional<float> TryStrToFloat(std::string_view text, const TRegionalSettings& settings) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string mantissa;
  int64_t fractionDigits = 0;
  bool seenSeparator = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // Leading zeros carry no value; dropping them keeps the text short for the parser.
      if (!(mantissa.empty() && c == '0')) mantissa += c;
      // Dropped zeros still count after the separator: "0.05" leaves mantissa "5" with two
      // fraction digits, hence 5e-2.
      if (seenSeparator) ++fractionDigits;
    } else if (c == settings.DecimalSeparator && !seenSeparator) {
      seenSeparator = true;
    } else {
      break;
    }
  }
  // "0" and "0.0" leave the mantissa empty yet are valid, so the scanned text is searched for a
  // digit; "-" alone is refused.
  const bool anyDigit = !mantissa.empty() || std::any_of(text.begin(), text.begin() + i,
                                                         [](char c) { return c >= '0' && c <= '9'; });
  if (!anyDigit) return std::nullopt;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponentNegative = text[i++] == '-';
    const size_t start = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      // Saturate: anything this far out is an infinity or zero anyway.
      exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 100000);
    }
    if (i == start) return std::nullopt;
    if (exponentNegative) exponent = -exponent;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;

  long double magnitude = 0;
  if (!mantissa.empty()) {
    const int64_t scale = exponent - fractionDigits;
    const std::string normalized = mantissa + "e" + std::to_string(scale);
    auto [end, error] = std::from_chars(normalized.data(), normalized.data() + normalized.size(),
                                        magnitude, std::chars_format::scientific);
    if (error == std::errc::result_out_of_range) {
      // The value lies just below 10 to the power of mantissa length plus scale, so the sign of
      // that sum tells overflow from underflow: "1E9999" gives 10000, "1E-9999" gives -9998.
      const bool large = static_cast<int64_t>(mantissa.size()) + scale > 0;
      magnitude = large ? std::numeric_limits<long double>::infinity() : 0;
    } else if (error != std::errc() || end != normalized.data() + normalized.size()) {
      return std::nullopt;
    }
  }
  return static_cast<float>(negative ? -magnitude : magnitude);
}

float StrToFloat(const std::string& text, const TRegionalSettings& settings) {
  if (auto value = TryStrToFloat(text, settings)) return *value;
  RaiseInvalidText(text, " ist kein g\xFC" "ltiger Gleitkommawert");
}

}  // namespace qorvex::system_unit
