#pragma once
// TQorvex_Render_PostFilter: the common part of the three post filters, which draw the level
// through OnRender and change the look of the frame (gray, negative, distort, noise, night
// vision, blur). The render layer keeps the type, creates the filter (post_filter_choice.h),
// looks its shader up and calls Render each frame while the type is not 0.
//
// Post-filter types: 0 none, 1 gray, 2 negative, 3 distort, 4 noise, 5 night vision, 6 blur.
// Filters see 0 to 6 only.
//
// The render area is the process-wide iViewPortWidth x iViewPortHeight. The filters draw their
// random numbers from a generator of their own, seeded each frame from Clock (the low 32 bits of
// the high-resolution clock; tests fix it), so the process-wide RandomGenerator is not disturbed.
//
// Ownership: Shader and TexturePool are borrowed (the shader list's, the engine's post-effect
// pool; either may be nil). Main thread only; Render needs the context current.
#include <epoxy/gl.h>

#include <cstdint>
#include <functional>

#include "core/random_generator.h"
#include "core/vector_math.h"

namespace qorvex {

// The blur type: the glow imitation's, and the GLSL filter's with two passes over a kept frame.
inline constexpr uint8_t kPostFilterBlur = 6;

class TEngine_Shader;
class TLevel_TexturePoolEntry;

// Draws the level at the current view.
using TPostFilterRenderEvent = std::function<void()>;
// Gives back the render window's viewport and projection: for the viewport values
// (iViewPortWidth x iViewPortHeight) when UseViewPort is set, else for the window's own size.
using TPostFilterRestoreViewEvent = std::function<void(bool UseViewPort)>;
// The value each frame's random sequence starts from.
using TPostFilterClock = uint32_t (*)();

// The low 32 bits of the high-resolution clock.
uint32_t PostFilterClockNow();

class TQorvex_Render_PostFilter {
 public:
  TQorvex_Render_PostFilter();
  virtual ~TQorvex_Render_PostFilter() = default;
  TQorvex_Render_PostFilter(const TQorvex_Render_PostFilter&) = delete;
  TQorvex_Render_PostFilter& operator=(const TQorvex_Render_PostFilter&) = delete;

  // Draws one frame: the level through OnRender, then the effect. Without OnRender nothing.
  virtual void Render() = 0;

  TPostFilterRenderEvent OnRender;
  TPostFilterRestoreViewEvent OnRestoreView;
  TVec4f ClearColor{0, 0, 0, 0};
  TEngine_Shader* Shader = nullptr;
  uint8_t Type = 0;
  TLevel_TexturePoolEntry* TexturePool = nullptr;
  TPostFilterClock Clock = PostFilterClockNow;
  TRandomGenerator Random;

 protected:
  // Seeds Random from Clock.
  void SeedFromClock() { Random.SetSeed(Clock()); }
  // OnRestoreView for the window's own size, when set.
  void RestoreView() const;
  // glClearColor with ClearColor.
  void ApplyClearColor() const;
  // A new 2D texture with linear filtering, clamped to the edge both ways; 0 without a context.
  static GLuint GenerateCopyTexture();
  // Deletes such a texture (only with a context current) and sets Texture to 0.
  static void DeleteCopyTexture(GLuint& Texture);
  // Projection: orthographic Width x Height with the origin at the top left (depth range 1 to
  // -1); model-view: identity. The model-view matrix stays current.
  static void LoadTopLeftOrtho(double Width, double Height);
  // The quad (0, 0) to (Width, Height): unit 0 coordinates (0, 1) at the top left to (1, 0) at
  // the bottom right, moved by (ShiftS, ShiftT); with SecondUnit, unit 1 coordinates twice as
  // large.
  static void DrawScreenQuad(float Width, float Height, float ShiftS = 0, float ShiftT = 0, bool SecondUnit = false);
};

}  // namespace qorvex
