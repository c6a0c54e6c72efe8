// Malformed pictures: every reader raises EPictureError for data it cannot decode, without
// crashing, reading out of bounds (the sanitizer build checks) or allocating what the file merely
// claims.
#include "support/allocation_tracker.h"
#include "platform/picture_reader.h"
#include "platform/picture_writer.h"
#include "support/picture_patterns.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qorvex {
namespace {

using test::PatternPicture;
using Bytes = std::vector<uint8_t>;

// BMP, TGA and DDS headers store numbers with the low byte first, so 300 becomes 2C 01. Both at
// and at + 1 must lie inside b, as nothing checks them.
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
// b is a copy, so the shared sample files stay whole. size must not exceed the length, as resize
// would then add zero bytes.
Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

const Bytes kBmp = WriteBmp(PatternPicture(6, 4, PixelFormat::Rgb8));
const Bytes kTga = WriteTga(PatternPicture(6, 4, PixelFormat::Rgb8));
const Bytes kTgaRle = WriteTga(PatternPicture(6, 4, PixelFormat::Rgba8), {.runLength = true, .topDown = false});
const Bytes kDds = WriteDds(PatternPicture(6, 4, PixelFormat::Rgba8));
const Bytes kDxt = WriteDds(test::NoisyDxtPicture(PixelFormat::Dxt5, 8, 8));
const Bytes kJpeg = WriteJpeg(PatternPicture(16, 16, PixelFormat::Rgb8), 80);

// Offset of the first byte after the JPEG marker FF `code`.
size_t JpegMarker(const Bytes& b, uint8_t code) {
  // Writing the bound as i + 1 avoids an unsigned wrap for empty data. A miss fails the test and
  // still returns an offset, 0.
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == code) return i + 2;
  ADD_FAILURE() << "no marker " << int(code);
  return 0;
}

Bytes JpegWithSize(uint16_t width, uint16_t height) {
  Bytes b = kJpeg;
  const size_t sof = JpegMarker(b, 0xC0);  // length(2) precision(1) height(2) width(2), big-endian
  // JPEG stores the high byte first, so Put16 does not fit: 65000 becomes FD E8.
  b[sof + 3] = static_cast<uint8_t>(height >> 8);
  b[sof + 4] = static_cast<uint8_t>(height);
  b[sof + 5] = static_cast<uint8_t>(width >> 8);
  b[sof + 6] = static_cast<uint8_t>(width);
  return b;
}

struct MalformedCase {
  const char* name;
  Bytes data;
};
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

