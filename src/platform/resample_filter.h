#pragma once
// Picture scaling: six resampling filters and plain stretching. Gallery pictures are scaled with
// the filter their quality choice names; textures of a lower texture quality with the triangle
// filter (picture_scale.h).
//
// Filters are numbered as the quality choice stores them: 1 Triangle, 2 Hermite, 3 Bell,
// 4 B-Spline, 5 Lanczos 3, 6 Mitchell (B = C = 1/3); another number means Lanczos 3. Resampling
// is separable (rows, then columns); when shrinking, a kernel is widened by the reduction so
// every source pixel counts. Taps past the picture's edge are left out and the rest
// renormalised. Plain stretching takes the source pixel under each target pixel's centre.
// Both work on uncompressed pictures of any channel count and give exactly the asked size; an
// empty or block-compressed picture or a size below 1 raises EPictureError.
#include "platform/picture.h"

namespace qorvex {

inline constexpr int kFilterTriangle = 1;
inline constexpr int kFilterHermite = 2;
inline constexpr int kFilterBell = 3;
inline constexpr int kFilterBSpline = 4;
inline constexpr int kFilterLanczos3 = 5;
inline constexpr int kFilterMitchell = 6;

// Resize modes of the quality choice.
inline constexpr int kResizeModeResample = 0;
inline constexpr int kResizeModeStretch = 1;

// The filter's kernel at distance x (in source pixels at scale 1) and the radius beyond which
// it is 0.
double FilterKernel(int filter, double x);
double FilterRadius(int filter);

// width x height (each at least 1) with the filter.
Picture ResamplePicture(const Picture& picture, int width, int height, int filter);
// width x height (each at least 1), nearest source pixel.
Picture StretchPictureNearest(const Picture& picture, int width, int height);
// Mode kResizeModeResample resamples with filter; any other mode stretches.
Picture ScalePicture(const Picture& picture, int width, int height, int mode, int filter);

}  // namespace qorvex
