// Texture list behaviour that needs no GL context: names, look-ups, decoding from streams and the
// quality factor (the maximum texture size is 4096 without a context).
#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/texture_engine.h"
#include "platform/picture_writer.h"
#include "support/picture_patterns.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

using test::AsString;
using test::PatternPicture;

// Wraps file bytes in a stream whose position is at the start, where the loader begins to read.
TMemoryStream StreamOf(const std::vector<uint8_t>& bytes) { return TMemoryStream(AsString(bytes)); }

TEST(TextureEngine, SecondTextureUnderATakenNameGivesNilAndKeepsTheFirst) {
  TDGL_Framework_TextureEngine list;
  TglBitmap2D* first = list.AddTexture("wall");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(list.AddTexture("wall"), nullptr);
  TMemoryStream stream = StreamOf(WriteBmp(PatternPicture(4, 4, PixelFormat::Rgb8)));
  EXPECT_EQ(list.AddTextureFromStream("wall", stream, 1.0f), nullptr);
  EXPECT_EQ(stream.Position(), 0) << "a taken name reads nothing";
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.FindTexture("wall"), first);
  // The refused picture must not end up in the entry that already holds the name.
  EXPECT_TRUE(first->GetPicture().empty());
}

TEST(TextureEngine, NamesAreCaseSensitiveAndKeepInsertionOrder) {
  TDGL_Framework_TextureEngine list;
  TglBitmap2D* upper = list.AddTexture("Wall");
  TglBitmap2D* lower = list.AddTexture("wall");
  // The empty string is a name like any other here: it gets its own entry and can be looked up.
  TglBitmap2D* empty = list.AddTexture("");
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf("Wall"), 0);
  EXPECT_EQ(list.IndexOf("wall"), 1);
  EXPECT_EQ(list.IndexOf(""), 2);
  EXPECT_EQ(list.IndexOf("WALL"), -1);
  EXPECT_EQ(list.GetTexture(0), upper);
  // With three entries the valid indices are 0 to 2; one past the end and -1, the answer of a
  // failed IndexOf, both give null.
  EXPECT_EQ(list.GetTexture(3), nullptr);
  EXPECT_EQ(list.GetTexture(-1), nullptr);
  EXPECT_EQ(list.FindTexture("floor"), nullptr);
}

TEST(TextureEngine, NewTexturesRepeatInEveryDirectionAndHaveNoGLName) {
  TDGL_Framework_TextureEngine list;
  TglBitmap2D* texture = list.AddTexture("t");
  // GL never hands out 0 as a texture name, so 0 can stand for a texture that has not been
  // uploaded.
  EXPECT_EQ(texture->ID(), 0u);
  EXPECT_EQ(texture->Target(), static_cast<GLenum>(GL_TEXTURE_2D));
}

TEST(TextureEngine, PngDataRaisesAndTheEmptyEntryStaysListed) {
  TDGL_Framework_TextureEngine list;
  TMemoryStream png = StreamOf(test::PngFile());
  // The entry is listed before the picture is decoded, so the exception leaves it behind without a
  // picture.
  EXPECT_THROW(list.AddTextureFromStream("picture", png, 1.0f), EPictureError);
  ASSERT_EQ(list.IndexOf("picture"), 0);
  EXPECT_TRUE(list.FindTexture("picture")->GetPicture().empty());
  // The name stays taken.
  TMemoryStream bmp = StreamOf(WriteBmp(PatternPicture(4, 4, PixelFormat::Rgb8)));
  EXPECT_EQ(list.AddTextureFromStream("picture", bmp, 1.0f), nullptr);
}

TEST(TextureEngine, ReadsThePictureFromTheStreamPosition) {
  const Picture source = PatternPicture(5, 3, PixelFormat::Rgb8);
  TMemoryStream stream;
  stream.Write("header", 6);
  const std::vector<uint8_t> tga = WriteTga(source);
  stream.Write(tga.data(), static_cast<int64_t>(tga.size()));
  // Writing leaves the position at the end. Moving it to 6, just past the header, checks that the
  // loader starts at the current position and not at byte 0.
  stream.SetPosition(6);
  TDGL_Framework_TextureEngine list;
  TglBitmap2D* texture = list.AddTextureFromStream("t", stream, 1.0f);
  ASSERT_NE(texture, nullptr);
  // TGA keeps the pixels exactly and quality 1.0 does not scale this size, so the bytes can be
  // compared directly.
  EXPECT_EQ(texture->GetPicture().pixels, source.pixels);
}

