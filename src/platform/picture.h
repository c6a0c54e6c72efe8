#pragma once
// A decoded picture as the texture layer uploads it: one level of pixels, rows from the top of the
// picture down (the first row lands at texture coordinate t = 0), rows packed without padding.
// Block-compressed pictures keep their 4x4 blocks in the same top-down order.
//
// Every reader checks the sizes a file claims against kMaxPictureSide and kMaxPicturePixels and
// against the bytes actually present before it allocates, and raises EPictureError for anything
// it cannot decode.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorvex {

class EPictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PixelFormat : uint8_t {
  Luminance8,  // 1 byte per pixel
  Rgb8,        // 3 bytes: R, G, B
  Rgba8,       // 4 bytes: R, G, B, A
  Dxt1,        // 8 bytes per 4x4 block, opaque
  Dxt1Alpha,   // 8 bytes per block, with 1-bit alpha
  Dxt3,        // 16 bytes per block, explicit alpha
  Dxt5,        // 16 bytes per block, interpolated alpha
};

bool IsBlockCompressed(PixelFormat format);
// Bytes per pixel of an uncompressed format; bytes per 4x4 block of a compressed one.
size_t FormatUnitBytes(PixelFormat format);
// Bytes of a width x height picture in that format.
size_t PictureByteSize(PixelFormat format, int width, int height);

// Limits on what a file may claim. Textures are at most 4096 per side after quality scaling, so
// the limit only has to leave room for large sources.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 25;

// Raises EPictureError naming `kind` unless 1 <= width, height <= kMaxPictureSide and
// width * height <= kMaxPicturePixels.
void CheckPictureSize(const char* kind, int64_t width, int64_t height);

struct Picture {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Rgba8;
  std::vector<uint8_t> pixels;  // PictureByteSize(format, width, height) bytes

  bool empty() const { return pixels.empty(); }
};

}  // namespace qorvex
