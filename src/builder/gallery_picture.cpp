/*
 * Turns an uncompressed picture into its stored JPEG and adds it to a gallery under a free name.
 * AddGalleryPicture encodes and passes the size from before scaling to AddGalleryJpeg, which
 * writes the data first and then the size and comment.
 */
#include "builder/gallery_picture.h"

#include "builder/texture_size.h"
#include "core/memory_stream.h"
#include "platform/picture_writer.h"
#include "platform/resample_filter.h"

namespace qorvex {

std::vector<uint8_t> EncodeGalleryPicture(const Picture& picture) {
  const Picture scaled =
      ResamplePicture(picture, TextureSide(picture.width), TextureSide(picture.height), kFilterTriangle);
  return WriteJpeg(scaled, kGalleryJpegQuality);
}

std::string NextPictureName(const TGalleryWriter& gallery) {
  // Gaps are filled: with Image1 and Image3 present the result is Image2.
  for (int number = 1;; ++number) {
    std::string name = kGalleryPicturePrefix + std::to_string(number);
    if (!gallery.TextureExists(name)) return name;
  }
}

std::string AddGalleryJpeg(TGalleryWriter& gallery, const std::vector<uint8_t>& jpeg, TPoint size,
                           const std::string& comment) {
  const std::string name = NextPictureName(gallery);
  TMemoryStream data(jpeg.data(), static_cast<int64_t>(jpeg.size()));
  if (!gallery.AddTexture(&data, name, false, kGalleryPictureExtension)) return std::string();
  // Both calls look up the picture's folder, so they have to follow AddTexture.
  const bool complete = gallery.SetImageDimension(name, size) &&
                        (comment.empty() || gallery.SetDescription(name, comment));
  if (!complete) {
    // Takes the half-written picture out again, so the caller sees either a whole picture or none.
    gallery.DeleteTextureByName(name, false);
    return std::string();
  }
  return name;
}

std::string AddGalleryPicture(TGalleryWriter& gallery, const Picture& picture, const std::string& comment) {
  return AddGalleryJpeg(gallery, EncodeGalleryPicture(picture), TPoint{picture.width, picture.height}, comment);
}

}  // namespace qorvex
