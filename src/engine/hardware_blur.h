#pragma once
// TQorvex_Render_HardwareBlur: the GLSL post filter, used for every type when the driver offers
// GLSL and textures of any size. The level is drawn into the back buffer, copied into a texture
// and drawn again through the type's shader over the whole render area: once for types 1 to 5
// (on a cleared screen), twice for the blur (horizontally, then vertically, added over the kept
// frame).
//
// Uniforms the shaders can use: "blur_offset" (vec4: one quarter-pixel step, (1 / QuarterWidth,
// 0, 0, 1) in the first pass, (0, 1 / QuarterHeight, 0, 1) in the second), "aRandom" (float: a
// whole random number below 1000 divided by 1000, new each frame) and "random_tex" (sampler on
// unit 1 holding the post-effect pool's texture "random", when the pool is set).
//
// Without its shader the filter draws nothing for the frame. Afterwards depth testing is on,
// blending off, program 0 and frame buffer 0 are current and texture unit 0 is active.
//
// Ownership: the filter owns FrameBuffer, which is switched off (the filter works on the back
// buffer) and holds as texture 0 the copy texture the filter generated; the filter deletes that
// texture itself when it is freed (while a context is current).
#include <cstdint>
#include <memory>

#include "engine/post_filter.h"
#include "platform/gl_frame_buffer_object.h"

namespace qorvex {

class TQorvex_Render_HardwareBlur : public TQorvex_Render_PostFilter {
 public:
  TQorvex_Render_HardwareBlur();
  ~TQorvex_Render_HardwareBlur() override;

  void Render() override;

  const std::unique_ptr<TGLFrameBufferObject> FrameBuffer;
  int32_t QuarterWidth = 0;
  int32_t QuarterHeight = 0;

 private:
  // Copies the render area (RGB) into texture 0, which stays bound.
  void CopyFrame() const;
  // One pass: "blur_offset" set, colour (1, 1, 1, 0.4), texture 0 on unit 0, the quad drawn.
  void DrawPass(const TVec4f& BlurOffset, bool WithRandomTexture);
};

}  // namespace qorvex
