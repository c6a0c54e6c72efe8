/*
 * Scales uncompressed pictures, either with a filter kernel or by picking the nearest source
 * pixel. ResamplePicture runs ResampleAxis twice, once per axis, with a byte picture in between.
 * Each pass first has MakeTaps work out, for every output position, which source pixels count and
 * how much, then applies those weights to all lines and channels. FilterKernel and FilterRadius
 * have to agree for each filter, as the radius decides which pixels the kernel is asked about.
 */
#include "platform/resample_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qorvex {

namespace {

double Sinc(double x) {
  // The limit at 0, where the formula would divide 0 by 0.
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// Mitchell-Netravali with B = C = 1/3.
double Mitchell(double x) {
  constexpr double B = 1.0 / 3.0;
  constexpr double C = 1.0 / 3.0;
  const double x2 = x * x;
  const double x3 = x2 * x;
  if (x < 1.0) {
    return ((12 - 9 * B - 6 * C) * x3 + (-18 + 12 * B + 6 * C) * x2 + (6 - 2 * B)) / 6.0;
  }
  if (x < 2.0) {
    return ((-B - 6 * C) * x3 + (6 * B + 30 * C) * x2 + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
  }
  return 0.0;
}

// One output sample along one axis: its first source index and the weights from there on.
struct Taps {
  int first = 0;
  std::vector<float> weight;
};

std::vector<Taps> MakeTaps(int sourceLength, int targetLength, int filter) {
  const double scale = static_cast<double>(targetLength) / sourceLength;
  // Shrinking widens the kernel by the reduction (and scales it down to keep its area).
  const double widen = scale < 1.0 ? 1.0 / scale : 1.0;
  const double support = FilterRadius(filter) * widen;
  std::vector<Taps> all(static_cast<size_t>(targetLength));
  for (int i = 0; i < targetLength; ++i) {
    // Maps the centre of output pixel i to source coordinates, in which pixel j has its centre at
    // j. Going from 8 to 4 pixels, output 0 gives 0.5 / 0.5 - 0.5 = 0.5, halfway between source
    // pixels 0 and 1.
    const double centre = (i + 0.5) / scale - 0.5;
    // The range is cut at the picture's edges. In the 8 to 4 example the triangle filter has
    // support 2, so -2..3 becomes 0..3.
    const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
    const int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(centre + support)));
    Taps& taps = all[static_cast<size_t>(i)];
    taps.first = first;
    double sum = 0;
    std::vector<double> weights;
    for (int j = first; j <= last; ++j) {
      // Dividing by widen stretches the kernel. In the same example the weights come out as 0.75,
      // 0.75, 0.25 and 0.
      const double w = FilterKernel(filter, (j - centre) / widen);
      weights.push_back(w);
      sum += w;
    }
    if (std::abs(sum) < 1e-12) {
      // A kernel that vanishes on every tap (only a zero of a sinc could): take the nearest pixel.
      taps.first = std::clamp(static_cast<int>(std::lround(centre)), 0, sourceLength - 1);
      taps.weight.assign(1, 1.0f);
      continue;
    }
    // Dividing by the sum makes the weights add up to 1, so flat areas keep their brightness even
    // where taps were cut off at an edge: 0.75 / 1.75 is about 0.43.
    for (double w : weights) taps.weight.push_back(static_cast<float>(w / sum));
  }
  return all;
}

// Clamps because kernels with negative parts can overshoot: 262.3 becomes 255 and -4 becomes 0.
uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// Resamples along one axis from `in` (inWidth x inHeight, `channels` bytes a pixel).
std::vector<uint8_t> ResampleAxis(const std::vector<uint8_t>& in, int inWidth, int inHeight, size_t channels,
                                  bool horizontal, int outLength, int filter) {
  const int outWidth = horizontal ? outLength : inWidth;
  const int outHeight = horizontal ? inHeight : outLength;
  // The taps depend only on the position along the scaled axis, so one set serves all rows or
  // columns.
  const std::vector<Taps> taps = MakeTaps(horizontal ? inWidth : inHeight, outLength, filter);
  // Distance to the next source pixel along the axis: one pixel across, one full row down.
  const size_t pixelStep = horizontal ? channels : static_cast<size_t>(inWidth) * channels;
  std::vector<uint8_t> out(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * channels);
  std::vector<float> sum(channels);
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      const Taps& t = taps[static_cast<size_t>(horizontal ? x : y)];
      const size_t sx = horizontal ? static_cast<size_t>(t.first) : static_cast<size_t>(x);
      const size_t sy = horizontal ? static_cast<size_t>(y) : static_cast<size_t>(t.first);
      // Points at the first tap; the loop below then steps along the axis once per weight.
      const uint8_t* source = in.data() + (sy * static_cast<size_t>(inWidth) + sx) * channels;
      std::fill(sum.begin(), sum.end(), 0.0f);
      for (float w : t.weight) {
        for (size_t c = 0; c < channels; ++c) sum[c] += w * source[c];
        source += pixelStep;
      }
      uint8_t* target = out.data() + (static_cast<size_t>(y) * static_cast<size_t>(outWidth) + static_cast<size_t>(x)) * channels;
      for (size_t c = 0; c < channels; ++c) target[c] = ToByte(sum[c]);
    }
  }
  return out;
}

