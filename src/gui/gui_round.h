#pragma once
// The one rounding of GUI geometry to integers. Positions and sizes are singles that scripts may
// set to anything (NaN, infinities, 1e30), and converting such a float in C++ is undefined.
#include <cstdint>

namespace qorvex {

// RoundToInt64 (ties to even), held to the 32-bit range; NaN gives INT32_MIN.
int32_t RoundToInt32Clamped(long double Value);

}  // namespace qorvex
