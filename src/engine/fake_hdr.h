#pragma once
// TQorvex_Render_FakeHDR: the glow imitation, the blur look (type 6) without GLSL. The level is
// drawn twice: once into a 32 x 32 viewport, which is copied into GlowTexture and blurred with a
// 5 x 5 kernel of additive quads, then at full size with the blurred glow added over it.
//
// While the small image draws, iViewPortWidth and iViewPortHeight read 32, so the level's
// projection follows; both are restored before the full-size image. OnRestoreView is called
// after the blur and after the glow is drawn.
//
// Ownership: the filter owns GlowTexture (deleted with the filter while a context is current).
#include <epoxy/gl.h>

#include <cstdint>

#include "engine/post_filter.h"

namespace qorvex {

class TQorvex_Render_FakeHDR : public TQorvex_Render_PostFilter {
 public:
  // Creates the glow texture (when a context is current).
  TQorvex_Render_FakeHDR();
  ~TQorvex_Render_FakeHDR() override;

  void Render() override;

  GLuint GlowTexture = 0;
  int32_t GlowWidth = 32;
  int32_t GlowHeight = 32;
  float GlowIntensity = 0.9f;
  int32_t ProjectionWidth = 640;
  int32_t ProjectionHeight = 480;

 private:
  // Copies the lower-left GlowWidth x GlowHeight of the frame (RGB) into GlowTexture.
  void CopyGlow() const;
};

}  // namespace qorvex
