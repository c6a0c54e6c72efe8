#pragma once
// TGLFrameBufferObject: a frame buffer of the EXT_framebuffer_object extension with a depth
// render buffer and TextureCount RGBA8 colour textures, one per colour attachment.
//
// Every GL step is skipped while IsSupported is false (switched off, or the context's
// capabilities record lacks the extension); Setup then still stores one handle 0 per texture.
// Setup checks the frame buffer's completeness: an incomplete one (a size of 0, a size or a
// texture count beyond what the driver takes) is released at once, so Bind then answers false.
//
// Ownership: the object owns the frame buffer, the depth buffer and the textures it generated,
// and deletes them when released or freed (only with a context current). A texture handed in
// through SetTexture becomes owned as well. Main thread only; GL steps need the context current.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace qorvex {

class TGLFrameBufferObject {
 public:
  TGLFrameBufferObject() = default;
  ~TGLFrameBufferObject();
  TGLFrameBufferObject(const TGLFrameBufferObject&) = delete;
  TGLFrameBufferObject& operator=(const TGLFrameBufferObject&) = delete;

  // Enabled, the extension reported and a context current.
  bool IsSupported() const;
  // Releases what exists, then makes the frame buffer of Width x Height with its textures.
  void Setup(int32_t Width, int32_t Height);
  // Setup only when the size differs from the stored one.
  void SetSize(int32_t Width, int32_t Height);
  // Binds the frame buffer and, for an Index of 0 or more, draws into that colour attachment.
  // False (nothing bound) when there is no frame buffer.
  bool Bind(int32_t Index);
  // Draws into colour attachment Index of the bound frame buffer (out of range: nothing).
  void SetDrawBuffer(int32_t Index);
  // Binds frame buffer 0, the window's.
  void Unbind();
  // The texture handle at Index; 0 when out of range.
  GLuint GetTexture(int32_t Index) const;
  // Replaces the handle at Index; out of range changes nothing.
  void SetTexture(int32_t Index, GLuint Handle);
  // TextureCount := N, at least 1; an existing frame buffer is set up again at its size.
  void SetTextureCount(int32_t N);
  // Deletes textures, depth buffer and frame buffer; the handles become -1 (textures 0).
  void Release();

  std::vector<GLuint> Textures;
  int32_t TextureCount = 1;
  int64_t FrameBuffer = -1;
  int64_t DepthBuffer = -1;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Enabled = true;
};

}  // namespace qorvex
