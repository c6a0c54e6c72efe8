#pragma once
// TChartCanvas: the little of a Windows canvas that the statistics charts draw with, over a
// Cairo RGB24 image, so that a chart's pixel coordinates mean what they mean on Windows:
// - a line runs from the pen position and leaves out its end point; horizontal and vertical
//   lines cover exactly their pixels (no antialiasing); the dotted pen is one pixel on, one off,
//   from the line's start;
// - Rectangle(X1, Y1, X2, Y2) covers columns X1..X2-1 and rows Y1..Y2-1: a one-pixel outline in
//   the pen, the inside in the brush colour;
// - TextOut puts the top of the text cell at Y (transparent); the text height is the font's
//   ascent plus descent, rounded. Texts are Windows-1252.
// The font is the canvas default "MS Sans Serif" 8 pt, i.e. 11 pixels, set through FreeType on
// the face that MatchFontFace finds (Liberation Sans); text is drawn without antialiasing, in
// the pure font colour. Main thread only (fontconfig).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/picture.h"

namespace qorvex {

struct TChartColour {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TChartColour&) const = default;
};

// Left and Top inside, Right and Bottom just outside, as Windows rectangles.
struct TChartRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

enum class TChartPenStyle : uint8_t { Solid, Dot };

struct TChartPen {
  TChartColour Colour;
  TChartPenStyle Style = TChartPenStyle::Solid;
  int Width = 1;
  bool operator==(const TChartPen&) const = default;
};

class TChartCanvas {
 public:
  static constexpr char kFontName[] = "MS Sans Serif";
  static constexpr double kFontPixels = 11.0;  // 8 pt at 96 dots per inch

  // A black Width x Height image; raises EPictureError when no image of that size can be made.
  TChartCanvas(int Width, int Height);
  ~TChartCanvas();
  TChartCanvas(const TChartCanvas&) = delete;
  TChartCanvas& operator=(const TChartCanvas&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  TChartPen Pen;
  TChartColour BrushColour{255, 255, 255};
  TChartColour FontColour;
  bool FontBold = false;

  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void TextOut(int X, int Y, std::string_view Text);
  int TextWidth(std::string_view Text);
  int TextHeight();

  // The image as an Rgb8 picture.
  Picture ToPicture() const;

 private:
  struct TCairo;
  void SelectFont();

  int width_;
  int height_;
  int penX_ = 0;
  int penY_ = 0;
  std::unique_ptr<TCairo> cairo_;
};

}  // namespace qorvex
