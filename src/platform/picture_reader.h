#pragma once
// The one entry for decoding picture data: recognises DDS, BMP and JPEG by their signatures and
// TGA by a strict header check, in that order, and hands the bytes to that reader. Anything else
// (PNG, GIF, text, nothing) raises EPictureError.
#include "platform/picture.h"

#include <cstdint>
#include <span>

namespace qorvex {

enum class PictureKind : uint8_t { Unknown, Dds, Tga, Jpeg, Bmp };

PictureKind DetectPictureKind(std::span<const uint8_t> bytes);
Picture ReadPicture(std::span<const uint8_t> bytes, PictureKind* kind = nullptr);

}  // namespace qorvex
