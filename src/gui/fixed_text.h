#pragma once
// Numbers as the option pages show them on thumbs and in log lines: the System unit's
// FloatToStrF in fixed format with "." as the decimal separator, whatever the regional settings.
#include <string>

namespace qorvex {

// Value with Digits decimals and at most Precision significant digits.
std::string FixedText(long double Value, int Digits, int Precision = 15);

}  // namespace qorvex
