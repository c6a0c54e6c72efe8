// The menu skin package's pictures besides the skins: the cursor, the animated background's
// clouds, the two background patterns, the logos and credits emblems and the map-preview
// placeholders. Random values come from one generator of fixed seed, so every build paints the
// same pixels.
#include "menu_skin_pictures.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/random_generator.h"
#include "raster.h"

namespace qorvex::menu_skin {
namespace {

constexpr uint32_t kCloudSeed = 19730412;
constexpr float kPi = std::numbers::pi_v<float>;
// The face of the lettering: "Arial" stands for Liberation Sans (platform/font_face_match.h).
constexpr char kLetteringFont[] = "Arial";

// The cursor: a white arrow with its tip at the top-left corner, on black (drawn with
// source-colour blending, black is see-through).
Picture Cursor() {
  Picture Made = NewPicture(32, 32, PixelFormat::Rgb8, {0, 0, 0, 1});
  static constexpr float kOutline[][2] = {{0, 0},     {0, 23},       {6, 18},      {10.5f, 27},
                                         {14, 25.5f}, {9.5f, 16.5f}, {17, 16.5f}};
  FillShape(Made, 0, 0, 32, 32, {1, 1, 1, 1}, [](float X, float Y) {
    // Even-odd rule over the outline's edges.
    bool Inside = false;
    const size_t Count = std::size(kOutline);
    for (size_t I = 0, J = Count - 1; I < Count; J = I++) {
      const float XI = kOutline[I][0], YI = kOutline[I][1], XJ = kOutline[J][0], YJ = kOutline[J][1];
      if ((YI > Y) != (YJ > Y) && X < (XJ - XI) * (Y - YI) / (YJ - YI) + XI) Inside = !Inside;
    }
    return Inside;
  });
  return Made;
}

// Value noise that repeats every Cells lattice cells across Side pixels: random lattice values,
// smoothly interpolated, the indices wrapping.
class PeriodicNoise {
 public:
  PeriodicNoise(int Cells, TRandomGenerator& Random) : cells_(Cells), values_(static_cast<size_t>(Cells * Cells)) {
    for (float& Value : values_) Value = static_cast<float>(Random.NextFraction());
  }
  // U and V in 0..1 across the picture.
  float At(float U, float V) const {
    const float X = U * cells_, Y = V * cells_;
    const int X0 = static_cast<int>(std::floor(X)), Y0 = static_cast<int>(std::floor(Y));
    const float FX = Smooth(X - X0), FY = Smooth(Y - Y0);
    const float Top = Mix(Lattice(X0, Y0), Lattice(X0 + 1, Y0), FX);
    const float Bottom = Mix(Lattice(X0, Y0 + 1), Lattice(X0 + 1, Y0 + 1), FX);
    return Mix(Top, Bottom, FY);
  }

 private:
  static float Smooth(float T) { return T * T * (3 - 2 * T); }
  static float Mix(float A, float B, float T) { return A + (B - A) * T; }
  float Lattice(int X, int Y) const {
    const int WX = ((X % cells_) + cells_) % cells_, WY = ((Y % cells_) + cells_) % cells_;
    return values_[static_cast<size_t>(WY * cells_ + WX)];
  }

