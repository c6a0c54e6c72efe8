#pragma once
// The strip's preview of a picture: fitted into 320 x 200 in the shape the viewer hangs it in,
// with a mirrored copy below it that fades in from black at the seam (row r of the copy, counted from
// the seam, has every channel multiplied by 1 - 0.25^(r / 80); rows from 80 on are black). It is
// kept as a JPEG of quality 100, fitted width x twice the fitted height.
//
// A gallery stores each picture with power-of-two sides (an 800 x 200 picture as 512 x 256) and
// the size of the file it came from; the viewer hangs it in the proportions of that size, so the
// preview stretches the stored picture back to them. A picture without a size hangs square.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace qorvex {

inline constexpr int kPreviewMaxWidth = 320;
inline constexpr int kPreviewMaxHeight = 200;
inline constexpr int kPreviewJpegQuality = 100;

// The picture's size fitted into MaxWidth x MaxHeight (only ever shrunk), rounding ties to even.
QSize FitSize(int Width, int Height, int MaxWidth, int MaxHeight);
// The size a picture is previewed from: Shape (the size of its source file) when it has one, else
// a square of the stored picture's larger side.
QSize PreviewShape(const QSize& Shape, const QSize& Stored);
// The preview image of a stored picture shown as Shape (PreviewShape), before encoding.
QImage PreviewImage(const QImage& picture, const QSize& Shape);
// The encoded preview of encoded picture data shown as Shape, and its size; empty when the data
// is no picture.
QByteArray MakePreview(const QByteArray& picture, const QSize& Shape, QSize& size);

}  // namespace qorvex
