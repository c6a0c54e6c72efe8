/*
 * Wraps a caller's texture in a frame buffer so that it can be drawn into. Setup either finishes
 * with everything recorded or returns false with nothing kept, and Release undoes it.
 */
#include "platform/gl_texture_render_target.h"

#include "platform/gl_texture_support.h"

namespace qorvex {

TGLTextureRenderTarget::~TGLTextureRenderTarget() { Release(); }

bool TGLTextureRenderTarget::Setup(GLuint Texture, int32_t Width, int32_t Height) {
  Release();
  if (Texture == 0 || Width <= 0 || Height <= 0 || !IsGLContextCurrent() ||
      !CurrentTextureCapabilities().framebufferObjects) {
    return false;
  }
  // Read after Release, because deleting a bound frame buffer resets the binding to 0; the name
  // saved here is therefore not the one just deleted.
  GLint Previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &Previous);
  glGenFramebuffersEXT(1, &frameBuffer_);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer_);
  glGenRenderbuffersEXT(1, &depthBuffer_);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer_);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, Width, Height);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthBuffer_);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, Texture, 0);
  const bool Complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(Previous));
  if (!Complete) {
    Release();
    return false;
  }
  // Recorded only after the completeness check, so IsReadyFor cannot match a target whose setup
  // failed.
  texture_ = Texture;
  return true;
}

void TGLTextureRenderTarget::Release() {
  if (IsGLContextCurrent()) {
    if (depthBuffer_ != 0) glDeleteRenderbuffersEXT(1, &depthBuffer_);
    if (frameBuffer_ != 0) glDeleteFramebuffersEXT(1, &frameBuffer_);
  }
  depthBuffer_ = 0;
  frameBuffer_ = 0;
  texture_ = 0;
}

}  // namespace qorvex
