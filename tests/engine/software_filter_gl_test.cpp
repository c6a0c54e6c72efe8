// The CPU post filter on a 16 x 1 render area drawn with known pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/integer_rounding.h"
#include "core/engine_options.h"
#include "engine/software_filter.h"
#include "platform/gl_projection.h"
#include "support/gl_pixels.h"
#include "post_filter_fixture.h"

namespace qorvex {
namespace {

constexpr int kArea = 16;
constexpr uint32_t kClock = 0x12345678;

// Serves as the filter's Clock, so the filter and Expected start the generator from the same value
// and draw the same sequence.
uint32_t FixedClock() { return kClock; }

// Neighbours differ in every channel, so a pixel fetched from the wrong place shows. Pixel 0 is 0,
// 255, 40, 100 and pixel 15 is 240, 135, 115, 115, so the casts lose nothing.
std::vector<TGLPostEffectPixel> KnownPixels() {
  std::vector<TGLPostEffectPixel> pixels;
  for (int i = 0; i < kArea; ++i) {
    pixels.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 8), static_cast<uint8_t>(i * 5 + 40),
                      static_cast<uint8_t>(100 + i)});
  }
  return pixels;
}

// The cast would wrap above 255, but the formulas stay below that: type 4's factor ends at 0.99,
// and type 5's green reaches at most (255 + 60 + 4) * 0.6, about 191.
uint8_t Rounded(double value) { return static_cast<uint8_t>(RoundToInt64(value)); }

// What each type makes of the known pixels, from the formulas and the generator's sequence.
std::vector<TGLPostEffectPixel> Expected(uint8_t type, uint32_t clock) {
  // Input and output are the same buffer, worked from left to right. Where types 3 and 5 reach
  // back to a lower index they read a pixel that is already filtered, so the order of the loop is
  // part of the expected result.
  std::vector<TGLPostEffectPixel> p = KnownPixels();
  TRandomGenerator random(clock);
  const int last = kArea - 1;
  for (int i = 0; i < kArea; ++i) {
    TGLPostEffectPixel& q = p[static_cast<size_t>(i)];
    switch (type) {
      case 1:
        // Pixel 0 gives 0.59 * 255 + 0.11 * 40 = 154.85, so 155 in all three channels.
        q.R = q.G = q.B = Rounded(0.3 * q.R + 0.59 * q.G + 0.11 * q.B);
        break;
      case 2:
        q = {static_cast<uint8_t>(255 - q.R), static_cast<uint8_t>(255 - q.G), static_cast<uint8_t>(255 - q.B), q.A};
        break;
      case 3: {
        // The draw is 0 to 9, so the source lies between i - 5 and i + 4 before clamping. Pixel 2
        // with a draw of 1 gives -2 and takes pixel 0.
        const int source = std::clamp(i - 5 + static_cast<int>(random.NextBelow(10)), 0, last);
        const TGLPostEffectPixel s = p[static_cast<size_t>(source)];
        q = {s.R, s.G, s.B, q.A};
        break;
      }
      case 4: {
        // The factor runs from 0.25 to 0.99. One draw serves all three channels, so the hue is
        // kept apart from rounding.
        const double f = 0.25 + random.NextBelow(75) / 100.0;
        q = {Rounded(q.R * f), Rounded(q.G * f), Rounded(q.B * f), q.A};
        break;
      }
      case 5: {
        // Either branch draws once per pixel, which keeps the sequence in step with the filter.
        // The first ten pixels look only to the right; later ones start ten to the left, so pixel
        // 15 with a draw of 12 points at 17 and is held at 15.
        const int offset = static_cast<int>(i < 10 ? random.NextBelow(10) : random.NextBelow(20));
        const TGLPostEffectPixel s = p[static_cast<size_t>(std::min(i < 10 ? i + offset : i - 10 + offset, last))];
        // With the unfiltered pixel 0 as source, l is 60 + 154.85 = 214.85 and the result is 54,
        // 131, 24.
        const double l = 0.3 * s.R + 60 + 0.59 * s.G + 0.11 * s.B;
        q = {Rounded(l * 0.25), Rounded((l + 4) * 0.6), Rounded((l + 4) * 0.11), q.A};
        break;
      }
      default:
        break;
    }
  }
  return p;
}

class SoftwareFilterGl : public test::PostFilterGlTest {
 protected:
  void SetUp() override {
    test::PostFilterGlTest::SetUp();
    iViewPortWidth = kArea;
    iViewPortHeight = 1;
    filter_.Clock = FixedClock;
    // The level's state as it may leave it: its perspective projection, blending and depth on.
    filter_.OnRender = [this] {
      ++renders_;
      // An earlier call leaves blending on, and the alpha of 100 to 115 would then mix the known
      // pixels with the frame.
      glDisable(GL_BLEND);
      // Sets the raster position in window coordinates, past the matrices that the previous call
      // left behind.
      glWindowPos2i(0, 0);
      const std::vector<TGLPostEffectPixel> pixels = KnownPixels();
      glDrawPixels(kArea, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      MultiplyPerspective(60, 1, 0.1, 100);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glTranslated(3, 2, -1);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_DEPTH_TEST);
    };
  }
  static test::Rgba AsRgba(const TGLPostEffectPixel& p) { return {p.R, p.G, p.B, p.A}; }

