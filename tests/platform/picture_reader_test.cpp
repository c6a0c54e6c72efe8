#include "platform/picture_reader.h"
#include "platform/picture_writer.h"
#include "support/picture_patterns.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qorvex {
namespace {

using test::PatternPicture;

struct RoundTripCase {
  const char* name;
  PixelFormat format;
  PictureKind kind;
  std::vector<uint8_t> (*write)(const Picture&);
  PixelFormat expectedFormat;
};

std::vector<uint8_t> Bmp(const Picture& p) { return WriteBmp(p); }
std::vector<uint8_t> TgaBottomUp(const Picture& p) { return WriteTga(p); }
std::vector<uint8_t> TgaTopDown(const Picture& p) { return WriteTga(p, {.runLength = false, .topDown = true}); }
std::vector<uint8_t> TgaRle(const Picture& p) { return WriteTga(p, {.runLength = true, .topDown = false}); }
std::vector<uint8_t> TgaRleTopDown(const Picture& p) { return WriteTga(p, {.runLength = true, .topDown = true}); }
std::vector<uint8_t> Dds(const Picture& p) { return WriteDds(p); }

class PictureRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Every lossless writer/reader pair gives back the exact pixels, the right way up.
TEST_P(PictureRoundTrip, GivesBackTheExactPixels) {
  const RoundTripCase& c = GetParam();
  // Odd sizes catch row padding; 13 x 7 is not a multiple of anything the formats align to.
  const Picture source = PatternPicture(13, 7, c.format);
  const std::vector<uint8_t> file = c.write(source);
  PictureKind kind = PictureKind::Unknown;
  const Picture decoded = ReadPicture(file, &kind);
  EXPECT_EQ(kind, c.kind);
  ASSERT_EQ(decoded.width, 13);
  ASSERT_EQ(decoded.height, 7);
  ASSERT_EQ(decoded.format, c.expectedFormat);
  if (c.format == c.expectedFormat) {
    EXPECT_EQ(decoded.pixels, source.pixels);
  } else {  // luminance written as RGB
    for (size_t i = 0; i < source.pixels.size(); ++i) EXPECT_EQ(decoded.pixels[i * 3], source.pixels[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureRoundTrip,
    ::testing::Values(RoundTripCase{"BmpRgb", PixelFormat::Rgb8, PictureKind::Bmp, Bmp, PixelFormat::Rgb8},
                      RoundTripCase{"BmpRgba", PixelFormat::Rgba8, PictureKind::Bmp, Bmp, PixelFormat::Rgba8},
                      RoundTripCase{"BmpGrey", PixelFormat::Luminance8, PictureKind::Bmp, Bmp, PixelFormat::Rgb8},
                      RoundTripCase{"TgaRgb", PixelFormat::Rgb8, PictureKind::Tga, TgaBottomUp, PixelFormat::Rgb8},
                      RoundTripCase{"TgaRgbaTopDown", PixelFormat::Rgba8, PictureKind::Tga, TgaTopDown, PixelFormat::Rgba8},
                      RoundTripCase{"TgaRleRgb", PixelFormat::Rgb8, PictureKind::Tga, TgaRle, PixelFormat::Rgb8},
                      RoundTripCase{"TgaRleRgbaTopDown", PixelFormat::Rgba8, PictureKind::Tga, TgaRleTopDown, PixelFormat::Rgba8},
                      RoundTripCase{"DdsRgb", PixelFormat::Rgb8, PictureKind::Dds, Dds, PixelFormat::Rgb8},
                      RoundTripCase{"DdsRgba", PixelFormat::Rgba8, PictureKind::Dds, Dds, PixelFormat::Rgba8},
                      RoundTripCase{"DdsLuminance", PixelFormat::Luminance8, PictureKind::Dds, Dds, PixelFormat::Luminance8}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PictureReader, TgaRunLengthPacketsMayCrossRows) {
  // One run of 8 pixels covering both rows of a 4 x 2 picture, then nothing.
  std::vector<uint8_t> file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 24, 0x20};
  file.insert(file.end(), {0x87, 30, 20, 10});
  const Picture p = ReadPicture(file);
  ASSERT_EQ(p.pixels.size(), 4u * 2 * 3);
  for (size_t i = 0; i < p.pixels.size(); i += 3) {
    EXPECT_EQ(p.pixels[i], 10);
    EXPECT_EQ(p.pixels[i + 1], 20);
    EXPECT_EQ(p.pixels[i + 2], 30);
  }
}

TEST(PictureReader, Tga16BitWithAlphaBit) {
  // 2 x 1, top-down: opaque pure red (A1 R31 G0 B0), then transparent pure blue.
  std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 0x21};
  file.insert(file.end(), {0x00, 0xFC, 0x1F, 0x00});
  const Picture p = ReadPicture(file);
  ASSERT_EQ(p.format, PixelFormat::Rgba8);
  EXPECT_EQ(p.pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 0}));
}

TEST(PictureReader, TgaRightToLeftIsMirrored) {
  std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x30};
  file.insert(file.end(), {1, 2, 3, 4, 5, 6});  // stored B, G, R from the right
  EXPECT_EQ(ReadPicture(file).pixels, (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
}

TEST(PictureReader, TgaSkipsImageIdAndUnusedColourMap) {
  std::vector<uint8_t> file = {3, 1, 2, 0, 0, 2, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20};
  file.insert(file.end(), {'a', 'b', 'c'});              // image ID
  file.insert(file.end(), {9, 9, 9, 8, 8, 8});           // two colour-map entries, unused
  file.insert(file.end(), {30, 20, 10});
  EXPECT_EQ(ReadPicture(file).pixels, (std::vector<uint8_t>{10, 20, 30}));
}

// Data of other kinds is never mistaken for a TGA (which has no signature).
TEST(PictureReader, OtherDataIsUnrecognised) {
  const std::string text = "just some text that is long enough for a header";
  const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<std::vector<uint8_t>> others = {test::PngFile(), gif, {}, std::vector<uint8_t>(text.begin(), text.end())};
  for (const auto& data : others) {
    EXPECT_EQ(DetectPictureKind(data), PictureKind::Unknown);
    EXPECT_THROW(ReadPicture(data), EPictureError);
  }
}

// Headers that are almost a true-colour TGA: each one field off.
TEST(PictureReader, TgaHeaderIsCheckedStrictly) {
  const std::vector<uint8_t> good = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3};
  ASSERT_EQ(DetectPictureKind(good), PictureKind::Tga);
  struct Change {
    size_t offset;
    uint8_t value;
  };
  const Change changes[] = {
      {2, 1},     // colour-mapped
      {2, 3},     // grey
      {2, 9},     // colour-mapped RLE
      {1, 2},     // colour-map type out of range
      {5, 4},     // colour-map length without a colour map
      {16, 8},    // 8 bits per pixel
      {16, 15},   // 15 bits per pixel
      {17, 8},    // alpha bits on a 24-bit picture
      {17, 0x40}, // interleaving bits
      {12, 0},    // width 0 (with height byte 13 zero)
  };
  for (const Change& change : changes) {
    std::vector<uint8_t> bad = good;
    bad[change.offset] = change.value;
    EXPECT_EQ(DetectPictureKind(bad), PictureKind::Unknown) << "offset " << change.offset;
  }
}

// BMP variants built by hand: palettes, 16-bit, top-down rows.
class BmpBuilder {
 public:
  BmpBuilder(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0) {
    header_ = {'B', 'M'};
    U32(0);  // file size, unused
    U32(0);
    U32(0);  // data offset, set in Finish
    U32(40);
    U32(static_cast<uint32_t>(width));
    U32(static_cast<uint32_t>(height));
    U16(1);
    U16(bits);
    U32(compression);
    U32(0);
    U32(0);
    U32(0);
    U32(0);  // colours used
    U32(0);
  }
  BmpBuilder& ColorsUsed(uint32_t count) {
    std::memcpy(&header_[46], &count, 4);
    return *this;
  }
  BmpBuilder& Palette(std::initializer_list<uint8_t> bgrx) {
    header_.insert(header_.end(), bgrx);
    return *this;
  }
  BmpBuilder& Masks(std::initializer_list<uint32_t> masks) {
    for (uint32_t m : masks) U32(m);
    return *this;
  }
  std::vector<uint8_t> Finish(std::initializer_list<uint8_t> rows) {
    std::vector<uint8_t> file = header_;
    const uint32_t offset = static_cast<uint32_t>(file.size());
    std::memcpy(&file[10], &offset, 4);
    file.insert(file.end(), rows);
    return file;
  }

