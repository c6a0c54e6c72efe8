// TglBitmap2D's GL side: texture settings as read back from GL, compressed internal formats,
// leaving the caller's state alone, and freeing with and without a current context.
#include "platform/dxt_decoder.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/picture_writer.h"
#include "platform/gl_texture_support.h"
#include "platform/texture_switch_count.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/picture_patterns.h"
#include "support/scoped_capabilities.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>

namespace qorvex {
namespace {

using test::PatternPicture;
using test::ScopedCapabilities;
using test::TextureParameter;

using TglBitmap2DGl = test::GlTest;

// Reading a texture parameter needs the texture bound, so the binding found on entry is put back
// and the tests that check the caller's binding are not disturbed.
std::array<float, 4> BorderColor(GLuint name) {
  std::array<float, 4> color{};
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return color;
}

float Anisotropy(GLuint name) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  float value = 0;
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return value;
}

// The three wrap modes differ from one another, so a setting sent to the wrong axis would show.
TEST_F(TglBitmap2DGl, SettingsMadeBeforeUploadReachGL) {
  TglBitmap2D texture;
  texture.SetPicture(PatternPicture(8, 8, PixelFormat::Rgba8));
  texture.SetWrap(GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_BORDER);
  texture.SetFilter(GL_NEAREST, GL_NEAREST);
  // 128 / 255 is a value that 8 bits hold exactly, so the comparison below stays exact even if the
  // color is stored as bytes.
  texture.SetBorderColor(0, 0, 0, 128 / 255.0f);
  texture.Upload();
  ASSERT_NE(texture.ID(), 0u);
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_WRAP_R), GL_CLAMP_TO_BORDER);
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  const auto border = BorderColor(texture.ID());
  EXPECT_FLOAT_EQ(border[3], 128 / 255.0f);
  EXPECT_FLOAT_EQ(border[0], 0);
}

// The default minifying filter reads mip levels, so the chain has to be complete: 8 x 8 halves to
// 4, 2 and 1, which makes level 3 the 1 x 1 level.
TEST_F(TglBitmap2DGl, DefaultsAreTrilinearAndClampedToTheEdge) {
  TglBitmap2D texture;
  texture.SetPicture(PatternPicture(8, 8, PixelFormat::Rgb8));
  texture.Upload();
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  // The mip chain exists down to 1 x 1.
  EXPECT_EQ(test::TextureLevelParameter(texture.ID(), GL_TEXTURE_WIDTH, 3), 1);
}

// The other texture is bound before Upload, so Upload and both later setters have to reach their
// own texture and still leave the foreign name bound.
TEST_F(TglBitmap2DGl, SettingsMadeAfterUploadApplyAtOnceAndKeepTheCallersBinding) {
  GLuint other = 0;
  glGenTextures(1, &other);
  TglBitmap2D texture;
  texture.SetPicture(PatternPicture(4, 4, PixelFormat::Rgb8));
  glBindTexture(GL_TEXTURE_2D, other);
  texture.Upload();
  texture.SetBorderColor(0.25f, 0.5f, 0.75f, 1.0f);
  texture.SetWrap(GL_REPEAT, GL_REPEAT, GL_REPEAT);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), other);
  EXPECT_FLOAT_EQ(BorderColor(texture.ID())[1], 0.5f);
  EXPECT_EQ(TextureParameter(texture.ID(), GL_TEXTURE_WRAP_T), GL_REPEAT);
  glDeleteTextures(1, &other);
}

// With the caller's alignment of 8, GL would step 16 bytes from row to row instead of 9. The pixel
// at (2, 2) would then be fetched from byte 38 of a 27-byte picture, so its value proves that the
// upload used tight rows, and the query proves that the 8 came back.
TEST_F(TglBitmap2DGl, UploadKeepsTheCallersUnpackAlignment) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  TglBitmap2D texture;
  texture.SetPicture(PatternPicture(3, 3, PixelFormat::Rgb8));  // 9-byte rows need alignment 1
  texture.Upload();
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 8);
  EXPECT_EQ(test::ReadTexture(texture.ID()).At(2, 2), (test::Rgba{255, 255, (2 * 7 + 2 * 13), 255}));
}

