#pragma once
// How the builder stores a picture in a gallery: scaled so that each side is TextureSide of the
// original (power of two, at most 512), encoded as JPEG of quality 100 with the extension
// ".jpg", in the folder "Image<n>" with the smallest n from 1 that no picture has yet, with the
// original size as its image dimension.
#include <cstdint>
#include <string>
#include <vector>

#include "builder/gallery_writer.h"
#include "platform/picture.h"

namespace qorvex {

inline constexpr int kGalleryJpegQuality = 100;
inline constexpr char kGalleryPictureExtension[] = ".jpg";
inline constexpr char kGalleryPicturePrefix[] = "Image";

// The stored JPEG of an uncompressed picture; raises EPictureError.
std::vector<uint8_t> EncodeGalleryPicture(const Picture& picture);
// "Image<n>" with the smallest n from 1 that the gallery has no picture of.
std::string NextPictureName(const TGalleryWriter& gallery);
// Adds an encoded gallery picture (JPEG) as the picture NextPictureName with the image
// dimension size and, when not empty, the comment, without compaction. The new picture's name;
// empty, with nothing left in the gallery, when a write fails.
std::string AddGalleryJpeg(TGalleryWriter& gallery, const std::vector<uint8_t>& jpeg, TPoint size,
                           const std::string& comment);
// Adds the stored form of picture with its size and, when not empty, its comment, without
// compaction. The new picture's name; empty (nothing added) when a write fails. Raises
// EPictureError for a picture that cannot be encoded.
std::string AddGalleryPicture(TGalleryWriter& gallery, const Picture& picture, const std::string& comment);

}  // namespace qorvex
