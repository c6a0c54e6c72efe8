#pragma once
// Windows bitmap reader: "BM" files with the core (12-byte) or an info header of 40 to 124 bytes;
// 1, 4 and 8 bits through the palette, 16 and 32 bits plain or with bit fields, 24 bits.
// Run-length compressed bitmaps are refused. Gives Rgb8, or Rgba8 when the file carries alpha (an
// alpha bit field, or 32-bit pixels whose fourth bytes are not all zero).
#include "platform/picture.h"

#include <cstdint>
#include <span>

namespace qorvex {

bool LooksLikeBmp(std::span<const uint8_t> bytes);
Picture ReadBmp(std::span<const uint8_t> bytes);

}  // namespace qorvex
