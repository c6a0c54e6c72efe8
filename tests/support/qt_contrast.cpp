/*
 * Measures how readable text is in a grabbed image, and can blacken the application palette for a
 * test. Pixels are counted by colour; the commonest colour becomes the background, and every
 * counted colour is then scored against it by luminance ratio. The palette guard keeps the old
 * palette from construction to destruction, so guards have to end in reverse order of their
 * making.
 */
#include "support/qt_contrast.h"

#include <QApplication>
#include <cmath>
#include <map>

namespace qorvex::test {
namespace {

double Luminance(const QColor& Colour) {
  const auto Linear = [](int Channel) {
    const double C = Channel / 255.0;
    return C <= 0.03928 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(Colour.red()) + 0.7152 * Linear(Colour.green()) +
         0.0722 * Linear(Colour.blue());
}

double ContrastRatio(const QColor& A, const QColor& B) {
  const double LA = Luminance(A), LB = Luminance(B);
  return (std::max(LA, LB) + 0.05) / (std::min(LA, LB) + 0.05);
}

}  // namespace

TTextContrast TextContrastIn(const QImage& Image, const QRect& Area) {
  const QImage Pixels = Image.convertToFormat(QImage::Format_RGB32);
  const QRect Inside = Area.intersected(Pixels.rect());
  std::map<QRgb, int> Counts;
  for (int Y = Inside.top(); Y <= Inside.bottom(); ++Y) {
    for (int X = Inside.left(); X <= Inside.right(); ++X) ++Counts[Pixels.pixel(X, Y)];
  }
  TTextContrast Result;
  int Most = 0;
  // The map runs in ascending colour value, so on equal counts the lower value stays the
  // background.
  for (const auto& [Colour, Count] : Counts) {
    if (Count > Most) {
      Most = Count;
      Result.Background = QColor(Colour);
    }
  }
  // A one-colour area scores 1, which never beats the starting ratio, so its text equals its
  // background.
  Result.Text = Result.Background;
  for (const auto& [Colour, Count] : Counts) {
    const double Ratio = ContrastRatio(QColor(Colour), Result.Background);
    if (Ratio > Result.Ratio) {
      Result.Ratio = Ratio;
      Result.Text = QColor(Colour);
    }
  }
  return Result;
}

TTextContrast TextContrastIn(const QImage& Image) { return TextContrastIn(Image, Image.rect()); }

ScopedBlackTheme::ScopedBlackTheme() : saved_(QApplication::palette()) {
  QPalette Black;
  for (int Role = 0; Role < QPalette::NColorRoles; ++Role) {
    // NoRole lies inside the range of role numbers, so the loop must step over it.
    if (Role != QPalette::NoRole) Black.setColor(static_cast<QPalette::ColorRole>(Role), Qt::black);
  }
  QApplication::setPalette(Black);
}

ScopedBlackTheme::~ScopedBlackTheme() { QApplication::setPalette(saved_); }

}  // namespace qorvex::test
