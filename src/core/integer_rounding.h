// Float-to-integer conversions with the results of a masked x87 unit, which stored files and
// scripts rely on. Rounding is to nearest with ties to the even neighbour (Round(2.5) = 2, not 3).
// A value with no 64-bit integer form (NaN, infinities, magnitudes of 2^63 and more) gives the
// integer indefinite -2^63, whose low 8 and low 32 bits are 0; narrower results keep those low
// bits.
#pragma once

#include <cstdint>

namespace qorvex {

inline constexpr int64_t kIntegerIndefinite = INT64_MIN;

// Nearest integer, ties to even; kIntegerIndefinite without a 64-bit form.
int64_t RoundToInt64(long double Number);
// Integer part towards zero; kIntegerIndefinite without a 64-bit form.
int64_t TruncToInt64(long double Number);

}  // namespace qorvex
