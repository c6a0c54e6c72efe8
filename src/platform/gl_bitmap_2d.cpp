/*
 * Keeps a decoded picture in memory until it is turned into an OpenGL texture, and tracks the
 * bytes that texture takes. Data runs from ReadPicture through SetPicture to Upload, which picks
 * formats from a table, sends level 0 and then empties the picture. Setters store their values
 * first and touch GL only once a texture name exists, so settings made earlier wait for Upload.
 * Every GL change raises a change count, while Bind raises the process-wide TextureSwitchCount
 * when another texture was bound. The texture switch counter and the serial source are plain
 * globals without locking.
 */
#include "platform/gl_bitmap_2d.h"

#include "platform/dxt_decoder.h"
#include "platform/gl_texture_support.h"
#include "platform/picture_reader.h"
#include "platform/picture_scale.h"
#include "platform/scoped_texture_binding.h"
#include "platform/texture_switch_count.h"

#include <algorithm>

namespace qorvex {

int32_t TextureSwitchCount = 0;

namespace {

struct UploadFormat {
  GLenum internal;            // uncompressed internal format
  GLenum compressedInternal;  // when a compressed internal format is asked for (with S3TC)
  GLenum genericCompressed;   // the same without S3TC: the driver picks
  GLenum external;            // pixel data format; 0 for block-compressed data
};

// Indexed by PixelFormat.
constexpr UploadFormat kUploadFormats[] = {
    {GL_LUMINANCE8, GL_COMPRESSED_LUMINANCE, GL_COMPRESSED_LUMINANCE, GL_LUMINANCE},
    {GL_RGB8, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB, GL_RGB},
    {GL_RGBA8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA, GL_RGBA},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0},
};
// Checks only the number of rows. Their order must follow PixelFormat by hand, because Upload uses
// the enum value directly as the index.
static_assert(std::size(kUploadFormats) == static_cast<size_t>(PixelFormat::Dxt5) + 1);

// The two plain filters sample level 0 alone; the other minifying filters read smaller levels,
// which must then exist for the texture to be complete.
bool UsesMipmaps(GLenum minFilter) { return minFilter != GL_NEAREST && minFilter != GL_LINEAR; }

// The query for the texture bound to a target; 0 for a target without one.
GLenum BindingQueryOf(GLenum target) {
  switch (target) {
    case GL_TEXTURE_1D: return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_2D: return GL_TEXTURE_BINDING_2D;
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_RECTANGLE: return GL_TEXTURE_BINDING_RECTANGLE;
    default: return 0;
  }
}


// The last TglBitmap2D::Serial handed out.
uint64_t lastTextureSerial = 0;

}  // namespace

// The serial is incremented before use, so the first object gets 1 and 0 never names a texture.
TglBitmap2D::TglBitmap2D(int32_t* loadedTextureMemory)
    : loadedTextureMemory_(loadedTextureMemory), serial_(++lastTextureSerial) {}

TglBitmap2D::~TglBitmap2D() {
  if (id_ != 0 && IsGLContextCurrent()) glDeleteTextures(1, &id_);
  CountMemory(-uploadedBytes_);
}

void TglBitmap2D::CountMemory(int64_t bytes) {
  // A change of 0 returns early, so an object that never uploaded leaves the counter alone.
  if (!loadedTextureMemory_ || bytes == 0) return;
  // Unsigned arithmetic wraps instead of overflowing, and adding and then subtracting the same
  // amount restores the value either way.
  *loadedTextureMemory_ = static_cast<int32_t>(static_cast<uint32_t>(*loadedTextureMemory_) +
                                               static_cast<uint32_t>(static_cast<uint64_t>(bytes)));
}

void TglBitmap2D::LoadFromMemory(std::span<const uint8_t> bytes, float quality) {
  PictureKind kind = PictureKind::Unknown;
  Picture picture = ReadPicture(bytes, &kind);
  // Scaling comes before SetPicture, so the stored width and height are those of the scaled
  // picture. A failure in decoding leaves the old picture in place, since nothing is assigned
  // until the end.
  if (kind == PictureKind::Jpeg || kind == PictureKind::Bmp)
    ApplyQuality(picture, quality, CurrentTextureCapabilities().maxTextureSize);
  SetPicture(std::move(picture));
}

void TglBitmap2D::SetPicture(Picture picture) {
  // The size is copied out before the move, and it outlives the picture that Upload later
  // discards.
  width_ = picture.width;
  height_ = picture.height;
  picture_ = std::move(picture);
}

void TglBitmap2D::ApplyParameters(const TextureCapabilities& capabilities) const {
  ++changes_;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap_[0]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap_[1]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, static_cast<GLint>(wrap_[2]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter_));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter_));
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, borderColor_.data());
  // The parameter belongs to an extension, so it is sent only where a maximum was reported. With a
  // maximum of 8, a setting of 0 becomes 1 (no anisotropy), 4 stays 4 and 16 becomes 8.
  if (capabilities.maxAnisotropy > 0)
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    std::clamp(static_cast<float>(anisotropic_), 1.0f, capabilities.maxAnisotropy));
}

