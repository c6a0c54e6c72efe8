#pragma once
// Fills "%" specifiers of a text with values, after the Delphi Format rules, for texts that
// come from language files other people write. Nothing here trusts the text: a specifier that
// does not match its value's kind, a missing value or an unknown specifier is an error that
// FormatText catches and answers with the text unchanged; it never reads past its values.
//
// Specifier: "%" [index ":"] ["-"] [width] ["." precision] type, with "*" allowed for index,
// width and precision (taking an integer value). Types: d (integer; precision = least digits),
// u (integer, negative ones as unsigned 64-bit), x (hexadecimal in upper case, negative values
// that fit 32 bits as 32-bit; precision = least digits), s (string; precision = most
// characters), f (fixed; precision default 2), n (like f with "," thousands separators).
// "%%" is a percent sign. Number formats are fixed ("." decimal point), not the locale's.
// Widths and precisions above kMaxFormatWidth are errors, so a text cannot ask for a huge
// allocation.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qorvex {

inline constexpr int kMaxFormatWidth = 1024;

using TFormatValue = std::variant<int64_t, double, std::string>;

// The filled text; nothing when the text and the values do not fit together.
std::optional<std::string> TryFormatText(std::string_view format,
                                         std::span<const TFormatValue> values);
// The filled text, or the text unchanged when it does not fit the values.
std::string FormatText(std::string_view format, std::span<const TFormatValue> values);

}  // namespace qorvex
