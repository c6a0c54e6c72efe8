#pragma once
// TextureFilter: the process-wide texture filter chosen in the options. Model skins and menu
// textures are created with it; level textures keep their own settings. Main thread only.
#include <epoxy/gl.h>

namespace qorvex {

struct TTextureFilter {
  GLenum MinFilter = GL_LINEAR_MIPMAP_LINEAR;
  GLenum MagFilter = GL_LINEAR;
};

extern TTextureFilter TextureFilter;

}  // namespace qorvex
