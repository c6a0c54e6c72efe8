// The texture list on a live context: pictures of every kind upload with the right size and
// texels, the frame-buffer copy, binding, and the texture memory count.
#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/texture_engine.h"
#include "platform/dxt_decoder.h"
#include "platform/picture_reader.h"
#include "platform/picture_writer.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/picture_patterns.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

using test::PatternPicture;
using test::ReadTexture;
using test::Rgba;
using test::TextureImage;

// Gives the colour that reading the uploaded picture back as RGBA should return, with alpha 255
// where the format has none. The default branch reads four bytes per pixel, so a block-compressed
// picture has to be decoded before it is passed in.
Rgba ExpectedTexel(const Picture& picture, int x, int y) {
  const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * FormatUnitBytes(picture.format)];
  switch (picture.format) {
    // Reading a luminance texture back as RGBA gives the luminance in red only (sampling it gives
    // grey).
    case PixelFormat::Luminance8: return {p[0], 0, 0, 255};
    case PixelFormat::Rgb8: return {p[0], p[1], p[2], 255};
    default: return {p[0], p[1], p[2], p[3]};
  }
}

class TextureEngineGl : public test::GlTest {
 protected:
  // Adds the file under a name and uploads it. Adding only decodes the picture, so the GL texture
  // appears with the Upload call. The name must still be free, because a taken one makes
  // AddTextureFromStream return null and the pointer is used at once.
  TglBitmap2D* Load(const std::string& name, const std::vector<uint8_t>& file, float quality = 1.0f) {
    TMemoryStream stream(test::AsString(file));
    TglBitmap2D* texture = list_.AddTextureFromStream(name, stream, quality);
    texture->Upload();
    return texture;
  }
  TDGL_Framework_TextureEngine list_;
};

struct UploadCase {
  const char* name;
  std::vector<uint8_t> file;
  int tolerance;  // S3TC decoders may round the interpolated colours differently
};

// GoogleTest finds this overload by argument type and prints the case name instead of the bytes of
// the whole file.
void PrintTo(const UploadCase& c, std::ostream* out) { *out << c.name; }

