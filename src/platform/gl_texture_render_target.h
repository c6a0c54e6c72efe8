#pragma once
// TGLTextureRenderTarget: a frame buffer of the EXT_framebuffer_object extension that draws into
// a texture the caller owns, with a depth render buffer of its own. Used where a picture is
// rendered into a texture without touching the window's frame.
//
// Ownership: the target owns the frame buffer and the depth buffer, never the texture. Main
// thread only; GL steps need the context current.
#include <epoxy/gl.h>

#include <cstdint>

namespace qorvex {

class TGLTextureRenderTarget {
 public:
  TGLTextureRenderTarget() = default;
  ~TGLTextureRenderTarget();
  TGLTextureRenderTarget(const TGLTextureRenderTarget&) = delete;
  TGLTextureRenderTarget& operator=(const TGLTextureRenderTarget&) = delete;

  // Releases what exists, then makes a frame buffer with Texture (Width x Height, level 0) as
  // its colour and a depth buffer of that size. False, with nothing kept, without the extension
  // in the capabilities record or when the driver finds it incomplete. The frame buffer bound
  // before stays bound.
  bool Setup(GLuint Texture, int32_t Width, int32_t Height);
  // The frame buffer exists and draws into Texture.
  bool IsReadyFor(GLuint Texture) const { return frameBuffer_ != 0 && texture_ == Texture; }
  GLuint FrameBuffer() const { return frameBuffer_; }
  void Release();

 private:
  GLuint frameBuffer_ = 0;
  GLuint depthBuffer_ = 0;
  GLuint texture_ = 0;
};

}  // namespace qorvex