  int cells_;
  std::vector<float> values_;
};

// Soft clouds that tile seamlessly: four octaves of periodic noise.
Picture Clouds() {
  constexpr int kSide = 256;
  TRandomGenerator Random(kCloudSeed);
  const PeriodicNoise Octaves[] = {{4, Random}, {8, Random}, {16, Random}, {32, Random}};
  Picture Made = NewPicture(kSide, kSide, PixelFormat::Rgb8, {0, 0, 0, 1});
  for (int Y = 0; Y < kSide; ++Y) {
    for (int X = 0; X < kSide; ++X) {
      const float U = static_cast<float>(X) / kSide, V = static_cast<float>(Y) / kSide;
      float Sum = 0, Weight = 1, Total = 0;
      for (const PeriodicNoise& Octave : Octaves) {
        Sum += Octave.At(U, V) * Weight;
        Total += Weight;
        Weight *= 0.5f;
      }
      const float Cloud = std::pow(Sum / Total, 1.6f);
      SetPixel(Made, X, Y, {0.35f + 0.55f * Cloud, 0.4f + 0.55f * Cloud, 0.5f + 0.5f * Cloud, 1});
    }
  }
  return Made;
}

// Dim, low-contrast patterns: added over the whole view at full strength.
Picture Background(int Kind) {
  constexpr int kSide = 512;
  Picture Made = NewPicture(kSide, kSide, PixelFormat::Rgb8, {0, 0, 0, 1});
  for (int Y = 0; Y < kSide; ++Y) {
    for (int X = 0; X < kSide; ++X) {
      const float U = static_cast<float>(X) / kSide, V = static_cast<float>(Y) / kSide;
      float Level;
      if (Kind == 0) {
        // Soft diagonal bands.
        Level = 0.5f + 0.5f * std::sin((U + V) * 6 * kPi) * std::cos((U - V) * 2 * kPi);
      } else {
        // Rings around the centre.
        const float R = std::hypot(U - 0.5f, V - 0.5f);
        Level = 0.5f + 0.5f * std::cos(R * 28 * kPi) * (1 - std::min(1.0f, R * 1.4f));
      }
      SetPixel(Made, X, Y, {0.03f + 0.05f * Level, 0.04f + 0.06f * Level, 0.06f + 0.08f * Level, 1});
    }
  }
  return Made;
}

bool InRoundedRect(float X, float Y, float Left, float Top, float Right, float Bottom, float Radius) {
  const float CX = std::clamp(X, Left + Radius, Right - Radius), CY = std::clamp(Y, Top + Radius, Bottom - Radius);
  return std::hypot(X - CX, Y - CY) <= Radius;
}

// The lettering "Qorvex" on a plain rounded emblem.
Picture Logo() {
  Picture Made = NewPicture(128, 64, PixelFormat::Rgba8, {0, 0, 0, 0});
  FillShape(Made, 0, 0, 128, 64, {0.12f, 0.2f, 0.38f, 1},
            [](float X, float Y) { return InRoundedRect(X, Y, 2, 6, 126, 58, 12); });
  FillShape(Made, 0, 0, 128, 64, {0.35f, 0.55f, 0.9f, 1}, [](float X, float Y) {
    return InRoundedRect(X, Y, 2, 6, 126, 58, 12) && !InRoundedRect(X, Y, 5, 9, 123, 55, 9);
  });
  DrawText(Made, "Qorvex", kLetteringFont, true, 2, 64, 32, {1, 1, 1, 1});
  return Made;
}

// A round emblem with a ring.
Picture Emblem(Colour Fill, Colour Ring) {
  Picture Made = NewPicture(128, 128, PixelFormat::Rgba8, {0, 0, 0, 0});
  FillShape(Made, 0, 0, 128, 128, Fill, [](float X, float Y) { return std::hypot(X - 64, Y - 64) <= 60; });
  FillShape(Made, 0, 0, 128, 128, Ring, [](float X, float Y) {
    const float R = std::hypot(X - 64, Y - 64);
    return R <= 60 && R >= 55;
  });
  return Made;
}

Picture CreditsOpenGl() {
  Picture Made = Emblem({0.1f, 0.18f, 0.3f, 1}, {0.5f, 0.75f, 1, 1});
  DrawText(Made, "OpenGL", kLetteringFont, true, 2, 64, 64, {1, 1, 1, 1});
  return Made;
}

// Three sine waves of whole periods across Width, so a banner tiles horizontally.
bool OnWave(float X, float Y, float Width, float MidY, float Amplitude, float Thickness) {
  for (int Wave = 0; Wave < 3; ++Wave) {
    const float Periods = static_cast<float>(2 + 2 * Wave);
    const float Phase = Wave * 0.7f;
    const float WaveY = MidY + Amplitude / (1 + Wave * 0.6f) * std::sin(X / Width * Periods * 2 * kPi + Phase);
    if (std::abs(Y - WaveY) <= Thickness / 2) return true;
  }
  return false;
}

Picture CreditsSound() {
  Picture Made = Emblem({0.22f, 0.1f, 0.05f, 1}, {1, 0.6f, 0.2f, 1});
  FillShape(Made, 0, 0, 128, 128, {1, 0.85f, 0.4f, 1}, [](float X, float Y) {
    return std::hypot(X - 64, Y - 64) <= 52 && OnWave(X, Y, 128, 64, 26, 3);
  });
  return Made;
}

Picture SoundBanner() {
  constexpr int kWidth = 1024, kHeight = 128;
  Picture Made = NewPicture(kWidth, kHeight, PixelFormat::Rgba8, {0, 0, 0, 0});
  FillShape(Made, 0, 0, kWidth, kHeight, {1, 0.7f, 0.3f, 0.9f},
            [](float X, float Y) { return OnWave(X, Y, kWidth, kHeight / 2.0f, 44, 4); });
  return Made;
}

// A map-preview placeholder: a dim framed panel with a lettered notice.
Picture Placeholder(const char* Text) {
  Picture Made = NewPicture(256, 256, PixelFormat::Rgb8, {0.1f, 0.1f, 0.12f, 1});
  FillShape(Made, 0, 0, 256, 256, {0.35f, 0.35f, 0.42f, 1}, [](float X, float Y) {
    return X < 6 || Y < 6 || X > 250 || Y > 250 || NearSegment(X, Y, 40, 40, 216, 216, 3) ||
           NearSegment(X, Y, 216, 40, 40, 216, 3);
  });
  FillShape(Made, 0, 100, 256, 156, {0.1f, 0.1f, 0.12f, 1}, [](float, float) { return true; });
  DrawText(Made, Text, kLetteringFont, true, 2, 128, 128, {0.9f, 0.9f, 0.9f, 1});
  return Made;
}

}  // namespace

std::vector<NamedPicture> MenuSkinPictures() {
  std::vector<NamedPicture> Pictures;
  for (int Theme = 0; Theme < 4; ++Theme) Pictures.push_back({"skin" + std::to_string(Theme + 1), SkinPicture(Theme)});
  Pictures.push_back({"cursor", Cursor()});
  Pictures.push_back({"animBack", Clouds()});
  Pictures.push_back({"background1", Background(0)});
  Pictures.push_back({"background2", Background(1)});
  Pictures.push_back({"Qorvex-Logo", Logo()});
  Pictures.push_back({"credits_opengl", CreditsOpenGl()});
  Pictures.push_back({"credits_fmod", CreditsSound()});
  Pictures.push_back({"FMod-Logo", SoundBanner()});
  Pictures.push_back({"no_levelpreview", Placeholder("No preview")});
  Pictures.push_back({"no_levelnotfound", Placeholder("Map not found")});
  return Pictures;
}

}  // namespace qorvex::menu_skin
