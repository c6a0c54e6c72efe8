/*
 * Decodes a picture file with Qt and repacks the pixels as RGB rows without gaps; ReadPictureFile
 * hands its decoded image to PictureFromImage.
 */
#include "builder/picture_import.h"

#include <QImageReader>
#include <QString>
#include <algorithm>

namespace qorvex {

std::optional<Picture> ReadPictureFile(const std::filesystem::path& file) {
  QImageReader::setAllocationLimit(kPictureImportLimitMiB);
  QImageReader reader(QString::fromStdString(file.string()));
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return PictureFromImage(image);
}

Picture PictureFromImage(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  Picture picture{rgb.width(), rgb.height(), PixelFormat::Rgb8,
                  std::vector<uint8_t>(PictureByteSize(PixelFormat::Rgb8, rgb.width(), rgb.height()))};
  const size_t rowBytes = static_cast<size_t>(rgb.width()) * 3;
  for (int y = 0; y < rgb.height(); ++y) {
    // Rows are copied one at a time because QImage pads each to a multiple of four bytes: at width
    // 5, 15 bytes are used out of 16.
    std::copy_n(rgb.constScanLine(y), rowBytes, picture.pixels.data() + static_cast<size_t>(y) * rowBytes);
  }
  return picture;
}

}  // namespace qorvex
