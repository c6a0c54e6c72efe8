// Float-to-integer conversions: ties to even, and the integer indefinite for values without a
// 64-bit form.
#include "core/integer_rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace qorvex {
namespace {

// A tie goes to the even neighbour, so 1.5 and 2.5 both give 2, while 2.5000001 is past the tie
// and gives 3.
TEST(RoundTest, TiesToEvenAndIndefinite) {
  EXPECT_EQ(RoundToInt64(0.5L), 0);
  EXPECT_EQ(RoundToInt64(1.5L), 2);
  EXPECT_EQ(RoundToInt64(2.5L), 2);
  EXPECT_EQ(RoundToInt64(-0.5L), 0);
  EXPECT_EQ(RoundToInt64(-1.5L), -2);
  EXPECT_EQ(RoundToInt64(2.5000001L), 3);
  constexpr int64_t kIndefinite = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(RoundToInt64(std::numeric_limits<long double>::quiet_NaN()), kIndefinite);
  EXPECT_EQ(RoundToInt64(std::numeric_limits<long double>::infinity()), kIndefinite);
  EXPECT_EQ(RoundToInt64(-std::numeric_limits<long double>::infinity()), kIndefinite);
  EXPECT_EQ(RoundToInt64(0x1p63L), kIndefinite);
  // This value does fit: -2^63 is the smallest int64_t, the same number as the indefinite. A
  // caller cannot tell the two apart from the result.
  EXPECT_EQ(RoundToInt64(-0x1p63L), kIndefinite);
  // Needs a long double with a 64-bit significand. In a plain double 2^63 - 1 would round up to
  // 2^63 and count as out of range.
  EXPECT_EQ(RoundToInt64(0x1p63L - 1), std::numeric_limits<int64_t>::max());
}

TEST(TruncTest, TowardsZeroAndIndefinite) {
  // Truncation drops the fraction on both sides of zero, where rounding would give 3 and -3.
  EXPECT_EQ(TruncToInt64(2.9L), 2);
  EXPECT_EQ(TruncToInt64(-2.9L), -2);
  EXPECT_EQ(TruncToInt64(0x1p63L - 1), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TruncToInt64(-0x1p63L), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TruncToInt64(std::numeric_limits<long double>::quiet_NaN()), kIntegerIndefinite);
  EXPECT_EQ(TruncToInt64(0x1p63L), kIntegerIndefinite);
}

}  // namespace
}  // namespace qorvex