void CheckScalable(const Picture& picture, int width, int height) {
  // Rejecting empty pictures also protects the divisions by the source size in the callers.
  if (IsBlockCompressed(picture.format) || picture.empty()) throw EPictureError("cannot scale this picture");
  if (width < 1 || height < 1) throw EPictureError("scaled picture size must be positive");
}

}  // namespace

double FilterKernel(int filter, double x) {
  // The kernels are symmetric, so only the distance matters and each case can assume x >= 0.
  x = std::abs(x);
  switch (filter) {
    case kFilterTriangle:
      return x < 1.0 ? 1.0 - x : 0.0;
    case kFilterHermite:
      return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
    case kFilterBell:
      if (x < 0.5) return 0.75 - x * x;
      if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
      return 0.0;
    case kFilterBSpline:
      if (x < 1.0) return 0.5 * x * x * x - x * x + 2.0 / 3.0;
      if (x < 2.0) return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
      return 0.0;
    case kFilterMitchell:
      return Mitchell(x);
    default:
      return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
  }
}

// Must reach to where FilterKernel becomes 0; a smaller value would cut off part of the kernel in
// MakeTaps.
double FilterRadius(int filter) {
  switch (filter) {
    case kFilterTriangle:
    case kFilterHermite:
      return 1.0;
    case kFilterBell:
      return 1.5;
    case kFilterBSpline:
    case kFilterMitchell:
      return 2.0;
    default:
      return 3.0;
  }
}

Picture ResamplePicture(const Picture& picture, int width, int height, int filter) {
  CheckScalable(picture, width, height);
  const size_t channels = FormatUnitBytes(picture.format);
  // The axis that shrinks most goes first, so the second pass works on fewer pixels.
  const bool rowsFirst = static_cast<double>(width) / picture.width <= static_cast<double>(height) / picture.height;
  Picture result{width, height, picture.format, {}};
  if (rowsFirst) {
    const std::vector<uint8_t> rows = ResampleAxis(picture.pixels, picture.width, picture.height, channels, true, width, filter);
    // The input of this pass already has the new width but still the old height.
    result.pixels = ResampleAxis(rows, width, picture.height, channels, false, height, filter);
  } else {
    const std::vector<uint8_t> columns = ResampleAxis(picture.pixels, picture.width, picture.height, channels, false, height, filter);
    result.pixels = ResampleAxis(columns, picture.width, height, channels, true, width, filter);
  }
  return result;
}

Picture StretchPictureNearest(const Picture& picture, int width, int height) {
  CheckScalable(picture, width, height);
  const size_t channels = FormatUnitBytes(picture.format);
  Picture result{width, height, picture.format, std::vector<uint8_t>(PictureByteSize(picture.format, width, height))};
  std::vector<size_t> columns(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    // Source pixel under the centre of target pixel x, in whole numbers: from 4 to 2 pixels, x = 0
    // gives 4 / 4 = 1 and x = 1 gives 12 / 4 = 3. As 2x + 1 is below 2 * width, the result stays
    // inside the source, and 64 bits keep the product from overflowing.
    columns[static_cast<size_t>(x)] = static_cast<size_t>((2 * int64_t{x} + 1) * picture.width / (2 * int64_t{width}));
  }
  uint8_t* target = result.pixels.data();
  for (int y = 0; y < height; ++y) {
    const size_t sy = static_cast<size_t>((2 * int64_t{y} + 1) * picture.height / (2 * int64_t{height}));
    const uint8_t* row = picture.pixels.data() + sy * static_cast<size_t>(picture.width) * channels;
    for (size_t sx : columns) {
      std::copy_n(row + sx * channels, channels, target);
      target += channels;
    }
  }
  return result;
}

Picture ScalePicture(const Picture& picture, int width, int height, int mode, int filter) {
  return mode == kResizeModeResample ? ResamplePicture(picture, width, height, filter)
                                     : StretchPictureNearest(picture, width, height);
}

}  // namespace qorvex
