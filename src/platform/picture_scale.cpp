#include "platform/picture_scale.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace qorvex {

namespace {

constexpr int kLargestScaledSide = 4096;
constexpr int kSmallestScaledSide = 4;

// Source indices and weights that make up one output sample along one axis.
struct Taps {
  std::vector<int> index;
  std::vector<float> weight;
};

std::vector<Taps> MakeTaps(int sourceLength, int targetLength) {
  const double scale = static_cast<double>(sourceLength) / targetLength;
  const double support = std::max(1.0, scale);
  std::vector<Taps> all(static_cast<size_t>(targetLength));
  for (int i = 0; i < targetLength; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    Taps& taps = all[static_cast<size_t>(i)];
    double sum = 0;
    // Taps outside the picture are left out and the rest renormalised, so the edges are not
    // biased towards the border pixels.
    const int first = std::max(0, static_cast<int>(std::ceil(centre - support)));
    const int last = std::min(sourceLength - 1, static_cast<int>(std::floor(centre + support)));
    for (int j = first; j <= last; ++j) {
      const double w = 1.0 - std::abs(j - centre) / support;
      if (w <= 0) continue;
      taps.index.push_back(j);
      taps.weight.push_back(static_cast<float>(w));
      sum += w;
    }
    for (float& w : taps.weight) w = static_cast<float>(w / sum);
  }
  return all;
}

// Resamples along x (horizontal) or y from `in` (inWidth x inHeight) into `out`.
void ResampleAxis(const uint8_t* in, int inWidth, int inHeight, size_t channels, bool horizontal, int outLength,
                  std::vector<uint8_t>& out) {
  const int outWidth = horizontal ? outLength : inWidth;
  const int outHeight = horizontal ? inHeight : outLength;
  const std::vector<Taps> taps = MakeTaps(horizontal ? inWidth : inHeight, outLength);
  out.assign(static_cast<size_t>(outWidth) * outHeight * channels, 0);
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      const Taps& t = taps[static_cast<size_t>(horizontal ? x : y)];
      for (size_t c = 0; c < channels; ++c) {
        float sum = 0;
        for (size_t k = 0; k < t.index.size(); ++k) {
          const size_t sx = horizontal ? static_cast<size_t>(t.index[k]) : static_cast<size_t>(x);
          const size_t sy = horizontal ? static_cast<size_t>(y) : static_cast<size_t>(t.index[k]);
          sum += t.weight[k] * in[(sy * static_cast<size_t>(inWidth) + sx) * channels + c];
        }
        out[(static_cast<size_t>(y) * outWidth + x) * channels + c] =
            static_cast<uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
      }
    }
  }
}

}  // namespace

int QualitySide(int side, float quality, int maxTextureSize) {
  const double scaled = static_cast<double>(side) * static_cast<double>(quality);
  // Delphi's Round: to nearest, ties to even (the default floating-point rounding mode).
  const double rounded = std::isfinite(scaled) ? std::nearbyint(scaled) : (scaled > 0 ? kLargestScaledSide : 0);
  int result = 2;
  while (result < rounded && result < kLargestScaledSide) result *= 2;
  result = std::max(result, kSmallestScaledSide);
  return std::max(1, std::min(result, maxTextureSize));
}

void ApplyQuality(Picture& picture, float quality, int maxTextureSize) {
  if (quality == 1.0f && picture.width <= maxTextureSize && picture.height <= maxTextureSize) return;
  const int width = QualitySide(picture.width, quality, maxTextureSize);
  const int height = QualitySide(picture.height, quality, maxTextureSize);
  if (width != picture.width || height != picture.height) picture = StretchPicture(picture, width, height);
}

Picture StretchPicture(const Picture& picture, int width, int height) {
  assert(!IsBlockCompressed(picture.format));
  const size_t channels = FormatUnitBytes(picture.format);
  // Resample the axis first that leaves the smaller intermediate picture.
  const bool horizontalFirst =
      static_cast<int64_t>(width) * picture.height <= static_cast<int64_t>(picture.width) * height;
  std::vector<uint8_t> between;
  Picture result;
  result.width = width;
  result.height = height;
  result.format = picture.format;
  if (horizontalFirst) {
    ResampleAxis(picture.pixels.data(), picture.width, picture.height, channels, true, width, between);
    ResampleAxis(between.data(), width, picture.height, channels, false, height, result.pixels);
  } else {
    ResampleAxis(picture.pixels.data(), picture.width, picture.height, channels, false, height, between);
    ResampleAxis(between.data(), picture.width, height, channels, true, width, result.pixels);
  }
  return result;
}

}  // namespace qorvex
