#include "platform/display_modes.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace qorvex {
namespace {

SDL_DisplayMode Mode(Uint32 format, int w, int h, int hz) { return {format, w, h, hz, nullptr}; }

const std::vector<SDL_DisplayMode> kModes = {
    Mode(SDL_PIXELFORMAT_RGB888, 1024, 768, 60),    // 0: 24 bits, counted as 32
    Mode(SDL_PIXELFORMAT_RGB888, 800, 600, 60),     // 1
    Mode(SDL_PIXELFORMAT_RGB565, 800, 600, 75),     // 2: 16 bits
    Mode(SDL_PIXELFORMAT_ARGB8888, 800, 600, 85),   // 3: 32 bits
    Mode(SDL_PIXELFORMAT_RGB888, 640, 480, 60),     // 4
};

TEST(DisplayModes, BitsCountAsTheSystemCountsThem) {
  EXPECT_EQ(SystemBitsPerPixel(kModes[0]), 32);
  EXPECT_EQ(SystemBitsPerPixel(kModes[2]), 16);
  EXPECT_EQ(SystemBitsPerPixel(kModes[3]), 32);
}

struct FindCase {
  int32_t width, height, bits, hz;
  int expected;  // index into kModes, -1 none
};

TEST(DisplayModes, FindTakesTheEqualModeElseTheClosestOfTheSameSize) {
  const FindCase cases[] = {
      {1024, 768, 32, 60, 0},        // equal; SDL's 24 bits count as 32
      {1024, 768, 24, 60, 0},        // asked as 24
      {800, 600, 32, 60, 1},         // equal, first of the equals
      {800, 600, 32, 85, 3},         // equal
      {800, 600, 16, 60, 2},         // depth first: the 16-bit mode
      {800, 600, 32, 70, 1},         // same depth, nearest refresh (60 before 85)
      {800, 600, 32, 0, 1},          // refresh unknown
      {1280, 1024, 32, 60, -1},      // no mode of that size
      {0, 0, 0, 0, -1},
      {800, 600, INT_MIN, INT_MAX, 2},  // settings out of range: no overflow
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << c.bits << " "
                                      << c.hz);
    const std::optional<SDL_DisplayMode> found =
        FindDisplayMode(kModes, c.width, c.height, c.bits, c.hz);
    if (c.expected < 0) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    const SDL_DisplayMode& want = kModes[static_cast<size_t>(c.expected)];
    EXPECT_EQ(found->format, want.format);
    EXPECT_EQ(found->refresh_rate, want.refresh_rate);
    EXPECT_EQ(found->w, want.w);
  }
}

}  // namespace
}  // namespace qorvex
