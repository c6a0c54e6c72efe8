#pragma once
// Truevision TGA reader for uncompressed (type 2) and run-length encoded (type 10) true-colour
// pictures of 16, 24 or 32 bits. TGA has no signature, so LooksLikeTga checks the whole header
// strictly (image type, colour-map fields, depth, alpha bits, reserved bits) and a picture of
// another kind, PNG for one, is never taken for a TGA. Gives Rgb8 for 24 bits, Rgba8 otherwise.
#include "platform/picture.h"

#include <cstdint>
#include <span>

namespace qorvex {

bool LooksLikeTga(std::span<const uint8_t> bytes);
Picture ReadTga(std::span<const uint8_t> bytes);

}  // namespace qorvex