 private:
  void U16(uint16_t v) { header_.insert(header_.end(), {uint8_t(v), uint8_t(v >> 8)}); }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  std::vector<uint8_t> header_;
};

struct BmpCase {
  const char* name;
  std::vector<uint8_t> file;
  PixelFormat format;
  std::vector<uint8_t> pixels;  // top-down
};

class BmpVariants : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpVariants, Decode) {
  const Picture p = ReadPicture(GetParam().file);
  EXPECT_EQ(p.format, GetParam().format);
  EXPECT_EQ(p.pixels, GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpVariants,
    ::testing::Values(
        // 1 bit, 3 x 2, bottom-up: bottom row 1,0,1 and top row 0,1,1; rows padded to 4 bytes.
        BmpCase{"OneBit",
                BmpBuilder(3, 2, 1).Palette({0, 0, 0, 0, 255, 255, 255, 0}).Finish({0xA0, 0, 0, 0, 0x60, 0, 0, 0}),
                PixelFormat::Rgb8,
                {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255}},
        // 4 bit with two palette entries used; index 5 lies outside the palette and gives black.
        BmpCase{"FourBitShortPalette",
                BmpBuilder(2, 1, 4).ColorsUsed(2).Palette({10, 20, 30, 0, 40, 50, 60, 0}).Finish({0x15, 0, 0, 0}),
                PixelFormat::Rgb8,
                {60, 50, 40, 0, 0, 0}},
        // 8 bit, top-down (negative height).
        BmpCase{"EightBitTopDown",
                BmpBuilder(1, -2, 8).ColorsUsed(2).Palette({1, 2, 3, 0, 4, 5, 6, 0}).Finish({1, 0, 0, 0, 0, 0, 0, 0}),
                PixelFormat::Rgb8,
                {6, 5, 4, 3, 2, 1}},
        // 16 bit 5-5-5: pure green, then white.
        BmpCase{"SixteenBit", BmpBuilder(2, 1, 16).Finish({0xE0, 0x03, 0xFF, 0x7F}), PixelFormat::Rgb8,
                {0, 255, 0, 255, 255, 255}},
        // 16 bit 5-6-5 through bit fields after a 40-byte header.
        BmpCase{"SixteenBitFields", BmpBuilder(1, 1, 16, 3).Masks({0xF800, 0x07E0, 0x001F}).Finish({0x1F, 0x00, 0, 0}),
                PixelFormat::Rgb8,
                {0, 0, 255}},
        // 32 bit plain with zero fourth bytes: stays opaque.
        BmpCase{"ThirtyTwoBitNoAlpha", BmpBuilder(1, 1, 32).Finish({3, 2, 1, 0}), PixelFormat::Rgb8, {1, 2, 3}},
        // 32 bit plain whose fourth bytes carry alpha.
        BmpCase{"ThirtyTwoBitAlpha", BmpBuilder(2, 1, 32).Finish({3, 2, 1, 0, 6, 5, 4, 128}), PixelFormat::Rgba8,
                {1, 2, 3, 0, 4, 5, 6, 128}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PictureReader, CoreHeaderBmp) {
  // 12-byte header, 24 bits, 1 x 1.
  std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0};
  file.insert(file.end(), {7, 8, 9, 0});
  EXPECT_EQ(ReadPicture(file).pixels, (std::vector<uint8_t>{9, 8, 7}));
}

TEST(PictureReader, JpegKeepsColoursWithinCompressionError) {
  const Picture source = test::SolidPicture(16, 16, PixelFormat::Rgb8, 200, 40, 90);
  PictureKind kind{};
  const Picture decoded = ReadPicture(WriteJpeg(source, 95), &kind);
  EXPECT_EQ(kind, PictureKind::Jpeg);
  ASSERT_EQ(decoded.format, PixelFormat::Rgb8);
  ASSERT_EQ(decoded.pixels.size(), source.pixels.size());
  for (size_t i = 0; i < source.pixels.size(); ++i) EXPECT_NEAR(decoded.pixels[i], source.pixels[i], 4) << i;
}

TEST(PictureReader, GreyJpegGivesLuminance) {
  const Picture decoded = ReadPicture(WriteJpeg(test::SolidPicture(8, 8, PixelFormat::Luminance8, 77, 0, 0), 90));
  EXPECT_EQ(decoded.format, PixelFormat::Luminance8);
  ASSERT_EQ(decoded.pixels.size(), 64u);
  EXPECT_NEAR(decoded.pixels[20], 77, 2);
}

TEST(PictureReader, DdsDxtBlocksStayCompressed) {
  Picture dxt5;
  dxt5.width = 8;
  dxt5.height = 4;
  dxt5.format = PixelFormat::Dxt5;
  dxt5.pixels.resize(32);
  for (size_t i = 0; i < dxt5.pixels.size(); ++i) dxt5.pixels[i] = static_cast<uint8_t>(i * 5);
  const Picture decoded = ReadPicture(WriteDds(dxt5));
  EXPECT_EQ(decoded.format, PixelFormat::Dxt5);
  EXPECT_EQ(decoded.pixels, dxt5.pixels);
}

}  // namespace
}  // namespace qorvex
