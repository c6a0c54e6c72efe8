// TLevel_Polygon's reflection textures: made as copies of the frame buffer's corner, which the
// mirror pass of level rendering then overwrites with the reflected scene.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

#include "core/engine_options.h"
#include "core/render_view.h"
#include "level/polygon.h"
#include "level/reflection_texture_size.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

namespace {

// Creates and frees a polygon's one or two reflection textures, keeping iLoadedTextureMemory in
// step. Creation frees the old textures, settles one shared size, then copies from the frame
// buffer. That size stays in ReflectionTexSize so that freeing subtracts what creation added.
int32_t TextureBytes(const TReflectionTextureSize& Size) { return Size.Width * Size.Height * 3; }

GLuint CreateReflectionTexture(const TReflectionTextureSize& Size) {
  glEnable(GL_TEXTURE_2D);
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  // GL's default minifying filter expects mipmaps; with only level 0 present the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, Size.Width, Size.Height, 0);
  iLoadedTextureMemory += TextureBytes(Size);
  return Name;
}

void FreeReflectionTexture(uint32_t& Name, const TReflectionTextureSize& Size) {
  if (Name == 0) return;
  iLoadedTextureMemory -= TextureBytes(Size);
  // Without a current context only the count and the name are reset.
  if (IsGLContextCurrent()) glDeleteTextures(1, &Name);
  Name = 0;
}

}  // namespace

void TLevel_Polygon::CreateReflectionTextures() {
  // Must precede the new ReflectionTexSize: going from 256x256 to 128x128 would otherwise subtract
  // 49152 bytes where 196608 were added.
  FreeReflectionTextures();
  // Zero or negative requests become 2, and the raised value stays in the field.
  ReflectionTexWidth = std::max<int16_t>(ReflectionTexWidth, 2);
  ReflectionTexHeight = std::max<int16_t>(ReflectionTexHeight, 2);
  const TRenderView View = DrawingView();
  ReflectionTexSize = ReflectionTextureSize(ReflectionTexWidth, ReflectionTexHeight, View.ViewportWidth,
                                            View.ViewportHeight, CurrentMaxTextureSize());
  ReflectionTexture = CreateReflectionTexture(ReflectionTexSize);
  // Otherwise ReflectionTexture2 stays 0 from the freeing above, and UseShaderMaps gives it no
  // unit.
  if (ReflectionType == 4 && EngineOptions.iUseShaders == 1)
    ReflectionTexture2 = CreateReflectionTexture(ReflectionTexSize);
}

void TLevel_Polygon::FreeReflectionTextures() {
  ReflectionUpdatedVertices.clear();  // a new texture is drawn whole first
  FreeReflectionTexture(ReflectionTexture, ReflectionTexSize);
  FreeReflectionTexture(ReflectionTexture2, ReflectionTexSize);
}

}  // namespace qorvex
