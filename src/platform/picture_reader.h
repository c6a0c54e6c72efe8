#pragma once
// Decoding picture data. ReadPicture recognises DDS, BMP and JPEG by their signatures and TGA by a
// strict header check, in that order, and hands the bytes to that reader; anything else (PNG,
// GIF, text, nothing) raises EPictureError. ReadPictureWithExtension instead takes the kind from
// a file extension, as a picture registry does for picture files.
#include "platform/picture.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qorvex {

enum class PictureKind : uint8_t { Unknown, Dds, Tga, Jpeg, Bmp };

PictureKind DetectPictureKind(std::span<const uint8_t> bytes);
Picture ReadPicture(std::span<const uint8_t> bytes, PictureKind* kind = nullptr);

// Decodes bytes as the kind the extension names (".jpg", ".jpeg", ".jpe", ".jfif", ".bmp",
// ".tga", ".dds", compared without regard to case) and gives an uncompressed picture (DXT data is
// decoded). The extension must be "." followed by 1 to 8 ASCII letters or digits. A malformed
// extension, one without a reader, and data not of the named kind raise EPictureError.
Picture ReadPictureWithExtension(std::span<const uint8_t> bytes, std::string_view extension);

}  // namespace qorvex
