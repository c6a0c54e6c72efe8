#include "platform/gl_texture_support.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

namespace qorvex {

namespace {
constexpr int kFallbackMaxTextureSize = 4096;
}

bool IsGLContextCurrent() {
  // SDL creates EGL contexts under the offscreen and Wayland drivers and GLX contexts under X11;
  // the test context is EGL. Either kind counts.
  return eglGetCurrentContext() != EGL_NO_CONTEXT || glXGetCurrentContext() != nullptr;
}

int MaxTextureSize() {
  if (!IsGLContextCurrent()) return kFallbackMaxTextureSize;
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size > 0 ? size : kFallbackMaxTextureSize;
}

bool HasS3tcCompression() { return epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc"); }

float MaxAnisotropy() {
  if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) return 0;
  GLfloat maximum = 0;
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
  return maximum;
}

}  // namespace qorvex
