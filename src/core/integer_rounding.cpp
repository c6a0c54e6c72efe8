#include "core/integer_rounding.h"

#include <cmath>

namespace qorvex {
namespace {

int64_t IntegralToInt64(long double Integral) {
  constexpr long double kLimit = 0x1p63L;
  if (!(Integral >= -kLimit && Integral < kLimit)) return kIntegerIndefinite;
  return static_cast<int64_t>(Integral);
}

}  // namespace

// std::nearbyint follows the current rounding mode, which stays the default: nearest, ties to even.
int64_t RoundToInt64(long double Number) { return IntegralToInt64(std::nearbyint(Number)); }

int64_t TruncToInt64(long double Number) { return IntegralToInt64(std::trunc(Number)); }

}  // namespace qorvex
