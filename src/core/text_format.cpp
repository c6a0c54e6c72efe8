/*
 * Expands a format text in one walk from left to right. Run copies plain characters and hands each
 * percent sign that is not doubled to Specifier, which parses the fields, takes a value through
 * Next, has Convert turn it into text and pads the result. Two cursors hold the state: pos_ in the
 * text and next_ in the values. A mismatch throws TFormatError, which TryFormatText turns into
 * nullopt, so a partly built result is dropped.
 */
#include "core/text_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace qorvex {
namespace {

// Signals that text and values do not fit. It does not derive from std::exception, so a handler
// for that type would miss it; TryFormatText catches it by name.
class TFormatError {};

// Good for one Run, as the cursors are not reset. It only views the format and the values, so both
// must outlive it.
class TFormatter {
 public:
  TFormatter(std::string_view format, std::span<const TFormatValue> values)
      : format_(format), values_(values) {}

  std::string Run() {
    std::string out;
    while (pos_ < format_.size()) {
      const char c = format_[pos_++];
      if (c != '%') {
        out += c;
      } else if (pos_ < format_.size() && format_[pos_] == '%') {
        out += '%';
        ++pos_;
      } else {
        out += Specifier();
      }
    }
    return out;
  }

 private:
  // A number of the specifier, or "*" (taken from the values); nothing when absent.
  std::optional<int> Number() {
    if (pos_ < format_.size() && format_[pos_] == '*') {
      ++pos_;
      // The star uses up a value ahead of the one to be printed: %*d with 5 and 42 prints 42
      // padded to five characters.
      const int64_t value = Integer(Next());
      if (value < 0 || value > kMaxFormatWidth) throw TFormatError{};
      return static_cast<int>(value);
    }
    std::optional<int> number;
    while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9') {
      number = number.value_or(0) * 10 + (format_[pos_++] - '0');
      // Checked after each digit, so the number is at most 1024 before the next step and at most
      // 10249 after it, which cannot overflow an int.
      if (*number > kMaxFormatWidth) throw TFormatError{};
    }
    return number;
  }

  const TFormatValue& Next() {
    // An index may have put next_ far beyond the end, so the test is >= and not ==.
    if (next_ >= values_.size()) throw TFormatError{};
    return values_[next_++];
  }

  static int64_t Integer(const TFormatValue& value) {
    if (!std::holds_alternative<int64_t>(value)) throw TFormatError{};
    return std::get<int64_t>(value);
  }

  static double Float(const TFormatValue& value) {
    if (!std::holds_alternative<double>(value)) throw TFormatError{};
    return std::get<double>(value);
  }

  std::string Specifier() {
    std::optional<int> number = Number();
    // Only a colon shows that the number was an index; without one it is the width. Later
    // specifiers go on from the index: in "%1:s %s" they take values 1 and 2, counted from 0.
    if (pos_ < format_.size() && format_[pos_] == ':') {
      if (!number) throw TFormatError{};
      next_ = static_cast<std::size_t>(*number);
      ++pos_;
      number.reset();
    }
    bool left = false;
    if (!number && pos_ < format_.size() && format_[pos_] == '-') {
      left = true;
      ++pos_;
    }
    const int width = number ? *number : Number().value_or(0);
    std::optional<int> precision;
    if (pos_ < format_.size() && format_[pos_] == '.') {
      ++pos_;
      // A dot without digits means precision 0, not the default: %.f prints no decimals where %f
      // prints two.
      precision = Number().value_or(0);
    }
    if (pos_ >= format_.size()) throw TFormatError{};
    const char type = static_cast<char>(format_[pos_++] | 0x20);  // letters in either case
    std::string text = Convert(type, Next(), precision);
    // Width is a minimum, so longer text is kept whole.
    if (static_cast<int>(text.size()) < width) {
      const std::string padding(static_cast<std::size_t>(width) - text.size(), ' ');
      text = left ? text + padding : padding + text;
    }
    return text;
  }

  static std::string Convert(char type, const TFormatValue& value, std::optional<int> precision) {
    switch (type) {
      case 'd': {
        const int64_t v = Integer(value);
        // Negated as unsigned, because the magnitude of INT64_MIN does not fit int64_t. The sign
        // is added after the zeros and does not count as a digit: -5 with precision 3 gives -005.
        const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        return (v < 0 ? "-" : "") + LeastDigits(std::to_string(magnitude), precision);
      }
      case 'u':
        return LeastDigits(std::to_string(static_cast<uint64_t>(Integer(value))), precision);
      case 'x': {
        const int64_t v = Integer(value);
        // So -1 prints as FFFFFFFF, while a value below INT32_MIN keeps its 64 bits and prints 16
        // digits.
        const uint64_t bits = v < 0 && v >= INT32_MIN ? static_cast<uint32_t>(v)
                                                      : static_cast<uint64_t>(v);
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, bits, 16).ptr;
        std::string digits(buffer, end);
        for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return LeastDigits(digits, precision);
      }
      case 's': {
        if (!std::holds_alternative<std::string>(value)) throw TFormatError{};
        const std::string& s = std::get<std::string>(value);
        return precision ? s.substr(0, static_cast<std::size_t>(*precision)) : s;
      }
      case 'f':
        return Fixed(Float(value), precision.value_or(2), false);
      case 'n':
        return Fixed(Float(value), precision.value_or(2), true);
      default:
        throw TFormatError{};
    }
  }

  static std::string LeastDigits(std::string digits, std::optional<int> precision) {
    if (precision && static_cast<int>(digits.size()) < *precision) {
      digits.insert(0, static_cast<std::size_t>(*precision) - digits.size(), '0');
    }
    return digits;
  }

  static std::string Fixed(double value, int precision, bool thousands) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Delphi keeps at most 18 decimals; so does the buffer below.
    precision = std::min(precision, 18);
    char buffer[400];  // room for DBL_MAX in full and 18 decimals
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision)
            .ptr;
    std::string text(buffer, end);
    if (!thousands) return text;
    const std::size_t start = text[0] == '-' ? 1 : 0;
    std::size_t point = text.find('.');
    // With precision 0 there is no point, so the end of the text takes its place.
    if (point == std::string::npos) point = text.size();
    // Goes left from the point, so an insertion does not shift the positions still to come, and
    // stops when three or fewer digits remain. In -1234567.00 the commas go in at 5 and then at 2,
    // giving -1,234,567.00.
    for (std::size_t i = point; i > start + 3; i -= 3) text.insert(i - 3, ",");
    return text;
  }

  std::string_view format_;
  std::span<const TFormatValue> values_;
  std::size_t pos_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

std::optional<std::string> TryFormatText(std::string_view format,
                                         std::span<const TFormatValue> values) {
  try {
    return TFormatter(format, values).Run();
  } catch (const TFormatError&) {
    return std::nullopt;
  }
}

std::string FormatText(std::string_view format, std::span<const TFormatValue> values) {
  // The fallback is the raw format, so a doubled percent sign stays doubled in it.
  return TryFormatText(format, values).value_or(std::string(format));
}

}  // namespace qorvex
