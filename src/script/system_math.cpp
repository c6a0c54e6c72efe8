/*
 * Computes the script mathematics in long double, without state. Power passes whole exponents to
 * IntPower and leaves the others to exp and log. Round and Trunc convert to 64 bits first and then
 * share LowBits to cut the value to a script integer.
 */
#include "script/system_math.h"

#include <cmath>

#include "core/integer_rounding.h"

namespace qorvex::system_unit {

namespace {

constexpr long double kTrigonometryLimit = 0x1p63L;

// Wraps instead of saturating: 3000000000 becomes -1294967296.
int32_t LowBits(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace

// NaN fails the comparison, so it reaches std::sin and stays NaN.
long double Sin(long double x) { return std::fabs(x) >= kTrigonometryLimit ? 0 : std::sin(x); }

long double Cos(long double x) { return std::fabs(x) >= kTrigonometryLimit ? 0 : std::cos(x); }

long double Tan(long double x) { return std::fabs(x) >= kTrigonometryLimit ? 0 : std::tan(x); }

// Beyond magnitude 1 the root is taken of a negative number, which makes the result NaN.
long double ArcSin(long double x) { return std::atan2(x, std::sqrt(1 - x * x)); }

long double ArcCos(long double x) { return std::atan2(std::sqrt(1 - x * x), x); }

long double ArcTan(long double x) { return std::atan(x); }

long double Power(long double base, long double exponent) {
  // Tested first, so a zero exponent gives 1 even for base 0.
  if (exponent == 0) return 1;
  if (base == 0 && exponent > 0) return 0;
  // Repeated multiplication lets negative bases work: Power(-2, 3) is -8, while the logarithm of
  // -2 is NaN. The bound keeps the cast inside 32 bits.
  if (Frac(exponent) == 0 && std::fabs(exponent) <= 2147483647.0L) {
    return IntPower(base, static_cast<int32_t>(exponent));
  }
  return std::exp(exponent * std::log(base));
}

long double IntPower(long double base, int32_t exponent) {
  // The magnitude of -2^31 still fits an unsigned 32-bit count.
  uint32_t remaining = exponent < 0 ? 0u - static_cast<uint32_t>(exponent) : static_cast<uint32_t>(exponent);
  long double result = 1;
  long double square = base;
  // Square and multiply: exponent 5 is binary 101, so result takes base and then base^4. The
  // squaring after the last bit is skipped, as nothing would use it.
  while (remaining != 0) {
    if (remaining & 1) result *= square;
    remaining >>= 1;
    if (remaining != 0) square *= square;
  }
  return exponent < 0 ? 1 / result : result;
}

int32_t Round(long double x) { return LowBits(RoundToInt64(x)); }

int32_t Trunc(long double x) { return LowBits(TruncToInt64(x)); }

long double Int(long double x) { return std::trunc(x); }

// The fraction keeps the sign of x: Frac(-2.5) is -0.5.
long double Frac(long double x) { return x - std::trunc(x); }

}  // namespace qorvex::system_unit
