#pragma once
// What the current OpenGL context offers: the one capabilities record of the context.
//
// Tests stand in for hardware that Mesa cannot imitate (no S3TC, no anisotropic filtering, a
// small maximum texture size, no GLSL, an old GL version, few texture units) by installing an
// override; everything that uploads textures, checks the OpenGL version or decides on shaders,
// post filters and frame buffers asks CurrentTextureCapabilities, so the override reaches all of
// it.
#include <epoxy/gl.h>

namespace qorvex {

struct TextureCapabilities {
  int maxTextureSize = 4096;
  bool s3tc = false;         // DXT1/3/5 upload compressed (EXT_texture_compression_s3tc)
  float maxAnisotropy = 0;   // 0: no anisotropic filtering (EXT_texture_filter_anisotropic)
  int glMajorVersion = 0;    // 0.0 without a current context
  int glMinorVersion = 0;
  // GL 2.0 or later with ARB_shader_objects, ARB_vertex_shader, ARB_fragment_shader and
  // ARB_shading_language_100 (libepoxy then resolves every GLSL entry point).
  bool glsl = false;
  bool npotTextures = false;        // ARB_texture_non_power_of_two
  bool framebufferObjects = false;  // EXT_framebuffer_object
  int textureUnits = 0;             // fixed-function texture units (GL_MAX_TEXTURE_UNITS)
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
// Its maxTextureSize alone, from one query: cheap enough for every frame (the full record asks
// for the extension list).
int CurrentMaxTextureSize();
// The same where a context is known to be current (a draw): without asking for the context,
// which costs more than the query.
int MaxTextureSizeWhileDrawing();
// Installs an override (not owned; it must outlive its installation); nullptr removes it.
void OverrideTextureCapabilities(const TextureCapabilities* capabilities);

}  // namespace qorvex
