/*
 * Answers what the current GL context can do, from an installed override if there is one, else
 * from live queries, else from the record's defaults. The override is checked before the context,
 * so it works without any context. Nothing is cached: each full request queries the driver again.
 */
#include "platform/gl_texture_support.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include <algorithm>

namespace qorvex {

namespace {
const TextureCapabilities* installedOverride = nullptr;

constexpr const char* kGLSLExtensions[] = {"GL_ARB_shader_objects", "GL_ARB_vertex_shader",
                                           "GL_ARB_fragment_shader", "GL_ARB_shading_language_100"};
}

GLContextHandle CurrentGLContext() {
  // SDL creates EGL contexts under the offscreen and Wayland drivers and GLX contexts under X11;
  // the test context is EGL. Either kind counts.
  if (EGLContext context = eglGetCurrentContext(); context != EGL_NO_CONTEXT) return context;
  return glXGetCurrentContext();
}

bool IsGLContextCurrent() { return CurrentGLContext() != nullptr; }

int CurrentMaxTextureSize() {
  // Without a context a GL query has nothing to answer it, so the default of 4096 is returned.
  if (!installedOverride && !IsGLContextCurrent()) return TextureCapabilities().maxTextureSize;
  return MaxTextureSizeWhileDrawing();
}

int MaxTextureSizeWhileDrawing() {
  if (installedOverride) return installedOverride->maxTextureSize;
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // A failed query leaves size at 0, which also falls back to 4096.
  return size > 0 ? size : TextureCapabilities().maxTextureSize;
}

TextureCapabilities CurrentTextureCapabilities() {
  if (installedOverride) return *installedOverride;
  TextureCapabilities capabilities;
  if (!IsGLContextCurrent()) return capabilities;
  capabilities.maxTextureSize = CurrentMaxTextureSize();
  capabilities.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &capabilities.maxAnisotropy);
  const int version = epoxy_gl_version();  // major * 10 + minor
  // Version 2.1 arrives as 21 and splits into 2 and 1.
  capabilities.glMajorVersion = version / 10;
  capabilities.glMinorVersion = version % 10;
  capabilities.glsl = version >= 20;
  // One absent extension turns glsl off for good, and the remaining ones are then not asked for.
  for (const char* extension : kGLSLExtensions) {
    capabilities.glsl = capabilities.glsl && epoxy_has_gl_extension(extension);
  }
  capabilities.npotTextures = epoxy_has_gl_extension("GL_ARB_texture_non_power_of_two");
  capabilities.framebufferObjects = epoxy_has_gl_extension("GL_EXT_framebuffer_object");
  // Fixed-function units exist only outside core profiles; there the query fails and leaves 0.
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  // Takes the error left by the failed query, so that a later glGetError does not blame another
  // call.
  if (units <= 0) glGetError();
  capabilities.textureUnits = std::max(units, 0);
  return capabilities;
}

void OverrideTextureCapabilities(const TextureCapabilities* capabilities) { installedOverride = capabilities; }

}  // namespace qorvex