  TQorvex_Render_SoftwareFilter filter_;
  int renders_ = 0;
};

TEST_F(SoftwareFilterGl, EachTypeChangesTheFrameAsItsFormulaAndKeepsAlpha) {
  for (uint8_t type = 0; type <= 5; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << int(type));
    filter_.Type = type;
    filter_.Render();
    const std::vector<TGLPostEffectPixel> expected = Expected(type, kClock);
    for (int x = 0; x < kArea; ++x) {
      EXPECT_EQ(test::ReadFramePixel(x, 0), AsRgba(expected[static_cast<size_t>(x)])) << "pixel " << x;
    }
    EXPECT_EQ(test::ReadFramePixel(kArea, 0), (test::Rgba{0, 0, 0, 0})) << "outside the render area";
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the level's state is restored";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // One call of OnRender for each of the six types.
  EXPECT_EQ(renders_, 6);
}

TEST_F(SoftwareFilterGl, NightVisionTakesTheLastPixelWhereTheOffsetPointsBeyondIt) {
  // Clock values whose draws for the last pixels point beyond the frame.
  int beyond = 0;
  // Repeats the draws of type 5 to prove that these clocks do point past the last pixel; otherwise
  // the comparison below would pass without ever testing the limit.
  for (uint32_t clock : {1u, 2u, 3u, 4u}) {
    TRandomGenerator random(clock);
    for (int i = 0; i < kArea; ++i) {
      const int offset = static_cast<int>(i < 10 ? random.NextBelow(10) : random.NextBelow(20));
      if (i >= 10 && i - 10 + offset > kArea - 1) ++beyond;
    }
  }
  ASSERT_GT(beyond, 0);
  // Static, so that the lambda can read it without a capture.
  static uint32_t current = 0;
  filter_.Type = 5;
  filter_.Clock = [] { return current; };
  for (uint32_t clock : {1u, 2u, 3u, 4u}) {
    current = clock;
    filter_.Render();
    const std::vector<TGLPostEffectPixel> expected = Expected(5, clock);
    for (int x = 10; x < kArea; ++x) {
      EXPECT_EQ(test::ReadFramePixel(x, 0), AsRgba(expected[static_cast<size_t>(x)]))
          << "clock " << clock << " pixel " << x;
    }
  }
}

TEST_F(SoftwareFilterGl, ARenderAreaOfZeroReadsAndDrawsNothing) {
  filter_.Type = 1;
  // For the negative width the product is -12, which would become a huge unsigned buffer size, so
  // the area must be checked before the buffer is sized.
  for (const auto& [width, height] : {std::pair{0, 1}, std::pair{16, 0}, std::pair{-3, 4}}) {
    iViewPortWidth = width;
    iViewPortHeight = height;
    filter_.Render();
    EXPECT_TRUE(filter_.Pixels.empty());
    EXPECT_EQ(test::ReadFramePixel(0, 0), AsRgba(KnownPixels()[0])) << "the level's frame stays";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(SoftwareFilterGl, ThePixelBufferIsReallocatedOnlyWhenTheSizeChanges) {
  filter_.Type = 2;
  filter_.Render();
  ASSERT_EQ(filter_.Pixels.size(), static_cast<size_t>(kArea));
  const TGLPostEffectPixel* buffer = filter_.Pixels.data();
  filter_.Render();
  EXPECT_EQ(filter_.Pixels.data(), buffer);
  iViewPortWidth = 8;
  iViewPortHeight = 2;
  filter_.Render();
  EXPECT_EQ(filter_.Pixels.size(), 16u) << "the same pixel count keeps the buffer";
  EXPECT_EQ(filter_.Pixels.data(), buffer);
  // The height is still 2, so 8 pixels remain. Only the size is compared, since a vector that
  // shrinks may keep its storage.
  iViewPortWidth = 4;
  filter_.Render();
  EXPECT_EQ(filter_.Pixels.size(), 8u);
}

TEST_F(SoftwareFilterGl, WithoutOnRenderNothingIsDrawn) {
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  filter_.OnRender = nullptr;
  filter_.Type = 2;
  filter_.Render();
  // These are the clear colour's bytes, 0.2 * 255 = 51 and so on. Type 2 would have inverted them
  // to 204, 153, 102.
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(0, 0), {51, 102, 153, 255}, 1));
  EXPECT_TRUE(filter_.Pixels.empty());
}

}  // namespace
}  // namespace qorvex
