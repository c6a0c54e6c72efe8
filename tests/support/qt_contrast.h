#pragma once
// How well a control's text stands out in a grab: the background is the most common colour of
// the area, the text the pixel that contrasts most with it; the measure is the WCAG contrast
// ratio of their relative luminances, (lighter + 0.05) / (darker + 0.05): 1 when no text can be
// seen, 21 for black on white. Anti-aliased glyphs reach their full colour in their stems.
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

namespace qorvex::test {

struct TTextContrast {
  QColor Background;
  QColor Text;
  double Ratio = 1;
};

TTextContrast TextContrastIn(const QImage& Image, const QRect& Area);
// Of the whole image.
TTextContrast TextContrastIn(const QImage& Image);

// While it lives, the application palette leaves every role black: a desktop theme (or its
// absence) that gives the controls no readable colours of their own.
class ScopedBlackTheme {
 public:
  ScopedBlackTheme();
  ~ScopedBlackTheme();
  ScopedBlackTheme(const ScopedBlackTheme&) = delete;
  ScopedBlackTheme& operator=(const ScopedBlackTheme&) = delete;

 private:
  QPalette saved_;
};

}  // namespace qorvex::test