// The GL fixture is not itself parameterised, so the parameter interface is mixed in beside it.
class TextureUpload : public TextureEngineGl, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(TextureUpload, ReadsBackWithTheRightSizeAndTexels) {
  const UploadCase& c = GetParam();
  // The expected picture comes from reading the same file, not from the pattern that was written.
  // Loss in the JPEG encoder therefore affects both sides alike, and those cases can use a
  // tolerance of 0.
  Picture expected = ReadPicture(c.file);
  // The card decodes block-compressed textures when they are read back, so the expected side is
  // decoded in software to compare texel by texel.
  if (IsBlockCompressed(expected.format)) expected = DecompressDxt(expected);
  const int32_t before = iLoadedTextureMemory;
  TglBitmap2D* texture = Load("t", c.file);
  ASSERT_NE(texture->ID(), 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(iLoadedTextureMemory, before);
  EXPECT_TRUE(texture->GetPicture().empty()) << "the picture is freed once uploaded";

  const TextureImage image = ReadTexture(texture->ID());
  // The sizes are asserted because the loops below index both pictures by the size of the image
  // read back.
  ASSERT_EQ(image.width, expected.width);
  ASSERT_EQ(image.height, expected.height);
  // The counter rises for texels that differ, and the first five are reported, so a wholly wrong
  // 13 x 7 picture does not print 91 failures.
  int mismatches = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (!test::NearRgba(image.At(x, y), ExpectedTexel(expected, x, y), c.tolerance) && ++mismatches <= 5)
        ADD_FAILURE() << "texel " << x << "," << y << ": " << image.At(x, y) << " expected "
                      << ExpectedTexel(expected, x, y);
}

// The odd 13 x 7 size matters: an RGB row is 39 bytes, not a multiple of four, so a mistake in row
// padding or in GL's unpack alignment would shift the texels. The compressed pictures have sides
// that are multiples of the 4 x 4 block.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureUpload,
    ::testing::Values(
        UploadCase{"Bmp", WriteBmp(PatternPicture(13, 7, PixelFormat::Rgb8)), 0},
        UploadCase{"BmpAlpha", WriteBmp(PatternPicture(13, 7, PixelFormat::Rgba8)), 0},
        UploadCase{"Tga", WriteTga(PatternPicture(13, 7, PixelFormat::Rgb8)), 0},
        UploadCase{"TgaRleAlpha", WriteTga(PatternPicture(13, 7, PixelFormat::Rgba8), {.runLength = true, .topDown = false}), 0},
        UploadCase{"Jpeg", WriteJpeg(PatternPicture(13, 7, PixelFormat::Rgb8), 90), 0},
        UploadCase{"JpegGrey", WriteJpeg(PatternPicture(13, 7, PixelFormat::Luminance8), 90), 0},
        UploadCase{"DdsRgba", WriteDds(PatternPicture(13, 7, PixelFormat::Rgba8)), 0},
        UploadCase{"DdsLuminance", WriteDds(PatternPicture(13, 7, PixelFormat::Luminance8)), 0},
        UploadCase{"DdsDxt1", WriteDds(test::NoisyDxtPicture(PixelFormat::Dxt1, 16, 8)), 3},
        UploadCase{"DdsDxt1Alpha", WriteDds(test::NoisyDxtPicture(PixelFormat::Dxt1Alpha, 16, 8)), 3},
        UploadCase{"DdsDxt3", WriteDds(test::NoisyDxtPicture(PixelFormat::Dxt3, 16, 8)), 3},
        UploadCase{"DdsDxt5", WriteDds(test::NoisyDxtPicture(PixelFormat::Dxt5, 16, 12)), 3}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TextureEngineGl, DxtPicturesStayCompressedOnTheCard) {
  if (!epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc")) GTEST_SKIP() << "no S3TC";
  TglBitmap2D* texture = Load("t", WriteDds(test::NoisyDxtPicture(PixelFormat::Dxt5, 16, 8)));
  // The driver reports the format it really stores, so a picture unpacked before the upload would
  // show here as a plain RGBA format.
  EXPECT_EQ(test::TextureLevelParameter(texture->ID(), GL_TEXTURE_INTERNAL_FORMAT),
            GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
}

// The count takes the base level alone, without row padding or mipmaps: 13 x 7 x 3 = 273 bytes,
// then 256 for the RGBA picture, 64 for DXT1 at half a byte per texel, and 512 for the empty
// texture, 1105 in all.
TEST_F(TextureEngineGl, MemoryCountRisesByEachUploadAndReturnsAfterClear) {
  const int32_t start = iLoadedTextureMemory;
  Load("rgb", WriteBmp(PatternPicture(13, 7, PixelFormat::Rgb8)));
  EXPECT_EQ(iLoadedTextureMemory - start, 13 * 7 * 3);
  Load("rgba", WriteTga(PatternPicture(8, 8, PixelFormat::Rgba8)));
  EXPECT_EQ(iLoadedTextureMemory - start, 13 * 7 * 3 + 8 * 8 * 4);
  Load("dxt1", WriteDds(test::NoisyDxtPicture(PixelFormat::Dxt1, 16, 8)));
  EXPECT_EQ(iLoadedTextureMemory - start, 13 * 7 * 3 + 8 * 8 * 4 + 16 * 8 / 2);
  ASSERT_NE(list_.AddEmptyTexture("menu", 16, 8), nullptr);
  EXPECT_EQ(iLoadedTextureMemory - start, 13 * 7 * 3 + 8 * 8 * 4 + 16 * 8 / 2 + 16 * 8 * 4);
  // Uploading again replaces the count of the earlier upload instead of adding to it.
  TglBitmap2D* again = list_.FindTexture("rgb");
  // The entry keeps its place in the list and gets a smaller picture, so its share drops from 273
  // to 12 bytes and the total from 1105 to 844.
  again->LoadFromMemory(WriteBmp(PatternPicture(2, 2, PixelFormat::Rgb8)), 1.0f);
  again->Upload();
  EXPECT_EQ(iLoadedTextureMemory - start, 2 * 2 * 3 + 8 * 8 * 4 + 16 * 8 / 2 + 16 * 8 * 4);

  // The GL name has to be read before Clear, which removes the entry that holds it.
  const GLuint name = list_.FindTexture("rgba")->ID();
  list_.Clear();
  EXPECT_EQ(iLoadedTextureMemory, start);
  EXPECT_FALSE(glIsTexture(name)) << "clearing deletes the GL textures";
}

TEST_F(TextureEngineGl, PngDataRaisesAndTheEntryStaysWithoutGLTexture) {
  TMemoryStream png(test::AsString(test::PngFile()));
  EXPECT_THROW(list_.AddTextureFromStream("p", png, 1.0f), EPictureError);
  TglBitmap2D* entry = list_.FindTexture("p");
  ASSERT_NE(entry, nullptr);
  const int32_t before = iLoadedTextureMemory;
  // With no decoded picture, Upload creates no GL name and leaves the memory count as it was.
  entry->Upload();
  EXPECT_EQ(entry->ID(), 0u);
  EXPECT_EQ(iLoadedTextureMemory, before);
  // Binding it keeps the list's answer: listed, so true, with the target enabled.
  GLint bound = -1;
  EXPECT_TRUE(list_.BindTexture("p", GL_TEXTURE_2D));
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
}

// Fills the lower-left 4 x 4 pixels red and the rest of the frame buffer blue.
void DrawCorner() {
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // glClear obeys the scissor box, so the second clear touches just the corner. The test has to be
  // switched off again, or later clears would be cut to the same 4 x 4 pixels.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 4, 4);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

TEST_F(TextureEngineGl, EmptyTextureCopiesTheLowerLeftOfTheFrameBuffer) {
  DrawCorner();
  TglBitmap2D* texture = list_.AddEmptyTexture("MENU_1", 8, 6);
  ASSERT_NE(texture, nullptr);
  const TextureImage image = ReadTexture(texture->ID());
  ASSERT_EQ(image.width, 8);
  ASSERT_EQ(image.height, 6);
  // Row 0 is the bottom row in both the frame buffer and the texture, so no flip is needed: texel
  // (3, 3) is red, while (4, 3) and (3, 4) are blue.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(image.At(x, y), (x < 4 && y < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255})) << x << "," << y;
  EXPECT_EQ(test::TextureParameter(texture->ID(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(test::TextureParameter(texture->ID(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(test::TextureParameter(texture->ID(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(test::TextureParameter(texture->ID(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  // Left enabled and bound, as a caller that draws into it next expects.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), texture->ID());
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(TextureEngineGl, EmptyTextureSidesBelowTwoBecomeTwo) {
  DrawCorner();
  const int32_t before = iLoadedTextureMemory;
  TglBitmap2D* texture = list_.AddEmptyTexture("MENU_2", 0, 1);
  ASSERT_NE(texture, nullptr);
  const TextureImage image = ReadTexture(texture->ID());
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  // The last texel of the enlarged texture still lies in the red corner, which shows that the copy
  // covers the raised size and not the requested 0 x 1.
  EXPECT_EQ(image.At(1, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(iLoadedTextureMemory - before, 2 * 2 * 4);
  EXPECT_EQ(list_.AddEmptyTexture("MENU_2", 4, 4), nullptr);
  EXPECT_EQ(ReadTexture(texture->ID()).width, 2) << "a taken name leaves the texture alone";
}

// A snapshot of the texture state that a bind can change. The defaulted comparison covers all
// three fields, so a field added here is checked as well.
struct TextureUnitState {
  GLint bound = 0;
  GLboolean enabled = GL_FALSE;
  GLint active = 0;
  bool operator==(const TextureUnitState&) const = default;
};

TextureUnitState CurrentUnitState() {
  TextureUnitState s;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound);
  s.enabled = glIsEnabled(GL_TEXTURE_2D);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
  return s;
}

TEST_F(TextureEngineGl, BindingAnUnknownNameChangesNoState) {
  TglBitmap2D* known = Load("known", WriteBmp(PatternPicture(4, 4, PixelFormat::Rgb8)));
  // Both starting states are tried, since a failed bind that enabled the target would go unnoticed
  // if it was enabled already, and likewise for disabling.
  for (bool enabled : {false, true}) {
    glBindTexture(GL_TEXTURE_2D, known->ID());
    if (enabled) glEnable(GL_TEXTURE_2D); else glDisable(GL_TEXTURE_2D);
    const TextureUnitState before = CurrentUnitState();
    // Starts as a valid pointer to show that a failed bind sets it to null.
    TglBitmap2D* out = known;
    EXPECT_FALSE(list_.BindTexture("unknown", GL_TEXTURE_2D, out));
    EXPECT_EQ(out, nullptr);
    // Differs from the listed name in its first letter only, as look-ups are case-sensitive.
    EXPECT_FALSE(list_.BindTexture("Known", GL_TEXTURE_2D));
    EXPECT_TRUE(CurrentUnitState() == before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(TextureEngineGl, BindingAKnownNameEnablesAndBinds) {
  TglBitmap2D* first = Load("first", WriteBmp(PatternPicture(4, 4, PixelFormat::Rgb8)));
  Load("second", WriteBmp(PatternPicture(4, 4, PixelFormat::Rgb8)));
  // Clears what the uploads may have left behind, so the state checked below can only come from
  // BindTexture.
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  TglBitmap2D* out = nullptr;
  ASSERT_TRUE(list_.BindTexture("first", GL_TEXTURE_2D, out));
  EXPECT_EQ(out, first);
  const TextureUnitState state = CurrentUnitState();
  EXPECT_EQ(static_cast<GLuint>(state.bound), first->ID());
  EXPECT_TRUE(state.enabled);
}

// A textured quad over the whole view shows the texture's colour: the texture is complete (its
// mipmaps exist) whatever its kind, or fixed-function texturing would leave the quad white.
TEST_F(TextureEngineGl, UploadedTexturesAreCompleteForDrawing) {
  Picture solidDxt;  // DXT1 block: both end points pure green, all indices 0
  solidDxt.width = 8;
  solidDxt.height = 8;
  solidDxt.format = PixelFormat::Dxt1;
  // 8 x 8 pixels make four blocks of 4 x 4, each 8 bytes long.
  for (int i = 0; i < 4; ++i) solidDxt.pixels.insert(solidDxt.pixels.end(), {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0});
  const std::pair<const char*, std::vector<uint8_t>> files[] = {
      {"dxt", WriteDds(solidDxt)},
      {"jpeg", WriteJpeg(test::SolidPicture(16, 16, PixelFormat::Rgb8, 0, 255, 0), 95)},
      {"tga", WriteTga(test::SolidPicture(8, 8, PixelFormat::Rgba8, 0, 255, 0, 255))},
  };
  for (const auto& [name, file] : files) {
    Load(name, file);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(list_.BindTexture(name, GL_TEXTURE_2D));
    // Fixed-function texturing multiplies the texture by the current colour by default, so white
    // leaves the texture's own colour.
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    // Switched off again so that the BindTexture call of the next round has to enable the target
    // itself.
    glDisable(GL_TEXTURE_2D);
    EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(kWidth / 2, kHeight / 2), Rgba{0, 255, 0, 255}, 2))
        << name << ": " << test::ReadFramePixel(kWidth / 2, kHeight / 2);
  }
}

}  // namespace
}  // namespace qorvex