TEST(TextureEngine, UploadingATextureWithoutPictureDoesNothing) {
  // No GL context exists in this test: any GL call would fail, so this shows that none is made.
  const int32_t before = iLoadedTextureMemory;
  TDGL_Framework_TextureEngine list;
  TglBitmap2D* texture = list.AddTexture("t");
  texture->Upload();
  EXPECT_EQ(texture->ID(), 0u);
  EXPECT_EQ(iLoadedTextureMemory, before);
  // Clearing an entry that has no GL name must also get by without a GL call.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_NE(list.AddTexture("t"), nullptr) << "a cleared name can be used again";
}

// One picture size and quality with the size expected after loading. The writer is a plain
// function pointer, so one test body can cover every file kind.
struct QualityCase {
  const char* name;
  std::vector<uint8_t> (*write)(const Picture&);
  int width, height;
  float quality;
  int expectedWidth, expectedHeight;
};

// These wrappers give the four writers one signature. A function pointer cannot carry default
// arguments, and the JPEG writer also needs its own quality value.
std::vector<uint8_t> Bmp(const Picture& p) { return WriteBmp(p); }
std::vector<uint8_t> Jpeg(const Picture& p) { return WriteJpeg(p, 90); }
std::vector<uint8_t> Tga(const Picture& p) { return WriteTga(p); }
std::vector<uint8_t> Dds(const Picture& p) { return WriteDds(p); }

class TextureQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(TextureQuality, ScalesJpegAndBmpOnly) {
  const QualityCase& c = GetParam();
  TMemoryStream stream = StreamOf(c.write(PatternPicture(c.width, c.height, PixelFormat::Rgb8)));
  TDGL_Framework_TextureEngine list;
  TglBitmap2D* texture = list.AddTextureFromStream("t", stream, c.quality);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), c.expectedWidth);
  EXPECT_EQ(texture->Height(), c.expectedHeight);
  // The decoded picture itself must have the new size, not just the size that the texture reports.
  EXPECT_EQ(texture->GetPicture().width, c.expectedWidth);
}

// A side is multiplied by the quality, rounded, raised to the next power of two and kept between 4
// and 4096. At 0.5, 300 x 200 becomes 150 x 100 and then 256 x 128; at 0.25 it becomes 75 x 50 and
// then 128 x 64. At 2.0, 3000 becomes 6000 and is cut to 4096, while 2 becomes 4. TGA and DDS
// pictures keep even a size such as 12 x 10.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextureQuality,
    ::testing::Values(QualityCase{"FullQualityKeepsAnOddSize", Bmp, 300, 200, 1.0f, 300, 200},
                      QualityCase{"HalfRoundsUpToPowersOfTwo", Bmp, 300, 200, 0.5f, 256, 128},
                      QualityCase{"Quarter", Jpeg, 300, 200, 0.25f, 128, 64},
                      // 33 x 0.5 = 16.5 rounds to even 16 (half up would give 17 and then 32).
                      QualityCase{"TiesRoundToEven", Jpeg, 33, 20, 0.5f, 16, 16},
                      QualityCase{"NeverBelowFour", Bmp, 40, 40, 0.0f, 4, 4},
                      QualityCase{"AbovePowersOfTwoUpToTheLimit", Bmp, 3000, 2, 2.0f, 4096, 4},
                      // Quality 1.0 scales only a picture that does not fit the maximum size.
                      QualityCase{"FullQualityOversized", Bmp, 5000, 3, 1.0f, 4096, 4},
                      QualityCase{"TgaIsNotScaled", Tga, 12, 10, 0.5f, 12, 10},
                      QualityCase{"DdsIsNotScaled", Dds, 12, 10, 0.5f, 12, 10}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace qorvex
