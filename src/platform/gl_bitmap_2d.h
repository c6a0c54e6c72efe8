#pragma once
// TglBitmap2D: one OpenGL 2D texture object with the picture it was loaded from.
//
// Life of a texture: LoadFromMemory decodes a picture (DDS, TGA, JPEG or BMP; JPEG and BMP scaled
// by the quality factor); Upload creates the GL texture from it with the wrap, filter, border
// colour, anisotropy and internal-format settings and drops the picture; Bind enables the target
// and binds. Settings changed after the upload are applied to the GL texture at once.
//
// Texture memory: the object keeps the bytes it uploaded (width x height x bytes per pixel of
// level 0, in the picture's own format) and adds them to the counter it was given, and subtracts
// them when it is destroyed or uploads again, so the counter returns exactly to its start value.
// Destroying the object deletes its GL texture; when no GL context is current (at program end)
// only the counter is lowered. The counter wraps like the 32-bit value it is rather than
// overflowing.
#include "platform/gl_texture_support.h"
#include "platform/picture.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qorvex {

class TglBitmap2D {
 public:
  // `loadedTextureMemory` (may be null) is the count of uploaded bytes this texture keeps up to
  // date; it must outlive the object.
  explicit TglBitmap2D(int32_t* loadedTextureMemory = nullptr);
  ~TglBitmap2D();
  TglBitmap2D(const TglBitmap2D&) = delete;
  TglBitmap2D& operator=(const TglBitmap2D&) = delete;

  // Decodes `bytes` into the picture, replacing an earlier one. JPEG and BMP pictures are scaled by
  // `quality` (see picture_scale.h) against the current context's maximum texture size. Raises
  // EPictureError; the object is unchanged then.
  void LoadFromMemory(std::span<const uint8_t> bytes, float quality);
  void SetPicture(Picture picture);
  const Picture& GetPicture() const { return picture_; }

  // Uploads the picture into the GL texture (created on first use) and frees the picture. Does
  // nothing at all when there is no picture. Needs a current context.
  void Upload();
  // Makes the texture a width x height copy of the lower-left corner of the frame buffer (RGBA,
  // linear filtering, clamped to the edge) and leaves it bound to GL_TEXTURE_2D.
  void CopyFromFrameBuffer(int width, int height);
  // Enables the target and, when the texture exists in GL, binds it; a bind that changes the
  // target's texture on the active unit counts in TextureSwitchCount (texture_switch_count.h).
  void Bind() const;

  GLuint ID() const { return id_; }
  GLenum Target() const { return target_; }
  void SetTarget(GLenum target);
  // For drawings kept while the textures they sample stay the same: a number no other texture
  // object of the process had, and a count that grows with every change of the texture's
  // pixels, settings or target made here.
  uint64_t Serial() const { return serial_; }
  uint64_t Changes() const { return changes_; }
  // Size of the picture, or of the GL texture once the picture was uploaded.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int64_t UploadedBytes() const { return uploadedBytes_; }

  void SetWrap(GLenum s, GLenum t, GLenum r);
  // SetWrap for the texture the caller has just bound to its target on the active unit: plain
  // parameter calls, no binding queried or restored, so a display list that records them sets
  // the wrap of the texture it binds. Nothing in GL while the texture does not exist there.
  void SetWrapOfBound(GLenum s, GLenum t, GLenum r);
  void SetFilter(GLenum min, GLenum mag);
  void SetBorderColor(float red, float green, float blue, float alpha);
  // 0 turns anisotropic filtering off; larger values are held to the hardware maximum. Nothing
  // happens in GL when the hardware has no anisotropic filtering.
  void SetAnisotropic(int value);
  // Upload with a compressed internal format (S3TC where available, else the driver's choice).
  void SetCompressed(bool compressed) { compressed_ = compressed; }
  bool Compressed() const { return compressed_; }

  // Name of the script that runs after the texture is bound; texture pools set and fire it.
  std::string BindScript;

 private:
  void ApplyParameters(const TextureCapabilities& capabilities) const;
  void ReapplyParameters() const;
  void CountMemory(int64_t bytes);

  int32_t* loadedTextureMemory_;
  Picture picture_;
  GLuint id_ = 0;
  GLenum target_ = GL_TEXTURE_2D;
  uint64_t serial_;
  mutable uint64_t changes_ = 0;  // ApplyParameters counts too
  int width_ = 0;
  int height_ = 0;
  int64_t uploadedBytes_ = 0;
  std::array<GLenum, 3> wrap_{GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
  GLenum minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
  GLenum magFilter_ = GL_LINEAR;
  std::array<float, 4> borderColor_{0, 0, 0, 0};
  int anisotropic_ = 0;
  bool compressed_ = false;
};

}  // namespace qorvex
