/*
 * Builds an off-screen frame buffer with a depth buffer and one or more colour textures, and
 * switches drawing into and out of it. Setup is the centre: SetSize and SetTextureCount go through
 * it, and it starts by releasing whatever the object held. Bind selects the frame buffer and
 * optionally one attachment, and Unbind returns to frame buffer 0. A FrameBuffer of -1 marks the
 * state without a usable buffer.
 */
#include "platform/gl_frame_buffer_object.h"

#include <algorithm>

#include "platform/gl_texture_support.h"
#include "platform/scoped_texture_binding.h"

namespace qorvex {

TGLFrameBufferObject::~TGLFrameBufferObject() { Release(); }

bool TGLFrameBufferObject::IsSupported() const {
  return Enabled && IsGLContextCurrent() && CurrentTextureCapabilities().framebufferObjects;
}

void TGLFrameBufferObject::Setup(int32_t NewWidth, int32_t NewHeight) {
  // Must come before Textures is reassigned, since Release deletes the names still stored there.
  Release();
  Width = NewWidth;
  Height = NewHeight;
  Textures.assign(static_cast<size_t>(TextureCount), 0);
  if (!IsSupported()) return;

  GLint maxAttachments = 0;
  glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &maxAttachments);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &maxSize);
  // Leaves before any GL object is generated, so the handles are still -1, the texture list holds
  // zeros and Bind answers false.
  if (Width <= 0 || Height <= 0 || Width > maxSize || Height > maxSize || TextureCount > maxAttachments) return;

  GLuint frameBuffer = 0;
  glGenFramebuffersEXT(1, &frameBuffer);
  // The signed 64-bit field holds any GLuint and still leaves -1 free to mean none.
  FrameBuffer = frameBuffer;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frameBuffer);
  GLuint depthBuffer = 0;
  glGenRenderbuffersEXT(1, &depthBuffer);
  DepthBuffer = depthBuffer;
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, Width, Height);
  // Clearing the binding does not affect the storage; the attachment below names the buffer
  // directly.
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthBuffer);
  for (int32_t i = 0; i < TextureCount; ++i) {
    GLuint& texture = Textures[static_cast<size_t>(i)];
    glGenTextures(1, &texture);
    ScopedTextureBinding binding(texture);
    // A null pointer reserves the storage without filling it, so the contents are undefined until
    // something is drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Needed because only level 0 exists, and GL's default minifying filter expects mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(i), GL_TEXTURE_2D,
                              texture, 0);
  }
  // The check applies to the bound frame buffer, so it has to run before the unbind.
  const bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  if (!complete) Release();
}

void TGLFrameBufferObject::SetSize(int32_t NewWidth, int32_t NewHeight) {
  if (NewWidth != Width || NewHeight != Height) Setup(NewWidth, NewHeight);
}

bool TGLFrameBufferObject::Bind(int32_t Index) {
  if (!IsSupported() || FrameBuffer < 0) return false;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(FrameBuffer));
  // A negative Index binds the frame buffer but leaves its draw buffer as it was.
  if (Index >= 0) SetDrawBuffer(Index);
  return true;
}

void TGLFrameBufferObject::SetDrawBuffer(int32_t Index) {
  if (!IsSupported() || Index < 0 || Index >= TextureCount) return;
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(Index));
}

void TGLFrameBufferObject::Unbind() {
  if (IsSupported()) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

GLuint TGLFrameBufferObject::GetTexture(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= Textures.size()) return 0;
  return Textures[static_cast<size_t>(Index)];
}

void TGLFrameBufferObject::SetTexture(int32_t Index, GLuint Handle) {
  if (Index < 0 || static_cast<size_t>(Index) >= Textures.size()) return;
  Textures[static_cast<size_t>(Index)] = Handle;
}

void TGLFrameBufferObject::SetTextureCount(int32_t N) {
  TextureCount = std::max(N, 1);
  // Without a frame buffer only the count is stored, for the next Setup to use. Otherwise Setup
  // releases the old textures before the list takes its new length.
  if (FrameBuffer >= 0) Setup(Width, Height);
}

void TGLFrameBufferObject::Release() {
  if (IsSupported()) {
    for (GLuint& texture : Textures) {
      if (texture != 0) glDeleteTextures(1, &texture);
    }
    if (DepthBuffer >= 0) {
      const GLuint depthBuffer = static_cast<GLuint>(DepthBuffer);
      glDeleteRenderbuffersEXT(1, &depthBuffer);
    }
    if (FrameBuffer >= 0) {
      const GLuint frameBuffer = static_cast<GLuint>(FrameBuffer);
      glDeleteFramebuffersEXT(1, &frameBuffer);
    }
  }
  // Resetting the handles makes a repeated Release harmless: the second pass finds zeros and -1
  // and deletes nothing.
  std::fill(Textures.begin(), Textures.end(), 0);
  DepthBuffer = -1;
  FrameBuffer = -1;
}

}  // namespace qorvex
