/*
 * Picks a power-of-two length for each side from the quality factor, capped by the texture limit,
 * and resamples a picture only if its size changes.
 */
#include "platform/picture_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/resample_filter.h"

namespace qorvex {

namespace {

constexpr int kLargestScaledSide = 4096;
constexpr int kSmallestScaledSide = 4;

}  // namespace

int QualitySide(int side, float quality, int maxTextureSize) {
  const double scaled = static_cast<double>(side) * static_cast<double>(quality);
  // Delphi's Round: to nearest, ties to even (the default floating-point rounding mode).
  const double rounded = std::isfinite(scaled) ? std::nearbyint(scaled) : (scaled > 0 ? kLargestScaledSide : 0);
  // Doubles until the rounded length is reached: side 300 at quality 0.5 gives 150, hence 256. NaN
  // was turned into 0 above and ends the loop at once.
  int result = 2;
  while (result < rounded && result < kLargestScaledSide) result *= 2;
  result = std::max(result, kSmallestScaledSide);
  // The cap comes last, so the result can be below 4 or not a power of two, but never below 1:
  // with a limit of 3000, 4096 becomes 3000.
  return std::max(1, std::min(result, maxTextureSize));
}

void ApplyQuality(Picture& picture, float quality, int maxTextureSize) {
  if (quality == 1.0f && picture.width <= maxTextureSize && picture.height <= maxTextureSize) return;
  const int width = QualitySide(picture.width, quality, maxTextureSize);
  const int height = QualitySide(picture.height, quality, maxTextureSize);
  if (width != picture.width || height != picture.height)
    picture = ResamplePicture(picture, width, height, kFilterTriangle);
}

}  // namespace qorvex
