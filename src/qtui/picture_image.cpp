/*
 * Wraps a picture's pixels in a QImage of the matching format, decoding block-compressed ones
 * first.
 */
#include "qtui/picture_image.h"

#include "platform/dxt_decoder.h"

namespace qorvex {

QImage ImageOfPicture(const Picture& picture) {
  if (picture.empty()) return {};
  if (IsBlockCompressed(picture.format)) return ImageOfPicture(DecompressDxt(picture));
  // A format other than the two tested below is read as four bytes a pixel.
  QImage::Format format = QImage::Format_RGBA8888;
  if (picture.format == PixelFormat::Rgb8) format = QImage::Format_RGB888;
  if (picture.format == PixelFormat::Luminance8) format = QImage::Format_Grayscale8;
  // Given explicitly because QImage otherwise expects rows aligned to 4 bytes.
  const auto rowBytes = static_cast<qsizetype>(picture.width * FormatUnitBytes(picture.format));
  // The QImage only borrows the pixels: copy() gives it its own.
  return QImage(picture.pixels.data(), picture.width, picture.height, rowBytes, format).copy();
}

}  // namespace qorvex
