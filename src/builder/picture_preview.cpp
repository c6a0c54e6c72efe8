/*
 * Builds a picture's preview with its fading reflection. MakePreview decodes the data,
 * PreviewImage draws it at the size that PreviewShape and FitSize settle, and the result is
 * encoded as JPEG.
 */
#include "builder/picture_preview.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/integer_rounding.h"

namespace qorvex {

namespace {

constexpr int kFadeRows = 80;

}  // namespace

// Width is limited first, then height if it is still too large. 800 x 600 into 320 x 200 gives 320
// x 240, then 200 rows and 200 / 0.75, rounded to 267 columns.
QSize FitSize(int Width, int Height, int MaxWidth, int MaxHeight) {
  int width = Width;
  int height = Height;
  if (Width > MaxWidth) {
    width = MaxWidth;
    height = static_cast<int>(RoundToInt64(static_cast<double>(MaxWidth) * Height / Width));
    if (height > MaxHeight) {
      height = MaxHeight;
      width = static_cast<int>(RoundToInt64(MaxHeight / (static_cast<double>(Height) / Width)));
    }
  } else if (Height > MaxHeight) {
    height = MaxHeight;
    width = static_cast<int>(RoundToInt64(static_cast<double>(MaxHeight) * Width / Height));
    if (width > MaxWidth) {
      width = MaxWidth;
      height = static_cast<int>(RoundToInt64(MaxWidth / (static_cast<double>(Width) / Height)));
    }
  }
  return QSize(width, height);
}

QSize PreviewShape(const QSize& Shape, const QSize& Stored) {
  if (Shape.width() > 0 && Shape.height() > 0) return Shape;
  const int side = std::max(Stored.width(), Stored.height());
  return QSize(side, side);
}

QImage PreviewImage(const QImage& picture, const QSize& Shape) {
  const QSize shown = PreviewShape(Shape, picture.size());
  const QSize fitted = FitSize(shown.width(), shown.height(), kPreviewMaxWidth, kPreviewMaxHeight);
  // A very flat picture can round to no rows: 10000 x 10 fits as 320 x 0, which would make an
  // empty image.
  const int width = std::max(1, fitted.width());
  const int height = std::max(1, fitted.height());
  QImage preview(width, 2 * height, QImage::Format_RGB888);
  preview.fill(Qt::black);
  {
    // The inner block ends the painter before the rows are read and written directly below.
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), picture);
  }
  const int rowBytes = width * 3;
  for (int r = 0; r < height; ++r) {
    const uchar* source = preview.constScanLine(height - 1 - r);
    uchar* target = preview.scanLine(height + r);
    if (r >= kFadeRows) continue;  // already black
    const double factor = 1.0 - std::pow(0.25, static_cast<double>(r) / kFadeRows);
    // The factor is 0 at the seam and 0.5 at r = 40, where a channel of 200 becomes 100.
    for (int i = 0; i < rowBytes; ++i) target[i] = static_cast<uchar>(source[i] * factor);
  }
  return preview;
}

QByteArray MakePreview(const QByteArray& picture, const QSize& Shape, QSize& size) {
  const QImage image = QImage::fromData(picture);
  if (image.isNull()) return QByteArray();
  const QImage preview = PreviewImage(image, Shape);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!preview.save(&buffer, "JPG", kPreviewJpegQuality)) return QByteArray();
  // Set only on success; on the empty returns the caller's size is unchanged.
  size = preview.size();
  return jpeg;
}

}  // namespace qorvex
