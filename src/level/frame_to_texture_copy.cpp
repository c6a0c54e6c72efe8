/*
 * Copies an area of the frame into the bound texture by one of two routes. The usual one is a
 * single GL call; on a CPU rasterizer with 8-bit channels the pixels are read into memory and
 * uploaded again, with pixel storage and buffer bindings saved first and put back last.
 */
#include "level/frame_to_texture_copy.h"

#include <cstring>
#include <vector>

namespace qorvex {

namespace {

GLint Integer(GLenum Name) {
  GLint Value = 0;
  // A query that fails writes nothing, so the 0 stands.
  glGetIntegerv(Name, &Value);
  return Value;
}

bool RasterizesOnTheCpu() {
  const auto* Renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return Renderer != nullptr && (std::strstr(Renderer, "llvmpipe") != nullptr || std::strstr(Renderer, "softpipe") != nullptr);
}

bool EightBitColour() {
  const GLint Alpha = Integer(GL_ALPHA_BITS);
  return Integer(GL_RED_BITS) == 8 && Integer(GL_GREEN_BITS) == 8 && Integer(GL_BLUE_BITS) == 8 &&
         (Alpha == 0 || Alpha == 8);
}

}  // namespace

void CopyFrameAreaToTexture(int32_t X, int32_t Y, int32_t Width, int32_t Height) {
  // Has to come first: a negative size would turn huge when cast to size_t below.
  if (Width <= 0 || Height <= 0) return;
  if (!RasterizesOnTheCpu() || !EightBitColour()) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, X, Y, X, Y, Width, Height);
    return;
  }
  std::vector<uint8_t> Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4);
  // Rows of 4-byte pixels need no alignment; every other storage value back to its default.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  const GLint PackBuffer = Integer(GL_PIXEL_PACK_BUFFER_BINDING);
  const GLint UnpackBuffer = Integer(GL_PIXEL_UNPACK_BUFFER_BINDING);
  // While a buffer is bound here, OpenGL takes the Pixels.data() pointer as an offset into it.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  for (const GLenum Name : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_SWAP_BYTES,
                            GL_PACK_LSB_FIRST, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES, GL_UNPACK_ROW_LENGTH,
                            GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,
                            GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES}) {
    glPixelStorei(Name, 0);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glReadPixels(X, Y, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
  // Same format and type as the read, so the bytes go up in the order they came.
  glTexSubImage2D(GL_TEXTURE_2D, 0, X, Y, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(PackBuffer));
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(UnpackBuffer));
  glPopClientAttrib();
}

}  // namespace qorvex
