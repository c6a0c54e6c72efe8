#pragma once
// The strip's preview of a picture: fitted into 320 x 200 keeping the aspect ratio, with a
// mirrored copy below it that fades in from black at the seam (row r of the copy, counted from
// the seam, has every channel multiplied by 1 - 0.25^(r / 80); rows from 80 on are black). It is
// kept as a JPEG of quality 100, fitted width x twice the fitted height.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace qorvex {

inline constexpr int kPreviewMaxWidth = 320;
inline constexpr int kPreviewMaxHeight = 200;
inline constexpr int kPreviewJpegQuality = 100;

// The picture's size fitted into MaxWidth x MaxHeight (only ever shrunk), rounding ties to even.
QSize FitSize(int Width, int Height, int MaxWidth, int MaxHeight);
// The preview image of a picture, before encoding.
QImage PreviewImage(const QImage& picture);
// The encoded preview of encoded picture data and its size; empty when the data is no picture.
QByteArray MakePreview(const QByteArray& picture, QSize& size);

}  // namespace qorvex