void TglBitmap2D::Upload() {
  if (picture_.empty()) return;
  ++changes_;
  const TextureCapabilities capabilities = CurrentTextureCapabilities();
  const bool s3tc = capabilities.s3tc;
  // Without S3TC the driver cannot take the blocks, so they are unpacked first. This replaces
  // picture_ and its format, which is why the table row is looked up only afterwards.
  if (IsBlockCompressed(picture_.format) && !s3tc) picture_ = DecompressDxt(picture_);
  const UploadFormat& format = kUploadFormats[static_cast<size_t>(picture_.format)];

  // The name is made once and reused by later uploads, so ID stays the same when the contents are
  // replaced.
  if (id_ == 0) glGenTextures(1, &id_);
  ScopedTextureBinding binding(id_);
  ApplyParameters(capabilities);
  // Legacy automatic mipmap generation: works for compressed uploads too, where glGenerateMipmap
  // would need the data decompressed first.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, UsesMipmaps(minFilter_) ? GL_TRUE : GL_FALSE);

  // The caller's alignment is saved and put back below. Under the GL default of 4, a row of three
  // RGB pixels (9 bytes) would be read as 12 and the picture would shear.
  GLint previousAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows are packed without padding
  const GLsizei width = picture_.width, height = picture_.height;
  // The image is specified after the mipmap switch is set, because GL generates the smaller levels
  // at the moment level 0 is given.
  if (format.external == 0) {
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format.internal, width, height, 0,
                           static_cast<GLsizei>(picture_.pixels.size()), picture_.pixels.data());
  } else {
    // The compression setting matters only for plain pixels; block-compressed pictures keep their
    // own format in the branch above.
    const GLenum internal = !compressed_ ? format.internal : s3tc ? format.compressedInternal : format.genericCompressed;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format.external,
                 GL_UNSIGNED_BYTE, picture_.pixels.data());
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);

  const int64_t bytes = static_cast<int64_t>(picture_.pixels.size());
  // Only the difference is counted. Replacing 262144 bytes (256 x 256 RGBA) with 65536 (128 x 128)
  // passes -196608, and the counter ends up holding just the new amount.
  CountMemory(bytes - uploadedBytes_);
  uploadedBytes_ = bytes;
  width_ = picture_.width;
  height_ = picture_.height;
  // With the picture emptied, another Upload returns at its first line until a new picture is set.
  picture_ = Picture{};
}

void TglBitmap2D::CopyFromFrameBuffer(int width, int height) {
  ++changes_;
  if (id_ == 0) glGenTextures(1, &id_);
  // Bound directly rather than through a scoped binding, because the texture is meant to stay
  // bound on return.
  glBindTexture(GL_TEXTURE_2D, id_);
  // Only level 0 is copied, so the default mipmap filter would leave the texture incomplete. The
  // fields are changed along with GL so that a later ReapplyParameters sends the same values.
  minFilter_ = magFilter_ = GL_LINEAR;
  wrap_[0] = wrap_[1] = GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, width, height, 0);
  // Widened before multiplying, so large sizes do not overflow int. A 1024 x 768 copy counts
  // 3145728 bytes.
  const int64_t bytes = int64_t{width} * height * 4;
  CountMemory(bytes - uploadedBytes_);
  uploadedBytes_ = bytes;
  width_ = width;
  height_ = height;
}

void TglBitmap2D::SetTarget(GLenum target) {
  // Binding through a texture list sets the target every time: only a new one is a change.
  if (target == target_) return;
  target_ = target;
  ++changes_;
}

void TglBitmap2D::Bind() const {
  // Enabled even when no texture exists yet; in that case the binding on the target stays as it
  // was.
  glEnable(target_);
  if (id_ == 0) return;
  GLint bound = 0;
  // For a target without a known query, bound stays 0. It then differs from the nonzero id_, so
  // the bind counts as a switch.
  if (const GLenum query = BindingQueryOf(target_); query != 0) glGetIntegerv(query, &bound);
  if (static_cast<GLuint>(bound) != id_) ++TextureSwitchCount;
  glBindTexture(target_, id_);
}

void TglBitmap2D::ReapplyParameters() const {
  // Before the first upload the setters only store values and the change count stays put; Upload
  // applies them later through ApplyParameters.
  if (id_ == 0) return;
  ScopedTextureBinding binding(id_);
  ApplyParameters(CurrentTextureCapabilities());
}

void TglBitmap2D::SetWrap(GLenum s, GLenum t, GLenum r) {
  wrap_ = {s, t, r};
  ReapplyParameters();
}

void TglBitmap2D::SetWrapOfBound(GLenum s, GLenum t, GLenum r) {
  wrap_ = {s, t, r};
  if (id_ == 0) return;
  // Counted here because this path bypasses ApplyParameters, which does the counting for the other
  // setters.
  ++changes_;
  glTexParameteri(target_, GL_TEXTURE_WRAP_S, static_cast<GLint>(s));
  glTexParameteri(target_, GL_TEXTURE_WRAP_T, static_cast<GLint>(t));
  glTexParameteri(target_, GL_TEXTURE_WRAP_R, static_cast<GLint>(r));
}

void TglBitmap2D::SetFilter(GLenum min, GLenum mag) {
  minFilter_ = min;
  magFilter_ = mag;
  ReapplyParameters();
}

void TglBitmap2D::SetBorderColor(float red, float green, float blue, float alpha) {
  borderColor_ = {red, green, blue, alpha};
  ReapplyParameters();
}

void TglBitmap2D::SetAnisotropic(int value) {
  anisotropic_ = value;
  ReapplyParameters();
}

}  // namespace qorvex
