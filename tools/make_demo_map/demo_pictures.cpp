/*
 * Computes the demo map's pictures pixel by pixel from formulas and small tables, with no image
 * files read. Each public function hands a shading lambda to Paint, which sizes the buffer, calls
 * the lambda once per pixel and returns the finished picture. The surface colours come from
 * kFlatTextures in the header, so the floor plan shows the same wall, floor and frame colours as
 * the textures.
 */
#include "demo_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace qorvex::demo_map {

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// A Width x Height picture whose pixel (x, y) is Shade(x, y).
Picture Paint(int Width, int Height, PixelFormat Format, const std::function<Rgba(int X, int Y)>& Shade) {
  Picture Result;
  Result.width = Width;
  Result.height = Height;
  Result.format = Format;
  Result.pixels.resize(PictureByteSize(Format, Width, Height));
  const size_t Unit = FormatUnitBytes(Format);
  uint8_t* Pixel = Result.pixels.data();
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X, Pixel += Unit) {
      const Rgba Value = Shade(X, Y);
      const uint8_t Channels[4] = {Value.r, Value.g, Value.b, Value.a};
      // Only the first Unit bytes are copied, so Rgb8 drops the alpha; Unit must not exceed the
      // four channels held here.
      std::copy_n(Channels, Unit, Pixel);
    }
  }
  return Result;
}

Rgba Opaque(Rgb Colour) { return {Colour.r, Colour.g, Colour.b, 255}; }

Rgb FlatColour(const char* Name) {
  for (const FlatTexture& Texture : kFlatTextures) {
    // The std::string makes this compare text; two const char* would compare addresses.
    if (std::string(Texture.Name) == Name) return Texture.Colour;
  }
  throw std::logic_error(std::string("no flat texture ") + Name);
}

}  // namespace

Picture FlatPicture(Rgb Colour) {
  return Paint(kFlatTextureSide, kFlatTextureSide, PixelFormat::Rgb8, [Colour](int, int) { return Opaque(Colour); });
}

Picture EditorIcon(const std::string& Name) {
  struct Icon {
    const char* Name;
    Rgb Colour;
    // The sign inside the disc, in coordinates relative to the centre (-1..1).
    bool (*Sign)(double X, double Y);
  };
  // The names must match kEditorIcons in the header: a name without an entry here ends in the
  // logic_error below.
  static constexpr Icon kIcons[] = {
      {"positionmarker", {220, 40, 40}, [](double X, double Y) { return std::abs(X) < 0.15 || std::abs(Y) < 0.15; }},
      {"light", {250, 210, 40}, [](double X, double Y) { return X * X + Y * Y < 0.2; }},
      {"lensflare", {250, 140, 30}, [](double X, double Y) { return std::abs(X - Y) < 0.15 || std::abs(X + Y) < 0.15; }},
      {"soundermitter", {40, 170, 70}, [](double X, double Y) { return std::abs(std::hypot(X + 0.5, Y) - 0.6) < 0.1 && X > -0.3; }},
      {"smokeengine", {140, 140, 150}, [](double X, double Y) { return std::abs(Y - 0.25 * std::sin(X * 6)) < 0.15; }},
  };
  const auto Found = std::find_if(std::begin(kIcons), std::end(kIcons), [&Name](const Icon& I) { return Name == I.Name; });
  if (Found == std::end(kIcons)) throw std::logic_error("no editor icon " + Name);
  constexpr int kSide = 32;
  return Paint(kSide, kSide, PixelFormat::Rgba8, [Found](int PX, int PY) -> Rgba {
    // Sampling at pixel centres keeps the icon symmetric: pixel 0 gives -0.96875 and pixel 31
    // gives 0.96875.
    const double X = (PX + 0.5) / (kSide / 2.0) - 1, Y = (PY + 0.5) / (kSide / 2.0) - 1;
    // Tested before the sign, so that the arms of a cross end at the disc's edge.
    if (X * X + Y * Y > 0.95) return {0, 0, 0, 0};
    // Scaling the coordinates up by 1.4 shrinks the sign: a half-width of 0.15 covers about 0.107
    // of the half side.
    if (Found->Sign(X * 1.4, Y * 1.4)) return {255, 255, 255, 255};
    return Opaque(Found->Colour);
  });
}

Picture FloorLight() {
  constexpr int kSide = 64;
  return Paint(kSide, kSide, PixelFormat::Rgb8, [](int X, int Y) {
    const double Distance = std::hypot(X + 0.5 - kSide / 2.0, Y + 0.5 - kSide / 2.0) / (kSide / 2.0);
    // The four middle pixels get 252. The cap holds everything from distance 1 outwards at 105;
    // without it the corners, at about 1.39, would fall to 46.
    const auto Level = static_cast<uint8_t>(std::lround(255 - 150 * std::min(1.0, Distance)));
    return Rgba{Level, Level, Level, 255};
  });
}

Picture FloorPlan() {
  // One pixel per 0.1 units: x -10..10 to the right, z -5..5 downwards, and a margin of 8.
  constexpr int kScale = 10, kMargin = 8;
  constexpr int kWidth = 20 * kScale + 2 * kMargin, kHeight = 10 * kScale + 2 * kMargin;
  const auto InBox = [](double X, double Z, double X0, double X1, double Z0, double Z1) {
    return X >= X0 && X <= X1 && Z >= Z0 && Z <= Z1;
  };
  return Paint(kWidth, kHeight, PixelFormat::Rgb8, [&InBox](int PX, int PY) {
    // Pixel column 8 is x = -10 and column 108 is x = 0.
    const double X = (PX - kMargin) / double(kScale) - 10, Z = (PY - kMargin) / double(kScale) - 5;
    const bool Outside = X < -10 || X > 10 || Z < -5 || Z > 5;
    const bool OuterWall = !Outside && (X < -9.8 || X > 9.8 || Z < -4.8 || Z > 4.8);
    const bool Divider = std::abs(X) <= 0.1 && std::abs(Z) > 1;
    // These boxes repeat by hand the places of kRooms in demo_level.cpp, 1.6 or 1.2 long, and must
    // be changed with them. They stay clear of the outer wall band, which would otherwise paint
    // over them.
    const bool Place = InBox(X, Z, -0.5, -0.2, -3.8, -2.2) || InBox(X, Z, -0.5, -0.2, 2.2, 3.8) ||
                       InBox(X, Z, -5.8, -4.2, -4.7, -4.4) || InBox(X, Z, -5.6, -4.4, 4.4, 4.7) ||
                       InBox(X, Z, 9.4, 9.7, -3.8, -2.2) || InBox(X, Z, 9.4, 9.7, 2.2, 3.8) ||
                       InBox(X, Z, 4.4, 5.6, -4.7, -4.4) || InBox(X, Z, 7.2, 8.8, 4.4, 4.7);
    const bool Mirror = InBox(X, Z, 9.5, 9.7, -1, 1);
    // Must come first: the divider test has no outer limit in z and would run on into the margin.
    if (Outside) return Opaque({30, 30, 35});
    if (OuterWall || Divider) return Opaque(X < 0 ? FlatColour("WallA") : FlatColour("WallB"));
    if (Place) return Opaque(FlatColour("Frame"));
    if (Mirror) return Opaque({230, 230, 240});
    return Opaque(FlatColour("Floor"));
  });
}

}  // namespace qorvex::demo_map
