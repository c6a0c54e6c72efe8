/*
 * Checks long double mathematics for scripts: conversion to 32-bit integers, whole and fractional
 * parts, trigonometry and powers. Integer conversion and Power run from tables through
 * parameterized tests, the rest from direct calls. Comparisons are exact except for Frac(-1.7) and
 * Tan(pi / 4), which get a tolerance of 1e-15. NaN results go through std::isnan, since NaN
 * compares unequal even to itself.
 */
#include "script/system_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace qorvex::system_unit {
namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

// Round takes halves to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2; Trunc
// drops the fraction toward zero.
struct ToIntegerCase {
  long double Value;
  int32_t Rounded;
  int32_t Truncated;
};

class ToIntegerTest : public testing::TestWithParam<ToIntegerCase> {};

TEST_P(ToIntegerTest, RoundAndTrunc) {
  EXPECT_EQ(Round(GetParam().Value), GetParam().Rounded) << GetParam().Value;
  EXPECT_EQ(Trunc(GetParam().Value), GetParam().Truncated) << GetParam().Value;
}

// 4294967301 is 2^32 + 5, so its low 32 bits give 5; 2^31 sets only the sign bit and gives the
// smallest int32_t. 2^63 is the first positive value past the signed 64-bit range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToIntegerTest,
    testing::Values(ToIntegerCase{0.5L, 0, 0}, ToIntegerCase{1.5L, 2, 1}, ToIntegerCase{2.5L, 2, 2},
                    ToIntegerCase{3.5L, 4, 3}, ToIntegerCase{-2.5L, -2, -2}, ToIntegerCase{-0.5L, 0, 0},
                    ToIntegerCase{-1.7L, -2, -1}, ToIntegerCase{1.7L, 2, 1},
                    // Low 32 bits of the 64-bit integer.
                    ToIntegerCase{4294967301.0L, 5, 5}, ToIntegerCase{2147483648.0L, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
                    ToIntegerCase{-4294967296.0L, 0, 0},
                    // No 64-bit form: 0.
                    ToIntegerCase{kNaN, 0, 0}, ToIntegerCase{kInf, 0, 0}, ToIntegerCase{-kInf, 0, 0},
                    ToIntegerCase{1e19L, 0, 0}, ToIntegerCase{0x1p63L, 0, 0}, ToIntegerCase{-1e30L, 0, 0}));

TEST(IntFrac, KeepTheSign) {
  EXPECT_EQ(Int(-1.7L), -1.0L);
  EXPECT_EQ(Int(1.7L), 1.0L);
  EXPECT_NEAR(static_cast<double>(Frac(-1.7L)), -0.7, 1e-15);
  EXPECT_EQ(Frac(-1.25L), -0.25L);
  EXPECT_EQ(Frac(3.0L), 0.0L);
  EXPECT_TRUE(std::isnan(Frac(kInf)));
}

TEST(Trigonometry, HugeArgumentsGiveZero) {
  EXPECT_EQ(Sin(1e20L), 0.0L);
  EXPECT_EQ(Cos(1e20L), 0.0L);
  EXPECT_EQ(Tan(-1e20L), 0.0L);
  EXPECT_EQ(Sin(0x1p63L), 0.0L);
  EXPECT_EQ(Sin(kInf), 0.0L);
  // The cut-off depends on magnitude: 2^62 is still computed, 2^63 already gives 0.
  EXPECT_NE(Cos(0x1p62L), 0.0L);
  EXPECT_TRUE(std::isnan(Sin(kNaN)));
  EXPECT_EQ(Sin(0.0L), 0.0L);
  EXPECT_EQ(Cos(0.0L), 1.0L);
  EXPECT_NEAR(static_cast<double>(Tan(std::numbers::pi_v<long double> / 4)), 1.0, 1e-15);
}

TEST(Trigonometry, InverseFunctions) {
  const long double pi = std::numbers::pi_v<long double>;
  EXPECT_EQ(ArcSin(1.0L), pi / 2);
  EXPECT_EQ(ArcSin(-1.0L), -pi / 2);
  EXPECT_EQ(ArcSin(0.0L), 0.0L);
  EXPECT_EQ(ArcCos(1.0L), 0.0L);
  EXPECT_EQ(ArcCos(-1.0L), pi);
  EXPECT_EQ(ArcTan(1.0L), pi / 4);
  EXPECT_EQ(ArcTan(kInf), pi / 2);
  // Outside -1 to 1 the answer is NaN, not an exception.
  for (long double outside : {1.5L, -2.0L, kInf}) {
    EXPECT_TRUE(std::isnan(ArcSin(outside))) << outside;
    EXPECT_TRUE(std::isnan(ArcCos(outside))) << outside;
  }
}

struct PowerCase {
  long double Base;
  long double Exponent;
  long double Expected;  // NaN: any NaN
};

class PowerTest : public testing::TestWithParam<PowerCase> {};

TEST_P(PowerTest, Power) {
  const long double result = Power(GetParam().Base, GetParam().Exponent);
  if (std::isnan(GetParam().Expected)) {
    EXPECT_TRUE(std::isnan(result)) << result;
  } else {
    EXPECT_EQ(result, GetParam().Expected);
  }
}

// A negative base needs a whole exponent no larger than 2147483647: with base -1 that exponent
// gives -1, but 2147483648 gives NaN. A positive base has no such bound, so 2 to the 3e9 overflows
// to infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowerTest,
    testing::Values(PowerCase{0, 0, 1}, PowerCase{kNaN, 0, 1}, PowerCase{2, 10, 1024}, PowerCase{0, 2, 0},
                    PowerCase{0, 0.5L, 0}, PowerCase{0, -1, kInf}, PowerCase{2, -1, 0.5L}, PowerCase{-2, 3, -8},
                    PowerCase{4, 0.5L, 2}, PowerCase{-8, 1.0L / 3, kNaN}, PowerCase{2, 3e9L, kInf},
                    PowerCase{-1, 2147483647.0L, -1}, PowerCase{-1, 2147483648.0L, kNaN},
                    PowerCase{2, kNaN, kNaN}));

TEST(IntPower, RepeatedSquaring) {
  EXPECT_EQ(IntPower(0, 0), 1.0L);
  EXPECT_EQ(IntPower(5, 0), 1.0L);
  EXPECT_EQ(IntPower(2, -2), 0.25L);
  EXPECT_EQ(IntPower(0, -1), kInf);
  EXPECT_EQ(IntPower(2, 31), 2147483648.0L);
  // The magnitude of this exponent, 2^31, has no int32_t form, so negating it in 32 bits would
  // overflow. It is even, hence 1 for base -1; for base 2 the result is too small to represent and
  // becomes 0.
  EXPECT_EQ(IntPower(-1, std::numeric_limits<int32_t>::min()), 1.0L);
  EXPECT_EQ(IntPower(2, std::numeric_limits<int32_t>::min()), 0.0L);
  EXPECT_EQ(IntPower(-3, 3), -27.0L);
}

}  // namespace
}  // namespace qorvex::system_unit
