#pragma once
// What the current OpenGL context offers for textures.
//
// Tests stand in for hardware that Mesa cannot imitate (no S3TC, no anisotropic filtering, a
// small maximum texture size) by installing an override; everything that uploads textures asks
// CurrentTextureCapabilities, so the override reaches all of it.
#include <epoxy/gl.h>

namespace qorvex {

struct TextureCapabilities {
  int maxTextureSize = 4096;
  bool s3tc = false;         // DXT1/3/5 upload compressed (EXT_texture_compression_s3tc)
  float maxAnisotropy = 0;   // 0: no anisotropic filtering (EXT_texture_filter_anisotropic)
};

// An OpenGL context as an opaque handle: the EGLContext or GLXContext, which is what SDL2 hands out
// as SDL_GLContext under its X11, Wayland and offscreen drivers.
using GLContextHandle = void*;

// The context current on this thread, nullptr when none is.
GLContextHandle CurrentGLContext();
// True when this thread has a current EGL or GLX context. Freeing textures at program end, after
// the window's context is gone, asks this before it makes GL calls.
bool IsGLContextCurrent();

// The override when one is installed; otherwise queried from the current context, or the
// defaults above when no context is current.
TextureCapabilities CurrentTextureCapabilities();
// Installs an override (not owned; it must outlive its installation); nullptr removes it.
void OverrideTextureCapabilities(const TextureCapabilities* capabilities);

}  // namespace qorvex
