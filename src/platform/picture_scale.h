#pragma once
// Texture quality: the factor by which JPEG and BMP pictures are scaled before upload.
// A factor of exactly 1.0 keeps a picture whose sides both fit the maximum texture size. Otherwise
// each side becomes side x quality rounded to the nearest whole number (ties to even), raised to
// the next power of two from 2 up to 4096, and then held between 4 and the maximum texture size;
// the picture is resampled to that size with the triangle filter (resample_filter.h).
#include "platform/picture.h"

namespace qorvex {

// The scaled length of one side (for any factor, including 1.0 on an oversized side).
int QualitySide(int side, float quality, int maxTextureSize);
// Applies the rule above to an uncompressed picture in place.
void ApplyQuality(Picture& picture, float quality, int maxTextureSize);

}  // namespace qorvex
