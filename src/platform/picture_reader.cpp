#include "platform/picture_reader.h"

#include "platform/picture_bmp.h"
#include "platform/picture_dds.h"
#include "platform/picture_jpeg.h"
#include "platform/picture_tga.h"

namespace qorvex {

PictureKind DetectPictureKind(std::span<const uint8_t> bytes) {
  if (LooksLikeDds(bytes)) return PictureKind::Dds;
  if (LooksLikeBmp(bytes)) return PictureKind::Bmp;
  if (LooksLikeJpeg(bytes)) return PictureKind::Jpeg;
  if (LooksLikeTga(bytes)) return PictureKind::Tga;
  return PictureKind::Unknown;
}

Picture ReadPicture(std::span<const uint8_t> bytes, PictureKind* kind) {
  const PictureKind detected = DetectPictureKind(bytes);
  if (kind) *kind = detected;
  switch (detected) {
    case PictureKind::Dds: return ReadDds(bytes);
    case PictureKind::Bmp: return ReadBmp(bytes);
    case PictureKind::Jpeg: return ReadJpeg(bytes);
    case PictureKind::Tga: return ReadTga(bytes);
    case PictureKind::Unknown: break;
  }
  throw EPictureError("unrecognised picture data (DDS, TGA, JPEG or BMP expected)");
}

}  // namespace qorvex
