#pragma once
// TQorSound_Specturm (the name as the system spells it): the spectrum of what the sound engine
// plays as a small bar graph. Update draws 128 bands as 32 coloured bars into a GL texture at
// most every RefreshInterval seconds; Render draws that texture as a half-transparent 2D quad.
// The menu manager owns one (256 x 128, switched off, hidden); the frame loop updates it with
// the render window's total time.
//
// Bands: band i (0..127) is the largest of the magnitudes 4i..4i+3, times Gain, plus i / 127 x
// HighBoost times that, at most 1. Bars: one per group of four bands, 3/127 of the width wide
// and ending at i / 127 of the width for the group's last band i (so the groups tile the
// texture with a gap of 1/127), as tall as the group's largest band; coloured from
// (0, 1 - A, A) at the bottom to (v, 1 - A - v, A - v) at the top, A = i / 127, limited to 0..1.
//
// The magnitudes come from Source (default: the process's sound engine). Without sound, or
// while not Active, nothing is drawn and no texture made. GL through libepoxy, legacy profile;
// Update restores the viewport and the matrices it sets.
#include <array>
#include <cstdint>
#include <functional>

#include "core/vector_math.h"
#include "platform/mix_spectrum.h"

namespace qorvex {

class TQorSound_Specturm {
 public:
  static constexpr int kBands = 128;
  using TSource = std::function<void(TMixSpectrum::TBins& Bins)>;

  TQorSound_Specturm(int32_t textureWidth, int32_t textureHeight);
  ~TQorSound_Specturm();
  TQorSound_Specturm(const TQorSound_Specturm&) = delete;
  TQorSound_Specturm& operator=(const TQorSound_Specturm&) = delete;

  // With sound: Active := Value and the sound engine's FFT unit on or off.
  void SetActive(bool Value);
  void Update(double Time);
  void Render();

  bool Visible = true;
  bool Active = true;
  bool OwnProjection = true;
  uint32_t Texture = 0;
  int32_t TextureWidth;
  int32_t TextureHeight;
  float Gain = 4.0f;
  float HighBoost = 4.5f;
  TVec4f Color{1, 1, 1, 0.5f};
  float QuadX = 0;
  float QuadY = 0;
  float QuadWidth = 128;
  float QuadHeight = 64;
  float AreaWidth = 640;
  float AreaHeight = 480;
  bool UseScreenSize = true;
  double RefreshInterval = 0.02;
  double LastUpdate = 0;
  std::array<float, kBands> Bands{};
  TSource Source;

 private:
  void ComputeBands();
  void DrawBars() const;
};

}  // namespace qorvex
