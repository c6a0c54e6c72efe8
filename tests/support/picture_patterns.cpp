/*
 * Generates pictures in memory for tests. Blank sizes the buffer for the format, and PutPixel
 * stores colours by pixel index, row after row from y = 0; the pattern, solid and quartered
 * pictures go through both. NoisyDxtPicture fills the compressed bytes directly instead, and
 * PngFile has libpng encode a small image.
 */
#include "support/picture_patterns.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace qorvex::test {

namespace {

// index counts pixels, not bytes: with a three-byte unit, index 5 starts at byte 15. The format's
// unit must therefore be a single pixel, which rules out block-compressed formats. Channels that
// the format lacks are dropped.
void PutPixel(Picture& picture, size_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint8_t* p = &picture.pixels[index * FormatUnitBytes(picture.format)];
  p[0] = r;
  if (picture.format == PixelFormat::Luminance8) return;
  p[1] = g;
  p[2] = b;
  if (picture.format == PixelFormat::Rgba8) p[3] = a;
}

Picture Blank(int width, int height, PixelFormat format) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.format = format;
  picture.pixels.resize(PictureByteSize(format, width, height));
  return picture;
}

}  // namespace

Picture PatternPicture(int width, int height, PixelFormat format) {
  Picture picture = Blank(width, height, format);
  // At width 5 red runs 0, 63, 127, 191, 255 and alpha falls from 255 to 55. The max keeps a side
  // of one pixel from dividing by zero. Blue steps by 7 per column and 13 per row modulo 256, so
  // neighbours still differ where a long ramp repeats a value.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      PutPixel(picture, static_cast<size_t>(y) * width + x, static_cast<uint8_t>(x * 255 / std::max(1, width - 1)),
               static_cast<uint8_t>(y * 255 / std::max(1, height - 1)), static_cast<uint8_t>((x * 7 + y * 13) & 0xFF),
               static_cast<uint8_t>(255 - x * 200 / std::max(1, width - 1)));
  return picture;
}

Picture SolidPicture(int width, int height, PixelFormat format, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Picture picture = Blank(width, height, format);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) PutPixel(picture, i, r, g, b, a);
  return picture;
}

Picture QuarteredPicture(int width, int height) {
  Picture picture = Blank(width, height, PixelFormat::Rgb8);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Doubling x avoids rounding: at width 5, x = 2 gives 4 < 5 and is left, x = 3 gives 6 and
      // is right. Bottom right is 2 + 1 = 3.
      const auto& c = kQuarterColours[(y * 2 < height ? 0 : 2) + (x * 2 < width ? 0 : 1)];
      PutPixel(picture, static_cast<size_t>(y) * width + x, c[0], c[1], c[2], 255);
    }
  }
  return picture;
}

Picture NoisyDxtPicture(PixelFormat format, int width, int height) {
  Picture picture = Blank(width, height, format);
  uint32_t seed = 12345;
  for (uint8_t& b : picture.pixels) {
    seed = seed * 134775813 + 1;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return picture;
}

std::vector<uint8_t> PngFile() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 4;
  image.format = PNG_FORMAT_RGBA;
  const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed. The second call writes the file and
  // stores its true length in size, to which out is then cut.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error("png size query failed");
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error("png write failed");
  out.resize(size);
  return out;
}

std::string AsString(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// The span points into text, so it is valid only while that string lives unchanged.
std::span<const uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace qorvex::test