TEST_F(TglBitmap2DGl, AnisotropyIsHeldToTheHardwareRange) {
  const float maximum = CurrentTextureCapabilities().maxAnisotropy;
  // Without the extension the parameter cannot be read back either, so there is nothing to
  // compare.
  if (maximum <= 0) GTEST_SKIP() << "no anisotropic filtering";
  struct Case {
    int value;
    float expected;
  };
  // GL rejects anisotropy below 1, so 0 and -3 have to arrive as 1. The value 100000 is cut to the
  // driver's maximum, and 4 passes unless the maximum is smaller.
  for (const Case& c : {Case{0, 1.0f}, Case{4, std::min(4.0f, maximum)}, Case{100000, maximum}, Case{-3, 1.0f}}) {
    TglBitmap2D texture;
    texture.SetPicture(PatternPicture(4, 4, PixelFormat::Rgb8));
    texture.Upload();
    texture.SetAnisotropic(c.value);
    EXPECT_FLOAT_EQ(Anisotropy(texture.ID()), c.expected) << c.value;
  }
}

TEST_F(TglBitmap2DGl, CompressedInternalFormatIsUsedWhenAsked) {
  for (PixelFormat format : {PixelFormat::Rgb8, PixelFormat::Rgba8}) {
    TglBitmap2D texture;
    texture.SetPicture(PatternPicture(16, 16, format));
    texture.SetCompressed(true);
    texture.Upload();
    EXPECT_EQ(test::TextureLevelParameter(texture.ID(), GL_TEXTURE_COMPRESSED), GL_TRUE);
    // The same picture without the request is the counterpart: it shows that compression comes
    // from SetCompressed and not from a driver that compresses by itself.
    TglBitmap2D plain;
    plain.SetPicture(PatternPicture(16, 16, format));
    plain.Upload();
    EXPECT_EQ(test::TextureLevelParameter(plain.ID(), GL_TEXTURE_COMPRESSED), GL_FALSE);
  }
}

// Binds on one unit: A, A again, B, A; then A twice on a second unit, which held none.
TEST_F(TglBitmap2DGl, BindsThatChangeTheBoundTextureCountAsSwitches) {
  TglBitmap2D a, b;
  for (TglBitmap2D* texture : {&a, &b}) {
    texture->SetPicture(PatternPicture(4, 4, PixelFormat::Rgba8));
    texture->Upload();
  }
  // The uploads may leave one of the two bound. Starting from texture 0 makes the first Bind a
  // real change.
  glBindTexture(GL_TEXTURE_2D, 0);
  // The counter is shared by the whole program, so it is zeroed before the binds and again at the
  // end of the test.
  TextureSwitchCount = 0;
  struct BindCase {
    const TglBitmap2D* texture;
    GLenum unit;
    int32_t switchesAfter;
  };
  // Each unit has its own binding. A on unit 1 therefore counts as the fourth switch although A is
  // still bound on unit 0, while repeating a bind on the same unit leaves the count where it was.
  const BindCase binds[] = {{&a, GL_TEXTURE0, 1}, {&a, GL_TEXTURE0, 1}, {&b, GL_TEXTURE0, 2},
                            {&a, GL_TEXTURE0, 3}, {&a, GL_TEXTURE1, 4}, {&a, GL_TEXTURE1, 4}};
  for (const BindCase& bind : binds) {
    glActiveTexture(bind.unit);
    bind.texture->Bind();
    EXPECT_EQ(TextureSwitchCount, bind.switchesAfter);
  }
  // The binds on unit 1 must not have touched unit 0, which still holds A from the fourth bind.
  glActiveTexture(GL_TEXTURE0);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), a.ID());
  // Texturing and the binding are state of a single unit, so both units are put back, ending with
  // unit 0 active.
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  TextureSwitchCount = 0;
}

