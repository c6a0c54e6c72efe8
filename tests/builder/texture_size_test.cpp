// Picture sides in a gallery: the nearest power of two, at most 512.
#include "builder/texture_size.h"

#include <gtest/gtest.h>

#include <climits>

namespace qorvex {
namespace {

// The columns nearest and roundedUp belong to NearestTextureSize with its flag false and true;
// side belongs to TextureSide.
struct SizeCase {
  int length;
  int nearest;
  int roundedUp;
  int side;
};

class TextureSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(TextureSizes, FollowTheTable) {
  EXPECT_EQ(NearestTextureSize(GetParam().length, false), GetParam().nearest) << GetParam().length;
  EXPECT_EQ(NearestTextureSize(GetParam().length, true), GetParam().roundedUp) << GetParam().length;
  EXPECT_EQ(TextureSide(GetParam().length), GetParam().side) << GetParam().length;
}

// The length 384 lies midway between 256 and 512: the nearest size is the smaller, while rounding
// up gives 512; from 385 on both give 512. A length of 1000 is nearest to 1024, yet its side stops
// at 512. Lengths under 2, negative ones included, give 2, and 4096 is the ceiling of
// NearestTextureSize.
INSTANTIATE_TEST_SUITE_P(Cases, TextureSizes,
                         testing::Values(SizeCase{INT_MIN, 2, 2, 2}, SizeCase{0, 2, 2, 2}, SizeCase{1, 2, 2, 2},
                                         SizeCase{2, 2, 2, 2}, SizeCase{3, 2, 4, 2},  // a tie: the smaller
                                         SizeCase{5, 4, 8, 4}, SizeCase{200, 256, 256, 256},
                                         SizeCase{300, 256, 512, 256}, SizeCase{384, 256, 512, 256},
                                         SizeCase{385, 512, 512, 512}, SizeCase{768, 512, 1024, 512},
                                         SizeCase{1000, 1024, 1024, 512}, SizeCase{4096, 4096, 4096, 512},
                                         SizeCase{20000, 4096, 4096, 512}, SizeCase{INT_MAX, 4096, 4096, 512}));

}  // namespace
}  // namespace qorvex
