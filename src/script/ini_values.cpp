/*
 * Each read fetches the text with Find, parses it and falls back to the caller's default when the
 * key is absent or the text does not parse. ReadBool goes through ReadInteger and ReadSingle
 * through ReadFloat, so each pair shares one syntax. The Parse functions for plain decimal text
 * share one from_chars template, while ReadInteger relies on StrToIntDef instead.
 */
#include "script/ini_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <type_traits>

#include "core/integer_text.h"
#include "core/text_trim.h"
#include "script/number_conversion.h"

namespace qorvex {

namespace {

// The whole of Text but blanks around as a T, read by from_chars; finite when a real.
template <typename T>
std::optional<T> ParseTrimmedNumber(std::string_view Text) {
  const std::string Number = Trim(Text);
  // Digits points into Number, so that copy has to live until parsing ends. "+5" is cut to "5";
  // "+-5" keeps its plus and fails, where cutting it would yield -5.
  std::string_view Digits(Number);
  // from_chars takes "-" but not "+".
  if (Digits.size() > 1 && Digits[0] == '+' && Digits[1] != '-') Digits.remove_prefix(1);
  T Value{};
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
  // Stopping early counts as failure, so "12abc" gives nothing rather than 12.
  if (Error != std::errc() || End != Digits.data() + Digits.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars accepts "inf" and "nan" without an error.
    if (!std::isfinite(Value)) return std::nullopt;
  }
  return Value;
}

}  // namespace

std::optional<double> ParseDecimalFloat(std::string_view Text) {
  return ParseTrimmedNumber<double>(Text);
}

std::optional<int32_t> ParseDecimalInteger(std::string_view Text) {
  return ParseTrimmedNumber<int32_t>(Text);
}

std::optional<double> ParseIniFloat(std::string_view Text) {
  std::string Number(Text);
  // A comma is never grouping: "1,234" reads as 1.234, and "1,234.5" gets two points and gives
  // nothing.
  std::replace(Number.begin(), Number.end(), ',', '.');
  return ParseDecimalFloat(Number);
}

int32_t ReadInteger(const IniFile& Ini, std::string_view Section, std::string_view Key,
                    int32_t Default) {
  const std::optional<std::string> Value = Ini.Find(Section, Key);
  return Value ? StrToIntDef(*Value, Default) : Default;
}

bool ReadBool(const IniFile& Ini, std::string_view Section, std::string_view Key, bool Default) {
  return ReadInteger(Ini, Section, Key, Default ? 1 : 0) != 0;
}

double ReadFloat(const IniFile& Ini, std::string_view Section, std::string_view Key,
                 double Default) {
  const std::optional<std::string> Text = Ini.Find(Section, Key);
  const std::optional<double> Value = Text ? ParseIniFloat(*Text) : std::nullopt;
  return Value.value_or(Default);
}

float ReadSingle(const IniFile& Ini, std::string_view Section, std::string_view Key,
                 float Default) {
  const auto Value = static_cast<float>(ReadFloat(Ini, Section, Key, Default));
  // ReadFloat may return a finite double, such as 1e39, that has no finite single.
  return std::isfinite(Value) ? Value : Default;
}

void WriteInteger(IniFile& Ini, std::string_view Section, std::string_view Key, int32_t Value) {
  Ini.WriteString(Section, Key, std::to_string(Value));
}

void WriteBool(IniFile& Ini, std::string_view Section, std::string_view Key, bool Value) {
  Ini.WriteString(Section, Key, Value ? "1" : "0");
}

void WriteFloat(IniFile& Ini, std::string_view Section, std::string_view Key, double Value) {
  // At most 15 significant digits are written, so doubles differing only beyond them read back
  // alike.
  Ini.WriteString(Section, Key,
                  system_unit::FloatToStr(static_cast<long double>(Value),
                                          system_unit::TRegionalSettings{}));
}

}  // namespace qorvex
