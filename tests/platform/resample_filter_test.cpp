// The resampling filters against their kernels, and plain stretching.
#include "platform/resample_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qorvex {
namespace {

Picture Row(const std::vector<uint8_t>& values) {
  return Picture{static_cast<int>(values.size()), 1, PixelFormat::Luminance8, values};
}

// Reference kernels, written out from their textbook definitions.
double Reference(int filter, double x) {
  x = std::abs(x);
  const auto sinc = [](double v) { return v == 0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v); };
  switch (filter) {
    case kFilterTriangle: return std::max(0.0, 1 - x);
    case kFilterHermite: return x < 1 ? 2 * x * x * x - 3 * x * x + 1 : 0;
    case kFilterBell: return x < 0.5 ? 0.75 - x * x : x < 1.5 ? 0.5 * (x - 1.5) * (x - 1.5) : 0;
    case kFilterBSpline: return x < 1 ? 2.0 / 3 - x * x + x * x * x / 2 : x < 2 ? std::pow(2 - x, 3) / 6 : 0;
    case kFilterLanczos3: return x < 3 ? sinc(x) * sinc(x / 3) : 0;
    default: {  // Mitchell, B = C = 1/3
      if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
      if (x < 2) return (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
      return 0;
    }
  }
}

struct FilterCase {
  int filter;
  double radius;
};

class Filters : public testing::TestWithParam<FilterCase> {};

TEST_P(Filters, KernelAndRadiusAreTheStandardOnes) {
  const auto [filter, radius] = GetParam();
  EXPECT_DOUBLE_EQ(FilterRadius(filter), radius);
  for (double x = -radius - 0.5; x <= radius + 0.5; x += 0.125) {
    EXPECT_NEAR(FilterKernel(filter, x), Reference(filter, x), 1e-9) << "x = " << x;
  }
}

TEST_P(Filters, AStepEdgeDoubledGivesTheKernelsWeightedSums) {
  const int filter = GetParam().filter;
  // 16 pixels, dark left half, bright right half; doubled to 32. Away from the ends every tap is
  // inside the row, so each output is the normalised kernel sum.
  std::vector<uint8_t> values(16, 20);
  std::fill(values.begin() + 8, values.end(), 220);
  const Picture out = ResamplePicture(Row(values), 32, 1, filter);
  ASSERT_EQ(out.width, 32);
  ASSERT_EQ(out.pixels.size(), 32u);
  for (int i = 10; i < 22; ++i) {
    const double centre = (i + 0.5) / 2 - 0.5;
    double sum = 0, weight = 0;
    for (int j = 0; j < 16; ++j) {
      const double w = Reference(filter, j - centre);
      sum += w * values[static_cast<size_t>(j)];
      weight += w;
    }
    const double expected = std::clamp(sum / weight, 0.0, 255.0);
    EXPECT_NEAR(out.pixels[static_cast<size_t>(i)], expected, 1.0) << "pixel " << i;
  }
  // Symmetric around the edge (Bell and the splines blur it, Lanczos and Mitchell ring).
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(out.pixels[static_cast<size_t>(i)] - 20, 220 - out.pixels[static_cast<size_t>(31 - i)], 1) << i;
  }
}

TEST_P(Filters, AFlatPictureStaysFlatWhenShrunkOrGrownToAnySize) {
  const int filter = GetParam().filter;
  Picture flat{37, 23, PixelFormat::Rgb8, std::vector<uint8_t>(37 * 23 * 3)};
  for (size_t i = 0; i < flat.pixels.size(); ++i) flat.pixels[i] = static_cast<uint8_t>(40 + 50 * (i % 3));
  for (const auto& [w, h] : {std::pair{512, 2}, std::pair{2, 512}, std::pair{5, 3}, std::pair{37, 23}}) {
    const Picture out = ResamplePicture(flat, w, h, filter);
    ASSERT_EQ(out.pixels.size(), static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < out.pixels.size(); ++i) {
      ASSERT_EQ(out.pixels[i], 40 + 50 * (i % 3)) << w << "x" << h << " byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, Filters,
                         testing::Values(FilterCase{kFilterTriangle, 1}, FilterCase{kFilterHermite, 1},
                                         FilterCase{kFilterBell, 1.5}, FilterCase{kFilterBSpline, 2},
                                         FilterCase{kFilterLanczos3, 3}, FilterCase{kFilterMitchell, 2}));

TEST(Resample, KnownTriangleValuesAndShrinkingAveragesEverySourcePixel) {
  // Triangle, 4 -> 8: centres at i / 2 - 0.25, so pixel 3 is 0.75 x 0 + 0.25 x 255.
  const Picture up = ResamplePicture(Row({0, 0, 255, 255}), 8, 1, kFilterTriangle);
  EXPECT_EQ(up.pixels[3], 64);
  EXPECT_EQ(up.pixels[4], 191);
  // Alternating pixels shrunk 8 times: every output is their mean, none a sampled extreme.
  std::vector<uint8_t> stripes(64);
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 ? 200 : 0;
  const Picture down = ResamplePicture(Row(stripes), 8, 1, kFilterTriangle);
  for (int i = 1; i < 7; ++i) EXPECT_NEAR(down.pixels[static_cast<size_t>(i)], 100, 2) << i;
}

TEST(Resample, ModeOneIsPlainStretchingAndModeZeroUsesTheFilter) {
  Picture source{3, 2, PixelFormat::Rgb8, {}};
  for (int i = 0; i < 18; ++i) source.pixels.push_back(static_cast<uint8_t>(i * 10));
  const Picture stretched = ScalePicture(source, 6, 4, kResizeModeStretch, kFilterLanczos3);
  ASSERT_EQ(stretched.pixels.size(), 6u * 4 * 3);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(stretched.pixels[static_cast<size_t>((y * 6 + x) * 3 + channel)],
                  source.pixels[static_cast<size_t>(((y / 2) * 3 + x / 2) * 3 + channel)]);
      }
    }
  }
  EXPECT_EQ(ScalePicture(source, 6, 4, kResizeModeResample, kFilterBell).pixels,
            ResamplePicture(source, 6, 4, kFilterBell).pixels);
  EXPECT_THROW(ScalePicture(source, 0, 4, kResizeModeStretch, 1), EPictureError);
}

}  // namespace
}  // namespace qorvex
