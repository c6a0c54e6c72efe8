/*
 * Paints shapes and lettering into a Picture, taking colours as floats in 0..1 and storing them as
 * bytes. FillShape turns a caller's inside test into coverage and DrawText turns glyph bits into
 * square blocks; both hand their pixels to BlendPixel, which reads the old colour, mixes and
 * stores the result. The picture is the only state shared between calls, so later drawing lies
 * over earlier drawing.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/font_canvas.h"

namespace qorvex::menu_skin {
namespace {

// Samples along each side of a pixel: 4 gives 16 per pixel, so edge coverage moves in steps of
// 1/16.
constexpr int kSamples = 4;

uint8_t ToByte(float Value) { return static_cast<uint8_t>(std::lround(std::clamp(Value, 0.0f, 1.0f) * 255)); }

size_t ChannelCount(const Picture& Target) { return Target.format == PixelFormat::Rgba8 ? 4 : 3; }

}  // namespace

Picture NewPicture(int Width, int Height, PixelFormat Format, Colour Fill) {
  Picture Made;
  Made.width = Width;
  Made.height = Height;
  Made.format = Format;
  Made.pixels.resize(PictureByteSize(Format, Width, Height));
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) SetPixel(Made, X, Y, Fill);
  }
  return Made;
}

// Unlike SetPixel this does not check X and Y, so the caller must keep them inside the picture.
// Without an alpha channel the pixel reads as opaque.
Colour GetPixel(const Picture& Target, int X, int Y) {
  const size_t Channels = ChannelCount(Target);
  const uint8_t* Pixel = &Target.pixels[(static_cast<size_t>(Y) * Target.width + X) * Channels];
  return {Pixel[0] / 255.0f, Pixel[1] / 255.0f, Pixel[2] / 255.0f, Channels == 4 ? Pixel[3] / 255.0f : 1.0f};
}

void SetPixel(Picture& Target, int X, int Y, Colour Value) {
  if (X < 0 || Y < 0 || X >= Target.width || Y >= Target.height) return;
  const size_t Channels = ChannelCount(Target);
  uint8_t* Pixel = &Target.pixels[(static_cast<size_t>(Y) * Target.width + X) * Channels];
  Pixel[0] = ToByte(Value.r);
  Pixel[1] = ToByte(Value.g);
  Pixel[2] = ToByte(Value.b);
  if (Channels == 4) Pixel[3] = ToByte(Value.a);
}

// Source-over with unpremultiplied colour. White at coverage 0.5 over a fully transparent pixel
// gives Top 0.5 and Alpha 0.5, and the division by Alpha keeps the colour white instead of
// darkening the edge.
void BlendPixel(Picture& Target, int X, int Y, Colour Value, float Coverage) {
  if (X < 0 || Y < 0 || X >= Target.width || Y >= Target.height || Coverage <= 0) return;
  const Colour Under = GetPixel(Target, X, Y);
  const float Top = Value.a * Coverage;
  const float Alpha = Top + Under.a * (1 - Top);
  if (Alpha <= 0) return;
  const auto Mix = [&](float Above, float Below) { return (Above * Top + Below * Under.a * (1 - Top)) / Alpha; };
  SetPixel(Target, X, Y, {Mix(Value.r, Under.r), Mix(Value.g, Under.g), Mix(Value.b, Under.b), Alpha});
}

// Right and Bottom are exclusive. Inside receives picture coordinates, not offsets from Left and
// Top, at sample centres .125, .375, .625 and .875 within the pixel.
void FillShape(Picture& Target, int Left, int Top, int Right, int Bottom, Colour Value,
               const std::function<bool(float X, float Y)>& Inside) {
  for (int Y = Top; Y < Bottom; ++Y) {
    for (int X = Left; X < Right; ++X) {
      int Hits = 0;
      for (int SY = 0; SY < kSamples; ++SY) {
        for (int SX = 0; SX < kSamples; ++SX) {
          if (Inside(X + (SX + 0.5f) / kSamples, Y + (SY + 0.5f) / kSamples)) ++Hits;
        }
      }
      BlendPixel(Target, X, Y, Value, static_cast<float>(Hits) / (kSamples * kSamples));
    }
  }
}

bool NearSegment(float X, float Y, float X1, float Y1, float X2, float Y2, float Thickness) {
  const float DX = X2 - X1, DY = Y2 - Y1;
  const float Length2 = DX * DX + DY * DY;
  // Clamping the projection rounds the segment's ends; a segment of zero length becomes a dot.
  const float T = Length2 > 0 ? std::clamp(((X - X1) * DX + (Y - Y1) * DY) / Length2, 0.0f, 1.0f) : 0;
  const float PX = X1 + T * DX - X, PY = Y1 + T * DY - Y;
  return PX * PX + PY * PY <= Thickness * Thickness / 4;
}

void DrawText(Picture& Target, std::string_view Text, const std::string& FontName, bool Bold, int Scale,
              float CentreX, float CentreY, Colour Value) {
  TFontCanvas Canvas(nullptr);
  Canvas.Font.Name = FontName;
  Canvas.Font.Size = 8;
  Canvas.Font.Bold = Bold;
  if (!Canvas.HasFace()) throw std::runtime_error("no font face for " + FontName);
  const int Width = Canvas.TextWidth(Text) * Scale;
  // Descender is a positive depth: 9 and 2 at Scale 2 put the baseline 7 pixels below CentreY.
  const int Ascender = Canvas.Ascender(), Descender = Canvas.Descender();
  // The baseline sits so that ascender and descender are centred on CentreY.
  const int Baseline = static_cast<int>(std::lround(CentreY + (Ascender - Descender) * Scale / 2.0f));
  int Pen = static_cast<int>(std::lround(CentreX - Width / 2.0f));
  TGlyphBitmap Glyph;
  for (const char Character : Text) {
    Canvas.RenderGlyph(static_cast<uint8_t>(Character), Glyph);
    // One bit per pixel, leftmost in the high bit, rows padded to whole bytes: width 9 takes 2.
    const int Stride = (Glyph.Width + 7) / 8;
    for (int Row = 0; Row < Glyph.Rows; ++Row) {
      // Rows come bottom first; the glyph's top row lies Top pixels above the baseline.
      const int Y = Baseline + (Glyph.Rows - 1 - Row - Glyph.Top) * Scale;
      for (int Column = 0; Column < Glyph.Width; ++Column) {
        const uint8_t Bits = Glyph.Bits[static_cast<size_t>(Row * Stride + Column / 8)];
        if ((Bits & (0x80 >> (Column % 8))) == 0) continue;
        const int X = Pen + (Glyph.Left + Column) * Scale;
        for (int SY = 0; SY < Scale; ++SY) {
          for (int SX = 0; SX < Scale; ++SX) BlendPixel(Target, X + SX, Y + SY, Value, 1);
        }
      }
    }
    Pen += Glyph.Advance * Scale;
  }
}

}  // namespace qorvex::menu_skin
