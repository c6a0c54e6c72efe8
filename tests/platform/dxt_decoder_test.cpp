#include "platform/dxt_decoder.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

Picture OneBlock(PixelFormat format, std::vector<uint8_t> block, int width = 4, int height = 4) {
  Picture p;
  p.width = width;
  p.height = height;
  p.format = format;
  p.pixels = std::move(block);
  return p;
}

std::array<uint8_t, 4> Texel(const Picture& p, int x, int y) {
  const uint8_t* t = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  return {t[0], t[1], t[2], t[3]};
}

using Texel4 = std::array<uint8_t, 4>;

TEST(DxtDecoder, Dxt1FourColourMode) {
  // c0 = red (0xF800) > c1 = blue (0x001F); indices 0, 1, 2, 3 across the first row.
  const Picture p = DecompressDxt(OneBlock(PixelFormat::Dxt1, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0}));
  EXPECT_EQ(Texel(p, 0, 0), (Texel4{255, 0, 0, 255}));
  EXPECT_EQ(Texel(p, 1, 0), (Texel4{0, 0, 255, 255}));
  EXPECT_EQ(Texel(p, 2, 0), (Texel4{170, 0, 85, 255}));
  EXPECT_EQ(Texel(p, 3, 0), (Texel4{85, 0, 170, 255}));
  EXPECT_EQ(Texel(p, 0, 1), (Texel4{255, 0, 0, 255}));
}

TEST(DxtDecoder, Dxt1ThreeColourModeWithAndWithoutAlpha) {
  // c0 = blue < c1 = red: index 2 is the mean, index 3 black (transparent with 1-bit alpha).
  const std::vector<uint8_t> block = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  const Picture opaque = DecompressDxt(OneBlock(PixelFormat::Dxt1, block));
  EXPECT_EQ(Texel(opaque, 2, 0), (Texel4{127, 0, 127, 255}));
  EXPECT_EQ(Texel(opaque, 3, 0), (Texel4{0, 0, 0, 255}));
  const Picture alpha = DecompressDxt(OneBlock(PixelFormat::Dxt1Alpha, block));
  EXPECT_EQ(Texel(alpha, 3, 0), (Texel4{0, 0, 0, 0}));
}

TEST(DxtDecoder, Dxt3ExplicitAlphaAndAlwaysFourColours) {
  std::vector<uint8_t> block = {0x0F, 0xF0, 0, 0, 0, 0, 0, 0};  // alpha 15, 0, 0, 15 on the first row
  block.insert(block.end(), {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0});  // c0 < c1, still four colours
  const Picture p = DecompressDxt(OneBlock(PixelFormat::Dxt3, block));
  EXPECT_EQ(Texel(p, 0, 0), (Texel4{0, 0, 255, 255}));
  EXPECT_EQ(Texel(p, 1, 0), (Texel4{255, 0, 0, 0}));
  EXPECT_EQ(Texel(p, 3, 0), (Texel4{170, 0, 85, 255}));
}

TEST(DxtDecoder, Dxt5InterpolatedAlphaInBothModes) {
  // a0 = 255 > a1 = 0: eight steps; indices 0..7 over the first eight texels (3 bits each).
  std::vector<uint8_t> eight = {255, 0, 0x88, 0xC6, 0xFA, 0, 0, 0};
  eight.insert(eight.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  const Picture p = DecompressDxt(OneBlock(PixelFormat::Dxt5, eight));
  const uint8_t expected[8] = {255, 0, 218, 182, 145, 109, 72, 36};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Texel(p, i % 4, i / 4)[3], expected[i]) << i;
  // a0 = 0 <= a1 = 200: six steps plus 0 and 255.
  std::vector<uint8_t> six = {0, 200, 0x88, 0xC6, 0xFA, 0, 0, 0};
  six.insert(six.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  const Picture q = DecompressDxt(OneBlock(PixelFormat::Dxt5, six));
  const uint8_t expectedSix[8] = {0, 200, 40, 80, 120, 160, 0, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Texel(q, i % 4, i / 4)[3], expectedSix[i]) << i;
}

TEST(DxtDecoder, PartialBlocksAtTheEdgesAreCut) {
  // A 6 x 2 picture takes two blocks across; only the texels inside the picture are written.
  std::vector<uint8_t> blocks = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  const Picture p = DecompressDxt(OneBlock(PixelFormat::Dxt1, blocks, 6, 2));
  ASSERT_EQ(p.pixels.size(), 6u * 2 * 4);
  EXPECT_EQ(Texel(p, 3, 1), (Texel4{255, 0, 0, 255}));
  EXPECT_EQ(Texel(p, 4, 0), (Texel4{0, 0, 255, 255}));
  EXPECT_EQ(Texel(p, 5, 1), (Texel4{0, 0, 255, 255}));
}

}  // namespace
}  // namespace qorvex
