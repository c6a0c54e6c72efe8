/*
 * Turns a block-compressed picture into four-byte pixels, one 4 x 4 block at a time. Two stored
 * end points give a palette, and each texel picks its entry by a small index. Colours come first;
 * for two of the formats a separate alpha part then overwrites the alpha of the same 16 texels.
 * The finished block is copied into the result, less whatever lies beyond the picture's edge.
 */
#include "platform/dxt_decoder.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace qorvex {

namespace {

using Texel = std::array<uint8_t, 4>;

// The top bits of each channel are repeated in the freed low bits so that full intensity stays
// full: red 31 becomes 248 | 7 = 255, red 16 becomes 128 | 4 = 132.
Texel Expand565(unsigned c) {
  const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
          static_cast<uint8_t>(b << 3 | b >> 2), 255};
}

Texel Mix(const Texel& a, const Texel& b, unsigned wa, unsigned wb) {
  Texel t{};
  for (int i = 0; i < 3; ++i) t[i] = static_cast<uint8_t>((a[i] * wa + b[i] * wb) / (wa + wb));
  t[3] = 255;
  return t;
}

// Colour part of a block (8 bytes) into 16 texels, alpha left at 255 except DXT1's transparent
// entry. `alwaysFourColors` holds for DXT3 and DXT5, whose colour blocks ignore the order of the
// two end points.
void DecodeColors(const uint8_t* block, bool alwaysFourColors, bool punchThroughAlpha, Texel (&out)[16]) {
  const unsigned c0 = block[0] | block[1] << 8;
  const unsigned c1 = block[2] | block[3] << 8;
  std::array<Texel, 4> palette{Expand565(c0), Expand565(c1), {}, {}};
  // Equal end points take the second branch too, unless alwaysFourColors is set.
  if (alwaysFourColors || c0 > c1) {
    palette[2] = Mix(palette[0], palette[1], 2, 1);
    palette[3] = Mix(palette[0], palette[1], 1, 2);
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1);
    palette[3] = {0, 0, 0, static_cast<uint8_t>(punchThroughAlpha ? 0 : 255)};
  }
  const uint32_t indices = block[4] | block[5] << 8 | block[6] << 16 | uint32_t{block[7]} << 24;
  for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeExplicitAlpha(const uint8_t* block, Texel (&out)[16]) {
  // Two texels share a byte, the low half first; 17 stretches 0..15 to 0..255, so 8 becomes 136.
  for (int i = 0; i < 16; ++i) out[i][3] = static_cast<uint8_t>(((block[i / 2] >> (4 * (i % 2))) & 15) * 17);
}

void DecodeInterpolatedAlpha(const uint8_t* block, Texel (&out)[16]) {
  const unsigned a0 = block[0], a1 = block[1];
  std::array<uint8_t, 8> alpha{static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
  // The order of the end points selects the table: 200 and 60 give six steps between them, the
  // first (6 x 200 + 60) / 7 = 180; 50 and 100 give four, the first (4 x 50 + 100) / 5 = 60.
  if (a0 > a1) {
    for (unsigned i = 1; i <= 6; ++i) alpha[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (unsigned i = 1; i <= 4; ++i) alpha[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1) / 5);
    alpha[6] = 0;
    alpha[7] = 255;
  }
  uint64_t bits = 0;
  // Indices of 3 bits cross byte borders (texel 2 uses bits 6 to 8), so the six bytes are joined
  // first.
  for (int i = 0; i < 6; ++i) bits |= uint64_t{block[2 + i]} << (8 * i);
  for (int i = 0; i < 16; ++i) out[i][3] = alpha[(bits >> (3 * i)) & 7];
}

}  // namespace

Picture DecompressDxt(const Picture& picture) {
  assert(IsBlockCompressed(picture.format));
  Picture result;
  result.width = picture.width;
  result.height = picture.height;
  result.format = PixelFormat::Rgba8;
  result.pixels.resize(PictureByteSize(result.format, picture.width, picture.height));
  const size_t blockBytes = FormatUnitBytes(picture.format);
  const int blocksWide = (picture.width + 3) / 4;
  const int blocksHigh = (picture.height + 3) / 4;
  const bool hasAlphaBlock = blockBytes == 16;
  for (int by = 0; by < blocksHigh; ++by) {
    for (int bx = 0; bx < blocksWide; ++bx) {
      const uint8_t* block = &picture.pixels[(static_cast<size_t>(by) * blocksWide + bx) * blockBytes];
      Texel texels[16];
      // Must run before the alpha decoders: it writes all four channels and would reset their
      // alpha.
      DecodeColors(block + (hasAlphaBlock ? 8 : 0), hasAlphaBlock, picture.format == PixelFormat::Dxt1Alpha, texels);
      if (picture.format == PixelFormat::Dxt3) DecodeExplicitAlpha(block, texels);
      if (picture.format == PixelFormat::Dxt5) DecodeInterpolatedAlpha(block, texels);
      for (int i = 0; i < 16; ++i) {
        const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // A picture 5 wide has 2 blocks per row; columns 5 to 7 of the second are padding.
        if (x >= picture.width || y >= picture.height) continue;
        const size_t at = (static_cast<size_t>(y) * picture.width + x) * 4;
        std::copy(texels[i].begin(), texels[i].end(), &result.pixels[at]);
      }
    }
  }
  return result;
}

}  // namespace qorvex
