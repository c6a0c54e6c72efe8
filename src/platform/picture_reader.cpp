/*
 * Chooses a reader for picture bytes, by content or by extension. ReadPicture acts on what
 * DetectPictureKind finds and returns the reader's result as it is, so DXT blocks stay compressed.
 * ReadPictureWithExtension looks the name up in a table, leaves it to that reader to reject
 * foreign data, and decompresses blocks before returning.
 */
#include "platform/picture_reader.h"

#include "platform/picture_bmp.h"
#include "platform/picture_dds.h"
#include "platform/picture_jpeg.h"
#include "platform/picture_tga.h"
#include "platform/dxt_decoder.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <string>

namespace qorvex {

PictureKind DetectPictureKind(std::span<const uint8_t> bytes) {
  if (LooksLikeDds(bytes)) return PictureKind::Dds;
  if (LooksLikeBmp(bytes)) return PictureKind::Bmp;
  if (LooksLikeJpeg(bytes)) return PictureKind::Jpeg;
  // TGA has no leading signature, so its looser test runs only on data that the three signature
  // tests have turned down.
  if (LooksLikeTga(bytes)) return PictureKind::Tga;
  return PictureKind::Unknown;
}

Picture ReadPicture(std::span<const uint8_t> bytes, PictureKind* kind) {
  const PictureKind detected = DetectPictureKind(bytes);
  // Stored before decoding, so the caller learns the kind even when the reader then throws.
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

namespace {

struct ExtensionReader {
  std::string_view extension;  // lower case
  Picture (*read)(std::span<const uint8_t>);
};

constexpr ExtensionReader kExtensionReaders[] = {
    {".jpg", ReadJpeg}, {".jpeg", ReadJpeg}, {".jpe", ReadJpeg}, {".jfif", ReadJpeg},
    {".bmp", ReadBmp},  {".tga", ReadTga},   {".dds", ReadDds},
};

bool WellFormedExtension(std::string_view extension) {
  // The dot plus 1 to 8 characters gives sizes 2 to 9; testing the size first makes extension[0]
  // valid on empty input.
  if (extension.size() < 2 || extension.size() > 9 || extension[0] != '.') return false;
  return std::all_of(extension.begin() + 1, extension.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

Picture ReadPictureWithExtension(std::span<const uint8_t> bytes, std::string_view extension) {
  if (!WellFormedExtension(extension)) throw EPictureError("not a picture file extension");
  const std::string lower = LowerCaseAscii(extension);
  for (const ExtensionReader& reader : kExtensionReaders) {
    if (reader.extension != lower) continue;
    Picture picture = reader.read(bytes);
    return IsBlockCompressed(picture.format) ? DecompressDxt(picture) : picture;
  }
  throw EPictureError("no reader for " + lower + " pictures");
}

}  // namespace qorvex
