#pragma once
// TQorvex_Render_SoftwareFilter: the CPU post filter. It draws the level, reads the render area
// back, changes the pixels by type (1 gray, 2 negative, 3 distort, 4 noise, 5 night vision; 0
// leaves the frame as drawn) and draws them again at window position (0, 0).
//
// The read and the draw go through glWindowPos, so neither the level's projection nor its
// clipping moves them; texturing, lighting, blending, fog and depth testing are off while the
// pixels are drawn back and are restored afterwards. A render area of 0 pixels reads and draws
// nothing. Pixels is reallocated only when the render area's pixel count changes.
#include <cstdint>
#include <vector>

#include "engine/post_filter.h"

namespace qorvex {

struct TGLPostEffectPixel {
  uint8_t R = 0, G = 0, B = 0, A = 0;
};
// Width x height RGBA pixels of the render area, the bottom row first (as GL reads them).
using TGLPostEffectBuffer = std::vector<TGLPostEffectPixel>;

class TQorvex_Render_SoftwareFilter : public TQorvex_Render_PostFilter {
 public:
  void Render() override;

  // Changes Pixels by Type (alpha stays); distort, noise and night vision first seed Random from
  // Clock.
  void FilterPixels();

  TGLPostEffectBuffer Pixels;
};

}  // namespace qorvex
