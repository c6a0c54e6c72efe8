#pragma once
// Reading a picture file for the gallery through Qt's image readers (every format a reader
// plugin offers: JPEG, PNG, BMP, GIF, TIFF, TGA, WebP ...), chosen by content and extension.
//
// Decoding is bounded by memory, not by side: a picture whose decoded form would pass
// kPictureImportLimitMiB is refused, so wide panoramas and large camera pictures pass while a
// hostile declared size allocates nothing.
#include <QImage>
#include <filesystem>
#include <optional>

#include "platform/picture.h"

namespace qorvex {

inline constexpr int kPictureImportLimitMiB = 1024;

// The picture as 24-bit RGB; nothing when the file cannot be read or decoded.
std::optional<Picture> ReadPictureFile(const std::filesystem::path& file);
// 24-bit RGB picture of an image (alpha dropped).
Picture PictureFromImage(const QImage& image);

}  // namespace qorvex
