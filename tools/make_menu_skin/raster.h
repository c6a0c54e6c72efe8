#pragma once
// Painting helpers of the menu skin generator: pictures of 8-bit RGB or RGBA pixels, shapes given
// as coverage functions sampled 4 x 4 times per pixel (soft edges), and lettering rendered with
// the window fonts' canvas (1-bit glyphs, scaled up), which needs no OpenGL context.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/picture.h"

namespace qorvex::menu_skin {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

// A Width x Height picture of one colour (Rgb8 or Rgba8).
Picture NewPicture(int Width, int Height, PixelFormat Format, Colour Fill);
Colour GetPixel(const Picture& Target, int X, int Y);
void SetPixel(Picture& Target, int X, int Y, Colour Value);
// Paints Value over (X, Y) with the given coverage (0..1), blending colour and alpha as a
// painter does ("over").
void BlendPixel(Picture& Target, int X, int Y, Colour Value, float Coverage);
// Paints Value wherever Inside(x, y) holds, x and y in pixel units, over the box [Left, Right) x
// [Top, Bottom) of the picture; edge pixels get their sampled coverage.
void FillShape(Picture& Target, int Left, int Top, int Right, int Bottom, Colour Value,
               const std::function<bool(float X, float Y)>& Inside);
// True when (X, Y) lies within Thickness / 2 of the segment (X1, Y1) - (X2, Y2).
bool NearSegment(float X, float Y, float X1, float Y1, float X2, float Y2, float Thickness);

// Lettering in a window font (face name, points, bold) scaled by Scale, centred on (CentreX,
// CentreY). Throws std::runtime_error when no face can be loaded for the font.
void DrawText(Picture& Target, std::string_view Text, const std::string& FontName, bool Bold, int Scale,
              float CentreX, float CentreY, Colour Value);

}  // namespace qorvex::menu_skin
