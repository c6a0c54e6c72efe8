/*
 * Turns the top surface of a DDS file into a Picture. ReadDds checks the signature, the two size
 * fields and the surface kind, then the dimensions, before the pixel format flags split the work:
 * with a four-character code the blocks are copied through unchanged, otherwise ReadUncompressed
 * unpacks each pixel with channel masks. Both paths slice the data right after the 128-byte
 * header, so short files are refused before the output is allocated.
 */
#include "platform/picture_dds.h"

#include "platform/channel_mask.h"
#include "platform/picture_bytes.h"

#include <algorithm>

namespace qorvex {

namespace {

constexpr size_t kHeaderSize = 128;  // magic + 124-byte surface description
constexpr uint32_t kFlagAlphaPixels = 0x1;
constexpr uint32_t kFlagAlpha = 0x2;
constexpr uint32_t kFlagFourCC = 0x4;
constexpr uint32_t kFlagRgb = 0x40;
constexpr uint32_t kFlagLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;

// Packs the characters in the order U32 reads them, first one lowest, so "DXT1" becomes 0x31545844
// and compares directly with the file's field.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

PixelFormat CompressedFormat(const PictureBytes& in, uint32_t fourCC, uint32_t flags) {
  if (fourCC == FourCC("DXT1")) return (flags & kFlagAlphaPixels) ? PixelFormat::Dxt1Alpha : PixelFormat::Dxt1;
  if (fourCC == FourCC("DXT3")) return PixelFormat::Dxt3;
  if (fourCC == FourCC("DXT5")) return PixelFormat::Dxt5;
  std::string code;
  // Unprintable bytes become '?' to keep the error message readable. Unsupported never returns, so
  // no format has to be returned after it.
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(fourCC >> (8 * i));
    code += (c >= 32 && c < 127) ? c : '?';
  }
  in.Unsupported("pixel format \"" + code + "\" is not supported");
}

Picture ReadUncompressed(const PictureBytes& in, int width, int height, uint32_t flags) {
  const uint32_t bitCount = in.U32(88);
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    in.Unsupported(std::to_string(bitCount) + " bits per pixel");
  if (!(flags & (kFlagRgb | kFlagLuminance | kFlagAlpha))) in.Unsupported("unknown pixel format");
  const ChannelMask red(in.U32(92)), green(in.U32(96)), blue(in.U32(100));
  // The file's alpha mask counts only if a flag declares alpha; otherwise a mask of 0 is used.
  const ChannelMask alpha((flags & (kFlagAlphaPixels | kFlagAlpha)) ? in.U32(104) : 0);
  const bool luminance = flags & kFlagLuminance;

  Picture picture;
  picture.width = width;
  picture.height = height;
  if (luminance && !alpha.present()) picture.format = PixelFormat::Luminance8;
  else picture.format = alpha.present() ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  const size_t inBytes = bitCount / 8;
  const size_t pixelCount = static_cast<size_t>(width) * height;
  auto data = in.Slice(kHeaderSize, pixelCount * inBytes);
  picture.pixels.resize(PictureByteSize(picture.format, width, height));
  const size_t outBytes = FormatUnitBytes(picture.format);
  for (size_t i = 0; i < pixelCount; ++i) {
    uint32_t pixel = 0;
    // Gathers the bytes lowest first, so 10 20 30 in hex becomes 0x302010 and the masks apply
    // alike at each depth.
    for (size_t b = 0; b < inBytes; ++b) pixel |= uint32_t{data[i * inBytes + b]} << (8 * b);
    uint8_t* out = &picture.pixels[i * outBytes];
    if (luminance) {
      // Grey comes through the red mask alone. The minimum fills either the single Luminance8 byte
      // or R, G and B, leaving the fourth byte for alpha.
      std::fill_n(out, std::min<size_t>(outBytes, 3), red.Extract(pixel));
    } else {
      out[0] = red.Extract(pixel);
      out[1] = green.Extract(pixel);
      out[2] = blue.Extract(pixel);
    }
    if (alpha.present()) out[3] = alpha.Extract(pixel);
  }
  return picture;
}

}  // namespace

bool LooksLikeDds(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 'D' && bytes[1] == 'D' && bytes[2] == 'S' && bytes[3] == ' ';
}

Picture ReadDds(std::span<const uint8_t> bytes) {
  PictureBytes in(bytes, "DDS");
  if (!LooksLikeDds(bytes)) in.Unsupported("no DDS signature");
  if (in.U32(4) != 124 || in.U32(76) != 32) in.Unsupported("bad header size");
  if (in.U32(112) & (kCaps2CubeMap | kCaps2Volume)) in.Unsupported("cube maps and volumes are not supported");
  // Widened to 64 bits so that a claimed side above the int range stays positive and fails the
  // size check, instead of wrapping in the casts below.
  const int64_t height = in.U32(12);
  const int64_t width = in.U32(16);
  CheckPictureSize("DDS", width, height);
  const uint32_t flags = in.U32(80);
  if (!(flags & kFlagFourCC)) return ReadUncompressed(in, static_cast<int>(width), static_cast<int>(height), flags);

  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.format = CompressedFormat(in, in.U32(84), flags);
  auto blocks = in.Slice(kHeaderSize, PictureByteSize(picture.format, picture.width, picture.height));
  picture.pixels.assign(blocks.begin(), blocks.end());
  return picture;
}

}  // namespace qorvex