TEST_F(TglBitmap2DGl, FreeingDeletesTheTextureAndLowersTheCount) {
  // Starting at 1000 shows that the texture adds to and subtracts from the caller's count rather
  // than setting it. The expected 4 * 2 * 4 = 32 bytes are those of the full-size level alone.
  int32_t memory = 1000;
  GLuint name = 0;
  {
    TglBitmap2D texture(&memory);
    texture.SetPicture(PatternPicture(4, 2, PixelFormat::Rgba8));
    texture.Upload();
    name = texture.ID();
    EXPECT_EQ(memory, 1000 + 4 * 2 * 4);
    EXPECT_TRUE(glIsTexture(name));
  }
  EXPECT_EQ(memory, 1000);
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TglBitmap2DGl, FreeingWithoutACurrentContextStillLowersTheCount) {
  int32_t memory = 0;
  // The texture is on the heap so that it can be destroyed at a chosen moment, between Release and
  // MakeCurrent.
  auto texture = std::make_unique<TglBitmap2D>(&memory);
  texture->SetPicture(PatternPicture(4, 4, PixelFormat::Rgb8));
  texture->Upload();
  EXPECT_EQ(memory, 4 * 4 * 3);
  context().Release();
  EXPECT_FALSE(IsGLContextCurrent());
  // The GL name cannot be deleted here, but the 48 bytes still have to leave the count, or it
  // would drift upwards with each texture freed this late.
  texture.reset();
  EXPECT_EQ(memory, 0);
  context().MakeCurrent();
  EXPECT_TRUE(IsGLContextCurrent());
}

TEST_F(TglBitmap2DGl, CountWrapsInsteadOfOverflowingAndComesBack) {
  // The picture takes 48 bytes, 38 more than fit, so the count wraps to INT32_MIN + 37. Signed
  // overflow is undefined in C++, so the sum has to be formed modulo 2^32; subtracting the same 48
  // then returns to the exact start.
  int32_t memory = INT32_MAX - 10;
  {
    TglBitmap2D texture(&memory);
    texture.SetPicture(PatternPicture(4, 4, PixelFormat::Rgb8));
    texture.Upload();
    EXPECT_LT(memory, 0);
  }
  EXPECT_EQ(memory, INT32_MAX - 10);
}

TEST_F(TglBitmap2DGl, WithoutS3tcDxtPicturesAreDecodedBeforeUpload) {
  // Declared before the texture, the override is undone after the texture is destroyed, so freeing
  // runs under the same capabilities as the upload.
  ScopedCapabilities weak({.maxTextureSize = 4096, .s3tc = false, .maxAnisotropy = 0});
  const Picture dxt = test::NoisyDxtPicture(PixelFormat::Dxt5, 8, 8);
  const Picture expected = DecompressDxt(dxt);
  int32_t memory = 0;
  TglBitmap2D texture(&memory);
  texture.SetPicture(dxt);
  texture.Upload();
  EXPECT_EQ(test::TextureLevelParameter(texture.ID(), GL_TEXTURE_COMPRESSED), GL_FALSE);
  EXPECT_EQ(test::ReadTexture(texture.ID()).rgba, expected.pixels);
  // The count follows what was uploaded: 256 bytes of decoded RGBA, not the 64 bytes of the four
  // DXT5 blocks.
  EXPECT_EQ(memory, 8 * 8 * 4);
}

TEST_F(TglBitmap2DGl, WithoutAnisotropicFilteringTheSettingMakesNoGLCall) {
  ScopedCapabilities weak({.maxTextureSize = 4096, .s3tc = true, .maxAnisotropy = 0});
  TglBitmap2D texture;
  texture.SetPicture(PatternPicture(4, 4, PixelFormat::Rgb8));
  // The setting is made once before and once after the upload, since the two take different paths.
  // Either way the texture keeps GL's initial value of 1, which the real driver reports despite
  // the override.
  texture.SetAnisotropic(8);
  texture.Upload();
  texture.SetAnisotropic(16);
  EXPECT_FLOAT_EQ(Anisotropy(texture.ID()), 1.0f);
}

TEST_F(TglBitmap2DGl, QualityScalingHoldsToTheMaximumTextureSize) {
  ScopedCapabilities small({.maxTextureSize = 64, .s3tc = true, .maxAnisotropy = 16});
  TglBitmap2D texture;
  // The sides are scaled separately and the proportions are not kept: 100 is cut to 64, while 50
  // grows to 64 instead of shrinking to 32.
  texture.LoadFromMemory(WriteBmp(PatternPicture(100, 50, PixelFormat::Rgb8)), 1.0f);
  EXPECT_EQ(texture.Width(), 64);
  EXPECT_EQ(texture.Height(), 64);
  texture.LoadFromMemory(WriteBmp(PatternPicture(60, 50, PixelFormat::Rgb8)), 1.0f);
  EXPECT_EQ(texture.Width(), 60) << "a picture that fits keeps its size";
}

}  // namespace
}  // namespace qorvex