std::vector<MalformedCase> Cases() {
  std::vector<MalformedCase> cases;
  auto add = [&](const char* name, Bytes data) { cases.push_back({name, std::move(data)}); };
  auto bmp = [](auto change) { Bytes b = kBmp; change(b); return b; };
  auto tga = [](const Bytes& base, auto change) { Bytes b = base; change(b); return b; };
  auto dds = [](const Bytes& base, auto change) { Bytes b = base; change(b); return b; };

  add("BmpSignatureOnly", Cut(kBmp, 2));
  add("BmpHeaderCut", Cut(kBmp, 20));
  add("BmpPixelsCut", Cut(kBmp, kBmp.size() - 1));
  add("BmpUnknownHeaderSize", bmp([](Bytes& b) { Put32(b, 14, 99); }));
  add("BmpZeroWidth", bmp([](Bytes& b) { Put32(b, 18, 0); }));
  add("BmpNegativeWidth", bmp([](Bytes& b) { Put32(b, 18, static_cast<uint32_t>(-5)); }));
  add("BmpZeroHeight", bmp([](Bytes& b) { Put32(b, 22, 0); }));
  // A negative height means rows from the top. This lowest 32-bit value has no positive
  // counterpart, so negating it would overflow.
  add("BmpLowestHeight", bmp([](Bytes& b) { Put32(b, 22, 0x80000000u); }));
  add("BmpHugeSides", bmp([](Bytes& b) { Put32(b, 18, 1000000); Put32(b, 22, 1000000); }));
  add("BmpTooManyPixels", bmp([](Bytes& b) { Put32(b, 18, 16000); Put32(b, 22, 16000); }));
  // 4000 x 4000 pixels at 3 bytes are 48 million bytes, so the file's length has to be compared
  // with the claim before the buffer is made.
  add("BmpClaimsLargeButHasNoData", bmp([](Bytes& b) { Put32(b, 18, 4000); Put32(b, 22, 4000); }));
  // A check that adds the 80 pixel bytes to this offset in 32 bits would wrap round to 64 and
  // pass.
  add("BmpDataOffsetPastEnd", bmp([](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); }));
  add("BmpRunLength", bmp([](Bytes& b) { Put32(b, 30, 1); }));
  add("BmpTwoBits", bmp([](Bytes& b) { Put16(b, 28, 2); }));
  add("BmpTwoPlanes", bmp([](Bytes& b) { Put16(b, 26, 2); }));
  add("BmpBitFieldsOn24Bits", bmp([](Bytes& b) { Put32(b, 30, 3); }));
  add("BmpPaletteTooLarge", bmp([](Bytes& b) { Put16(b, 28, 8); Put32(b, 46, 300); }));
  // 256 entries of 4 bytes need 1024 bytes, while a file of 70 has at most 16 left after its 54
  // bytes of headers.
  add("BmpPalettePastEnd", bmp([](Bytes& b) { Put16(b, 28, 8); Put32(b, 46, 256); b.resize(70); }));

  add("TgaHeaderCut", Cut(kTga, 17));
  add("TgaPixelsCut", Cut(kTga, kTga.size() - 1));
  add("TgaLargestSides", tga(kTga, [](Bytes& b) { Put16(b, 12, 65535); Put16(b, 14, 65535); }));
  add("TgaClaimsLargeButHasNoData", tga(kTga, [](Bytes& b) { Put16(b, 12, 4000); Put16(b, 14, 4000); }));
  add("TgaRleRunsOut", Cut(kTgaRle, kTgaRle.size() - 2));
  // A run of up to 128 pixels takes only 5 bytes here, so the file length does not give the
  // picture size directly, yet 33,554,432 pixels need at least 262,144 packets.
  add("TgaRleClaimsLarge", tga(kTgaRle, [](Bytes& b) { Put16(b, 12, 16384); Put16(b, 14, 2048); }));
  add("TgaIdPastEnd", tga(kTga, [](Bytes& b) { b[0] = 255; b.resize(40); }));
  add("TgaColourMapPastEnd", tga(kTga, [](Bytes& b) { b[1] = 1; Put16(b, 5, 65535); b[7] = 32; }));

  add("DdsSignatureOnly", Cut(kDds, 4));
  add("DdsHeaderCut", Cut(kDds, 127));
  add("DdsPixelsCut", Cut(kDds, kDds.size() - 1));
  add("DdsBlocksCut", Cut(kDxt, kDxt.size() - 1));
  add("DdsBadHeaderSize", dds(kDds, [](Bytes& b) { Put32(b, 4, 100); }));
  add("DdsZeroWidth", dds(kDds, [](Bytes& b) { Put32(b, 16, 0); }));
  // Rounding such a side up to whole blocks as (side + 3) / 4 wraps to 0 in 32 bits, which would
  // make the picture seem empty.
  add("DdsHugeSides", dds(kDxt, [](Bytes& b) { Put32(b, 12, 0xFFFFFFFFu); Put32(b, 16, 0xFFFFFFFFu); }));
  add("DdsClaimsLargeButHasNoData", dds(kDxt, [](Bytes& b) { Put32(b, 12, 4096); Put32(b, 16, 4096); }));
  add("DdsUnknownFourCC", dds(kDxt, [](Bytes& b) { std::memcpy(&b[84], "ATI2", 4); }));
  add("DdsDx10Header", dds(kDxt, [](Bytes& b) { std::memcpy(&b[84], "DX10", 4); }));
  add("DdsCubeMap", dds(kDds, [](Bytes& b) { Put32(b, 112, 0x200); }));
  add("DdsVolume", dds(kDds, [](Bytes& b) { Put32(b, 112, 0x200000); }));
  add("DdsOddBitCount", dds(kDds, [](Bytes& b) { Put32(b, 88, 12); }));
  add("DdsNoPixelKind", dds(kDds, [](Bytes& b) { Put32(b, 80, 0); }));

  add("JpegSignatureOnly", Cut(kJpeg, 3));
  add("JpegHeaderCut", Cut(kJpeg, 30));
  add("JpegEndWithoutImage", Bytes{0xFF, 0xD8, 0xFF, 0xD9});
  // libjpeg accepts sides up to 65500, so it would not refuse these by itself; the pixels would
  // need over 12 billion bytes.
  add("JpegLargestSides", JpegWithSize(65000, 65000));
  add("JpegTooManyPixels", JpegWithSize(16000, 16000));
  add("JpegZeroHeight", JpegWithSize(16, 0));
  Bytes badHuffman = kJpeg;
  const size_t dht = JpegMarker(badHuffman, 0xC4);
  std::fill_n(&badHuffman[dht + 3], 16, 0xFF);  // code counts summing past 256
  add("JpegBadHuffmanTable", badHuffman);
  return cases;
}

class MalformedPicture : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedPicture, RaisesWithoutLargeAllocation) {
  // The tracker starts before the read and reports the largest single request. The limit is 1 MiB,
  // while the smallest of the large claims above, 4096 x 4096 in DXT5, would ask for 16 MiB.
  test::AllocationTracker tracker;
  EXPECT_THROW(ReadPicture(GetParam().data), EPictureError);
  EXPECT_LT(tracker.largest(), size_t{1} << 20);
}

// The check above is only as good as the tracker: it must see a decoder's pixel buffer.
TEST(MalformedPicture, TrackerSeesAPixelBuffer) {
  // Built before the tracker exists, so the writer's own buffers do not count.
  const Bytes large = WriteTga(test::SolidPicture(1024, 512, PixelFormat::Rgba8, 1, 2, 3));
  test::AllocationTracker tracker;
  ReadPicture(large);
  EXPECT_GE(tracker.largest(), size_t{1024} * 512 * 4);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedPicture, ::testing::ValuesIn(Cases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Cutting a file anywhere never crashes: uncompressed formats need every byte, so every cut
// raises; a JPEG cut inside its scan data still decodes to its full size, libjpeg filling the rest.
TEST(MalformedPicture, EveryCutRaisesOrDecodesTheWholeSize) {
  for (const Bytes* file : {&kBmp, &kTga, &kTgaRle, &kDds, &kDxt}) {
    // Size 0 covers an empty file, and the loop ends one byte short of the whole file.
    for (size_t size = 0; size < file->size(); ++size)
      EXPECT_THROW(ReadPicture(Cut(*file, size)), EPictureError) << "cut at " << size;
  }
  // Both outcomes are accepted, since a cut may fall in the headers or in the scan; a decoded
  // picture must still hold all 768 bytes.
  for (size_t size = 0; size < kJpeg.size(); ++size) {
    try {
      const Picture p = ReadPicture(Cut(kJpeg, size));
      EXPECT_EQ(p.width, 16);
      EXPECT_EQ(p.height, 16);
      EXPECT_EQ(p.pixels.size(), 16u * 16 * 3);
    } catch (const EPictureError&) {
    }
  }
}

}  // namespace
}  // namespace qorvex
