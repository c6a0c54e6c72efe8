/*
 * Checks how a mirror's reflection texture size follows from the requested field size, the
 * viewport and the largest texture allowed. A table of cases feeds one parameterised test, which
 * compares the computed width and height with the expected pair.
 */
#include "level/reflection_texture_size.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qorvex {
namespace {

struct SizeCase {
  int16_t FieldWidth, FieldHeight;
  int32_t ViewPortWidth, ViewPortHeight, MaxTextureSize;
  TReflectionTextureSize Expected;
};

class ReflectionTextureSizeRule : public testing::TestWithParam<SizeCase> {};

TEST_P(ReflectionTextureSizeRule, RaisesToTwoThenLowersToViewportAndMaximum) {
  const SizeCase& C = GetParam();
  EXPECT_EQ(ReflectionTextureSize(C.FieldWidth, C.FieldHeight, C.ViewPortWidth, C.ViewPortHeight, C.MaxTextureSize),
            C.Expected);
}

// The two dimensions are worked out separately, so one row can take two branches: in 1 x 300 with
// maximum 256 the width is raised to 2 while the height drops to 256. A viewport of 0 or -1 sets
// no bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReflectionTextureSizeRule,
    testing::Values(SizeCase{256, 128, 0, 0, 4096, {256, 128}},           // as asked
                    SizeCase{-5, 0, 0, 0, 4096, {2, 2}},                  // raised to 2
                    SizeCase{1, 300, 0, 0, 256, {2, 256}},                // maximum
                    SizeCase{256, 256, 64, 48, 4096, {64, 48}},           // viewport
                    SizeCase{256, 256, 640, 480, 32, {32, 32}},           // maximum below viewport
                    SizeCase{32767, 32767, 0, -1, 8192, {8192, 8192}},    // no viewport
                    SizeCase{32767, 32767, 1920, 1080, 16384, {1920, 1080}},
                    SizeCase{-32768, 10, 1, 1, 4096, {1, 1}}));  // a 1-pixel viewport wins over the raise

}  // namespace
}  // namespace qorvex
