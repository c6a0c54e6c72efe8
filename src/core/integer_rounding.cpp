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

// std::rint follows the current rounding mode, which stays the default: nearest, ties to even.
// Not nearbyint: glibc's long double nearbyint saves and restores the floating-point environment
// on every call, the game server's largest cost under load (each position answer rounds three
// colour components); rint only may set the inexact flag, which nothing reads.
int64_t RoundToInt64(long double Number) { return IntegralToInt64(std::rint(Number)); }

int64_t TruncToInt64(long double Number) { return IntegralToInt64(std::trunc(Number)); }

}  // namespace qorvex
