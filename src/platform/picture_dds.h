#pragma once
// DirectDraw Surface reader: the main surface (mip level 0) of a plain 2D DDS file, either
// DXT1/DXT3/DXT5 blocks, kept compressed, or uncompressed pixels of 8 to 32 bits described by
// channel masks (RGB, RGB with alpha, luminance, alpha). Cube maps, volumes, the DX10 header and
// other four-character codes are refused. Stored mip levels are not read: the texture layer
// builds its own.
#include "platform/picture.h"

#include <cstdint>
#include <span>

namespace qorvex {

bool LooksLikeDds(std::span<const uint8_t> bytes);
Picture ReadDds(std::span<const uint8_t> bytes);

}  // namespace qorvex
