#pragma once
// Encoders for the picture formats the readers take: JPEG at a quality (screenshots, galleries),
// and plain BMP, TGA and DDS files, which the content builder and the tests use to produce
// textures. Pictures are taken as the readers give them (rows top-down).
#include "platform/picture.h"

#include <cstdint>
#include <vector>

namespace qorvex {

// JPEG of a Luminance8, Rgb8 or Rgba8 picture (alpha dropped) at quality 1..100. Raises
// EPictureError for other formats or when libjpeg fails.
std::vector<uint8_t> WriteJpeg(const Picture& picture, int quality);

// Uncompressed BMP: 24 bits for Luminance8 and Rgb8, 32 bits with an alpha bit field for Rgba8.
// Rows are stored bottom-up, as most writers do.
std::vector<uint8_t> WriteBmp(const Picture& picture);

struct TgaOptions {
  bool runLength = false;  // type 10 instead of type 2
  bool topDown = false;    // origin at the top left instead of the bottom left
};
// True-colour TGA: 24 bits for Luminance8 and Rgb8, 32 bits (8 alpha bits) for Rgba8.
std::vector<uint8_t> WriteTga(const Picture& picture, TgaOptions options = {});

// DDS of the main surface: DXT blocks as they are, Rgb8 as 24-bit and Rgba8 as 32-bit masked
// pixels, Luminance8 as 8-bit luminance.
std::vector<uint8_t> WriteDds(const Picture& picture);

}  // namespace qorvex
