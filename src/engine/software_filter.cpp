/*
 * Lets a callback draw the scene, then reads the picture back, changes it on the CPU and draws it
 * over the viewport. Type selects the effect, and 0 leaves the scene as drawn. Pixels is kept
 * between frames and resized only when the viewport's pixel count changes.
 */
#include "engine/software_filter.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/integer_rounding.h"
#include "core/engine_options.h"

namespace qorvex {

namespace {

// Clamps before narrowing, so 300 becomes 255 instead of wrapping to 44.
uint8_t RoundByte(double Value) { return static_cast<uint8_t>(std::clamp<int64_t>(RoundToInt64(Value), 0, 255)); }

// The weights add up to 1, so white stays at 255.
double Luminance(const TGLPostEffectPixel& P) { return 0.3 * P.R + 0.59 * P.G + 0.11 * P.B; }

void CopyColour(TGLPostEffectPixel& To, const TGLPostEffectPixel& From) {
  To.R = From.R;
  To.G = From.G;
  To.B = From.B;
}

}  // namespace

void TQorvex_Render_SoftwareFilter::Render() {
  if (!OnRender) return;
  OnRender();
  if (Type == 0) return;
  const int32_t width = std::max(iViewPortWidth, 0), height = std::max(iViewPortHeight, 0);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (count == 0) return;

  // Covers the switches changed below and the raster position moved by glWindowPos2i; no return
  // may come between this and glPopAttrib.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  if (Pixels.size() != count) Pixels.resize(count);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  FilterPixels();
  // Pixels drawn by glDrawPixels pass through blending, fog and the depth test like other
  // fragments, which would alter or reject them.
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_DEPTH_TEST);
  glWindowPos2i(0, 0);
  glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  glPopAttrib();
}

void TQorvex_Render_SoftwareFilter::FilterPixels() {
  if (Pixels.empty()) return;
  const size_t last = Pixels.size() - 1;
  switch (Type) {
    case 1:
      // The luminance is computed before any channel is assigned, so it sees the original colour.
      for (TGLPostEffectPixel& p : Pixels) p.R = p.G = p.B = RoundByte(Luminance(p));
      break;
    case 2:
      for (TGLPostEffectPixel& p : Pixels) {
        p.R = static_cast<uint8_t>(255 - p.R);
        p.G = static_cast<uint8_t>(255 - p.G);
        p.B = static_cast<uint8_t>(255 - p.B);
      }
      break;
    case 3:
      SeedFromClock();
      for (size_t i = 0; i <= last; ++i) {
        // Draws of 0 to 9 give offsets from -5 to +4 in the flat array, clamped at its ends.
        // Pixels before i have already been changed.
        const int64_t source = static_cast<int64_t>(i) - 5 + Random.NextBelow(10);
        CopyColour(Pixels[i], Pixels[static_cast<size_t>(std::clamp<int64_t>(source, 0, static_cast<int64_t>(last)))]);
      }
      break;
    case 4:
      SeedFromClock();
      for (TGLPostEffectPixel& p : Pixels) {
        // The factor runs from 0.25 to 0.99, so pixels only get darker.
        const double factor = 0.25 + Random.NextBelow(75) / 100.0;
        p.R = RoundByte(p.R * factor);
        p.G = RoundByte(p.G * factor);
        p.B = RoundByte(p.B * factor);
      }
      break;
    case 5:
      SeedFromClock();
      for (size_t i = 0; i <= last; ++i) {
        // The first ten pixels look only forward, which keeps the unsigned index from wrapping
        // below zero.
        const size_t source = i < 10 ? i + Random.NextBelow(10) : i - 10 + Random.NextBelow(20);
        const TGLPostEffectPixel& s = Pixels[std::min(source, last)];
        // Computed before the writes because s may be pixel i itself. A black source gives light
        // 60 and the colour 15, 38, 7.
        const double light = 0.3 * s.R + 60 + 0.59 * s.G + 0.11 * s.B;
        Pixels[i].R = RoundByte(light * 0.25);
        Pixels[i].G = RoundByte((light + 4) * 0.6);
        Pixels[i].B = RoundByte((light + 4) * 0.11);
      }
      break;
    default:
      break;
  }
}

}  // namespace qorvex
