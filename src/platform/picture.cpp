/*
 * Works out how many bytes a picture of a given format and size occupies, and turns down sizes
 * outside the limits, so that readers can settle both before they allocate.
 */
#include "platform/picture.h"

namespace qorvex {

bool IsBlockCompressed(PixelFormat format) {
  return format == PixelFormat::Dxt1 || format == PixelFormat::Dxt1Alpha || format == PixelFormat::Dxt3 ||
         format == PixelFormat::Dxt5;
}

size_t FormatUnitBytes(PixelFormat format) {
  switch (format) {
    case PixelFormat::Luminance8: return 1;
    case PixelFormat::Rgb8: return 3;
    case PixelFormat::Rgba8: return 4;
    case PixelFormat::Dxt1:
    case PixelFormat::Dxt1Alpha: return 8;
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt5: return 16;
  }
  return 0;
}

size_t PictureByteSize(PixelFormat format, int width, int height) {
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  // Partial blocks count as whole ones: a 5 x 5 Dxt1 picture takes 2 * 2 blocks of 8 bytes, 32 in
  // all.
  if (IsBlockCompressed(format)) return ((w + 3) / 4) * ((h + 3) / 4) * FormatUnitBytes(format);
  return w * h * FormatUnitBytes(format);
}

void CheckPictureSize(const char* kind, int64_t width, int64_t height) {
  if (width < 1 || height < 1)
    throw EPictureError(std::string(kind) + " picture has no pixels (" + std::to_string(width) + " x " +
                        std::to_string(height) + ")");
  // The side tests come first, so the product is formed only from sides of at most 16384 and
  // cannot overflow. 16384 x 2048 is exactly 1 << 25 and still passes.
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
    throw EPictureError(std::string(kind) + " picture is too large (" + std::to_string(width) + " x " +
                        std::to_string(height) + ")");
}

}  // namespace qorvex
