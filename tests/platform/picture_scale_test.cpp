#include "platform/picture_scale.h"
#include "platform/resample_filter.h"
#include "support/picture_patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qorvex {
namespace {

struct SideCase {
  int side;
  float quality;
  int maxTextureSize;
  int expected;
};

TEST(QualitySide, FollowsTheRoundingAndPowerOfTwoRule) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const SideCase cases[] = {
      {256, 1.0f, 4096, 256},   {300, 1.0f, 4096, 512},   {300, 0.5f, 4096, 256},  {200, 0.5f, 4096, 128},
      {33, 0.5f, 4096, 16},     // 16.5 ties to even
      {35, 0.5f, 4096, 32},     // 17.5 ties to even 18, raised to 32
      {3, 0.5f, 4096, 4},       // 1.5 -> 2, but never below 4
      {100, 0.0f, 4096, 4},     {100, -2.0f, 4096, 4},   {100, nan, 4096, 4},
      {3000, 2.0f, 4096, 4096}, // 6000 lies past the last power of two
      {3000, 2.0f, 2048, 2048}, // held to the maximum texture size
      {100, infinity, 4096, 4096}, {5000, 1.0f, 4096, 4096},
  };
  for (const SideCase& c : cases)
    EXPECT_EQ(QualitySide(c.side, c.quality, c.maxTextureSize), c.expected)
        << c.side << " x " << c.quality << " (max " << c.maxTextureSize << ")";
}

TEST(ApplyQuality, FullQualityKeepsAPictureThatFits) {
  Picture picture = test::PatternPicture(300, 3, PixelFormat::Rgb8);
  const std::vector<uint8_t> before = picture.pixels;
  ApplyQuality(picture, 1.0f, 4096);
  EXPECT_EQ(picture.width, 300);
  EXPECT_EQ(picture.pixels, before);
  ApplyQuality(picture, 1.0f, 256);  // no longer fits: scaled like any other factor
  EXPECT_EQ(picture.width, 256);
  EXPECT_EQ(picture.height, 4);
  EXPECT_EQ(picture.pixels.size(), 256u * 4 * 3);
}

TEST(QualityResample, KeepsAUniformColourAndTheFormat) {
  for (PixelFormat format : {PixelFormat::Luminance8, PixelFormat::Rgb8, PixelFormat::Rgba8}) {
    const Picture source = test::SolidPicture(37, 11, format, 10, 200, 77, 140);
    for (auto [w, h] : {std::pair{4, 4}, std::pair{64, 16}, std::pair{37, 2}}) {
      const Picture stretched = ResamplePicture(source, w, h, kFilterTriangle);
      EXPECT_EQ(stretched.format, format);
      ASSERT_EQ(stretched.pixels.size(), PictureByteSize(format, w, h));
      const size_t channels = FormatUnitBytes(format);
      for (size_t i = 0; i < stretched.pixels.size(); ++i)
        ASSERT_EQ(stretched.pixels[i], source.pixels[i % channels]) << w << "x" << h << " byte " << i;
    }
  }
}

TEST(QualityResample, ShrinkingAveragesEverySourcePixel) {
  // Stripes of 0 and 255, one pixel wide: skipping pixels would give 0 or 255, averaging gives the
  // middle grey.
  Picture stripes;
  stripes.width = 64;
  stripes.height = 1;
  stripes.format = PixelFormat::Luminance8;
  for (int x = 0; x < 64; ++x) stripes.pixels.push_back(x % 2 ? 255 : 0);
  const Picture small = ResamplePicture(stripes, 8, 1, kFilterTriangle);
  for (uint8_t value : small.pixels) EXPECT_NEAR(value, 128, 6);
}

TEST(QualityResample, EnlargingInterpolatesBetweenNeighbours) {
  Picture two;
  two.width = 2;
  two.height = 1;
  two.format = PixelFormat::Luminance8;
  two.pixels = {0, 200};
  const Picture four = ResamplePicture(two, 4, 1, kFilterTriangle);
  // Sample centres at source positions -0.25, 0.25, 0.75, 1.25 (edges clamp).
  EXPECT_EQ(four.pixels, (std::vector<uint8_t>{0, 50, 150, 200}));
}

}  // namespace
}  // namespace qorvex
