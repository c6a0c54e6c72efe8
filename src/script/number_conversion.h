// Integer and floating-point conversion between numbers and text, as the System unit's
// IntToStr, StrToInt, FloatToStr, FloatToStrF and StrToFloat do it.
//
// Floats arrive widened to long double (x87 extended), so a single that has no exact decimal
// form shows its binary value: 0.1f prints as "0.100000001490116". Digits come from the value
// rounded to 18 significant digits, then rounded half up to the requested precision. Separators
// come from the settings record given, never from the C locale. "NAN" and "INF" stand for the
// special values in every format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/regional_settings.h"

namespace qorvex::system_unit {

// Codes of the script type TFloatFormat; any other code formats as ffGeneral.
enum TFloatFormat : uint8_t { ffGeneral = 0, ffExponent = 1, ffFixed = 2, ffNumber = 3, ffCurrency = 4 };

std::string IntToStr(int32_t value);

// The syntax of core's TryStrToInt; failure throws EConvertError
// "'<text>' ist kein gültiger Integerwert".
int32_t StrToInt(const std::string& text);

// Precision is clamped to 2..18; Digits to 0..4 for ffExponent and 0..18 otherwise.
std::string FloatToStrF(long double value, uint8_t format, int precision, int digits,
                        const TRegionalSettings& settings);
// General format with 15 significant digits.
std::string FloatToStr(long double value, const TRegionalSettings& settings);

// Blanks around, an optional sign, digits with at most one decimal separator of the settings,
// an optional exponent. Parsed in extended precision and rounded to single; a value beyond the
// single range becomes an infinity.
std::optional<float> TryStrToFloat(std::string_view text, const TRegionalSettings& settings);
// Throws EConvertError "'<text>' ist kein gültiger Gleitkommawert".
float StrToFloat(const std::string& text, const TRegionalSettings& settings);

}  // namespace qorvex::system_unit
