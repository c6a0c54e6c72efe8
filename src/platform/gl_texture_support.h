#pragma once
// What the current OpenGL context offers for textures. Every query except IsGLContextCurrent
// needs a current context.
#include <epoxy/gl.h>

namespace qorvex {

// True when this thread has a current EGL or GLX context. Freeing textures at program end, after
// the window's context is gone, asks this before it makes GL calls.
bool IsGLContextCurrent();

// GL_MAX_TEXTURE_SIZE of the current context; 4096 when no context is current.
int MaxTextureSize();
// Whether DXT1/3/5 data can be uploaded compressed (EXT_texture_compression_s3tc).
bool HasS3tcCompression();
// The largest anisotropy the hardware allows; 0 without EXT_texture_filter_anisotropic.
float MaxAnisotropy();

}  // namespace qorvex
