/*
 * Decodes a bitmap into packed RGB or RGBA rows. ReadBmp has ReadHeader bring both header families
 * into one BmpHeader, then CheckFormat and CheckPictureSize vet it, and only then are the pixel
 * rows sliced and the output allocated. From there the bit depth picks one of three loops: palette
 * lookup up to 8 bits, a plain channel swap for 24, and channel masks for 16 and 32. All three
 * fetch rows through the same lambda, which hides the stored row order, so output runs from the
 * top down.
 */
#include "platform/picture_bmp.h"

#include "platform/channel_mask.h"
#include "platform/picture_bytes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qorvex {

namespace {

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionAlphaBitFields = 6;
constexpr size_t kFileHeaderSize = 14;

struct BmpHeader {
  int64_t width = 0;
  int64_t height = 0;  // negative: rows stored top-down
  uint32_t bitCount = 0;
  uint32_t compression = kCompressionRgb;
  uint32_t colorsUsed = 0;
  std::array<uint32_t, 4> masks{};  // R, G, B, A
  bool hasMasks = false;
  size_t paletteOffset = 0;
  size_t paletteEntrySize = 4;
};

BmpHeader ReadHeader(const PictureBytes& in) {
  BmpHeader h;
  const uint32_t infoSize = in.U32(14);
  // The core header holds 16-bit unsigned sizes, so its rows are never top-down, and it has no
  // compression or colour-count fields; those keep the BmpHeader defaults.
  if (infoSize == 12) {
    h.width = in.U16(18);
    h.height = in.U16(20);
    if (in.U16(22) != 1) in.Unsupported("plane count is not 1");
    h.bitCount = in.U16(24);
    h.paletteOffset = kFileHeaderSize + 12;
    h.paletteEntrySize = 3;
    return h;
  }
  if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    in.Unsupported("unknown header size " + std::to_string(infoSize));
  h.width = in.I32(18);
  h.height = in.I32(22);
  if (in.U16(26) != 1) in.Unsupported("plane count is not 1");
  h.bitCount = in.U16(28);
  h.compression = in.U32(30);
  h.colorsUsed = in.U32(46);
  h.paletteOffset = kFileHeaderSize + infoSize;
  if (h.compression == kCompressionBitFields || h.compression == kCompressionAlphaBitFields) {
    // Masks start at offset 54 either way: inside a longer header, or straight after a 40-byte one
    // (14 + 40). A fourth, for alpha, is read only for compression 6 or a header of 56 bytes or
    // more; otherwise masks[3] stays 0.
    const size_t maskCount = h.compression == kCompressionAlphaBitFields || infoSize >= 56 ? 4 : 3;
    for (size_t i = 0; i < maskCount; ++i) h.masks[i] = in.U32(54 + 4 * i);
    h.hasMasks = true;
    // A 40-byte header keeps its masks after itself, in front of the palette.
    if (infoSize == 40) h.paletteOffset += 4 * maskCount;
  } else if (h.compression != kCompressionRgb) {
    in.Unsupported("compression " + std::to_string(h.compression) + " is not supported");
  }
  return h;
}

// Lets through only the depths the loops in ReadBmp handle. Refusing 0 here also keeps the later 8
// / bitCount from dividing by zero.
void CheckFormat(const PictureBytes& in, const BmpHeader& h) {
  switch (h.bitCount) {
    case 1: case 4: case 8: case 24:
      if (h.hasMasks) in.Unsupported("bit fields need 16 or 32 bits per pixel");
      break;
    case 16: case 32: break;
    default: in.Unsupported(std::to_string(h.bitCount) + " bits per pixel");
  }
}

std::vector<std::array<uint8_t, 3>> ReadPalette(const PictureBytes& in, const BmpHeader& h) {
  const uint32_t maxEntries = 1u << h.bitCount;
  // A count of 0 stands for the full table, such as 16 entries at 4 bits.
  const uint32_t entries = h.colorsUsed == 0 ? maxEntries : h.colorsUsed;
  // Holds entries to 256 at most, so the slice length below stays small whatever the file claims.
  if (entries > maxEntries) in.Unsupported("palette larger than the bit depth allows");
  auto bytes = in.Slice(h.paletteOffset, entries * h.paletteEntrySize);
  std::vector<std::array<uint8_t, 3>> palette(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = &bytes[i * h.paletteEntrySize];
    palette[i] = {e[2], e[1], e[0]};  // stored blue, green, red
  }
  return palette;
}

// Masks of the pixel formats that carry no bit fields of their own.
std::array<uint32_t, 4> DefaultMasks(uint32_t bitCount) {
  // Five bits per channel, with the top bit ignored.
  if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F, 0};
  return {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
}

uint32_t PackedPixel(const uint8_t* row, int64_t x, uint32_t bitCount) {
  if (bitCount == 16) return uint32_t{row[x * 2]} | uint32_t{row[x * 2 + 1]} << 8;
  const uint8_t* p = row + x * 4;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

bool LooksLikeBmp(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

Picture ReadBmp(std::span<const uint8_t> bytes) {
  PictureBytes in(bytes, "BMP");
  if (!LooksLikeBmp(bytes)) in.Unsupported("no BM signature");
  const BmpHeader h = ReadHeader(in);
  CheckFormat(in, h);
  // Must precede the casts to int and the stride arithmetic, which rely on sides of 1 to 16384.
  // The sign of the height only tells the row order, so its magnitude is checked.
  CheckPictureSize("BMP", h.width, std::llabs(h.height));
  const bool topDown = h.height < 0;
  const int width = static_cast<int>(h.width);
  const int height = static_cast<int>(std::llabs(h.height));

  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
  // gives 4 words, so 16 bytes of which 15 hold pixels.
  const size_t stride = (static_cast<size_t>(width) * h.bitCount + 31) / 32 * 4;
  auto data = in.Slice(in.U32(10), stride * static_cast<size_t>(height));
  auto sourceRow = [&](int y) { return &data[stride * static_cast<size_t>(topDown ? y : height - 1 - y)]; };

  Picture picture;
  picture.width = width;
  picture.height = height;
  if (h.bitCount <= 8) {
    const auto palette = ReadPalette(in, h);
    picture.format = PixelFormat::Rgb8;
    picture.pixels.resize(PictureByteSize(picture.format, width, height));
    const uint32_t perByte = 8 / h.bitCount;
    const uint32_t indexMask = (1u << h.bitCount) - 1;
    uint8_t* out = picture.pixels.data();
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = sourceRow(y);
      for (int x = 0; x < width; ++x, out += 3) {
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives shift 8 - 4 * 2 = 0
        // in byte 1, its low half.
        const uint32_t shift = 8 - h.bitCount * (1 + static_cast<uint32_t>(x) % perByte);
        const uint32_t index = (row[static_cast<uint32_t>(x) / perByte] >> shift) & indexMask;
        // An index past a shortened palette leaves the pixel black, since resize filled the buffer
        // with zeros.
        if (index < palette.size()) std::copy(palette[index].begin(), palette[index].end(), out);
      }
    }
    return picture;
  }
  if (h.bitCount == 24) {
    picture.format = PixelFormat::Rgb8;
    picture.pixels.resize(PictureByteSize(picture.format, width, height));
    uint8_t* out = picture.pixels.data();
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = sourceRow(y);
      for (int x = 0; x < width; ++x, out += 3, row += 3) {
        out[0] = row[2];
        out[1] = row[1];
        out[2] = row[0];
      }
    }
    return picture;
  }

  std::array<uint32_t, 4> masks = h.hasMasks ? h.masks : DefaultMasks(h.bitCount);
  if (!h.hasMasks && h.bitCount == 32) {
    // Plain 32-bit pixels leave the fourth byte undefined; writers that store alpha there fill it,
    // the rest leave zeros, which must not turn the picture invisible.
    bool anyAlpha = false;
    for (int y = 0; y < height && !anyAlpha; ++y)
      for (int x = 0; x < width && !anyAlpha; ++x) anyAlpha = sourceRow(y)[x * 4 + 3] != 0;
    if (anyAlpha) masks[3] = 0xFF000000;
  }
  const ChannelMask red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  picture.format = alpha.present() ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  picture.pixels.resize(PictureByteSize(picture.format, width, height));
  // Three or four bytes, following alpha.present(); the same test guards out[3] below, so an RGB
  // buffer is never written past its pixels.
  const size_t outBytes = FormatUnitBytes(picture.format);
  uint8_t* out = picture.pixels.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = sourceRow(y);
    for (int x = 0; x < width; ++x, out += outBytes) {
      const uint32_t pixel = PackedPixel(row, x, h.bitCount);
      out[0] = red.Extract(pixel);
      out[1] = green.Extract(pixel);
      out[2] = blue.Extract(pixel);
      if (alpha.present()) out[3] = alpha.Extract(pixel);
    }
  }
  return picture;
}

}  // namespace qorvex
