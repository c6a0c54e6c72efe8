/*
 * Recognises TGA bytes and decodes them into a Picture with rows top-down and pixels left to
 * right. ReadTga tests the header, checks the size, then takes the stored pixels either as a view
 * of the input or as a buffer unpacked by DecodeRle. Those pixels stay in file order until the
 * last loop, which applies the orientation bits and converts each pixel through ConvertPixel.
 * ParseHeader reads fixed offsets without a length check, so LooksLikeTga tests the size before
 * calling it.
 */
#include "platform/picture_tga.h"

#include "platform/picture_bytes.h"

#include <algorithm>

namespace qorvex {

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kTypeTrueColor = 2;
constexpr uint8_t kTypeTrueColorRle = 10;
constexpr uint8_t kDescriptorRightToLeft = 0x10;
constexpr uint8_t kDescriptorTopToBottom = 0x20;

struct TgaHeader {
  uint8_t idLength = 0;
  uint8_t colorMapType = 0;
  uint8_t imageType = 0;
  uint16_t colorMapLength = 0;
  uint8_t colorMapEntryBits = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixelBits = 0;
  uint8_t descriptor = 0;

  // The low four bits of the descriptor; the next two hold the orientation.
  uint8_t alphaBits() const { return descriptor & 0x0F; }
  size_t pixelBytes() const { return pixelBits / 8u; }
  // Colour-map entries take whole bytes: with a 10-byte ID and 256 entries of 24 bits the pixels
  // start at 18 + 10 + 768 = 796. Entries of 15 bits round up to 2 bytes.
  size_t dataOffset() const { return kHeaderSize + idLength + size_t{colorMapLength} * ((colorMapEntryBits + 7u) / 8u); }
};

TgaHeader ParseHeader(std::span<const uint8_t> b) {
  TgaHeader h;
  h.idLength = b[0];
  h.colorMapType = b[1];
  h.imageType = b[2];
  // 16-bit fields are little-endian: bytes 0x2C, 0x01 give 300.
  h.colorMapLength = static_cast<uint16_t>(b[5] | b[6] << 8);
  h.colorMapEntryBits = b[7];
  h.width = static_cast<uint16_t>(b[12] | b[13] << 8);
  h.height = static_cast<uint16_t>(b[14] | b[15] << 8);
  h.pixelBits = b[16];
  h.descriptor = b[17];
  return h;
}

bool ValidHeader(const TgaHeader& h) {
  if (h.imageType != kTypeTrueColor && h.imageType != kTypeTrueColorRle) return false;
  // A true-colour picture may carry a colour map it does not use; its fields must still be sane.
  if (h.colorMapType == 0) {
    if (h.colorMapLength != 0) return false;
  } else if (h.colorMapType == 1) {
    if (h.colorMapEntryBits != 15 && h.colorMapEntryBits != 16 && h.colorMapEntryBits != 24 &&
        h.colorMapEntryBits != 32)
      return false;
  } else {
    return false;
  }
  // With both sides at least 1, the mirrored indexes in ReadTga (height - 1 - y) cannot wrap.
  if (h.width == 0 || h.height == 0) return false;
  if (h.descriptor & 0xC0) return false;  // interleaving: reserved, always zero
  switch (h.pixelBits) {
    case 16: return h.alphaBits() <= 1;
    case 24: return h.alphaBits() == 0;
    case 32: return h.alphaBits() == 0 || h.alphaBits() == 8;
    default: return false;
  }
}

// Converts one stored pixel (B, G, R[, A] or 16-bit A1R5G5B5) to RGB(A).
void ConvertPixel(const uint8_t* in, const TgaHeader& h, uint8_t* out) {
  switch (h.pixelBits) {
    case 16: {
      const unsigned v = in[0] | in[1] << 8;
      // Stretches 0..31 to 0..255 so that full intensity stays full: 31 gives 255, 16 gives 131.
      out[0] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
      out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
      out[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
      // The top bit counts as alpha only when the header declares one alpha bit; otherwise the
      // pixel is opaque.
      out[3] = h.alphaBits() == 1 ? ((v & 0x8000) ? 255 : 0) : 255;
      break;
    }
    // Writes three bytes only, matching the Rgb8 output that ReadTga chooses for 24 bits.
    case 24:
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      break;
    default:
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = h.alphaBits() == 8 ? in[3] : 255;
  }
}

// Unpacks the run-length packets into width * height stored pixels (packets may cross rows).
std::vector<uint8_t> DecodeRle(const PictureBytes& in, const TgaHeader& h, size_t pixelCount) {
  const size_t pixelBytes = h.pixelBytes();
  // Each packet of 1 + pixelBytes bytes gives at most 128 pixels: refuse before allocating when
  // the file cannot hold enough packets.
  const size_t minimumBytes = (pixelCount + 127) / 128 * (1 + pixelBytes);
  // The min keeps the unsigned subtraction from wrapping when the data offset lies past the end of
  // the input.
  if (in.size() - std::min(in.size(), h.dataOffset()) < minimumBytes) in.Truncated();

  std::vector<uint8_t> stored(pixelCount * pixelBytes);
  size_t offset = h.dataOffset();
  size_t done = 0;
  while (done < pixelCount) {
    const uint8_t packet = in.U8(offset++);
    // The low seven bits hold the length minus one, so 0x83 is a run of 4. The length is cut to
    // the pixels still missing, so a last packet that is too long cannot write past the buffer.
    const size_t count = std::min<size_t>((packet & 0x7F) + 1u, pixelCount - done);
    uint8_t* out = &stored[done * pixelBytes];
    if (packet & 0x80) {
      auto value = in.Slice(offset, pixelBytes);
      offset += pixelBytes;
      for (size_t i = 0; i < count; ++i) std::copy(value.begin(), value.end(), out + i * pixelBytes);
    } else {
      // The whole declared packet must be present in the input, even if only its first count
      // pixels are kept.
      auto values = in.Slice(offset, ((packet & 0x7F) + 1u) * pixelBytes);
      offset += values.size();
      std::copy_n(values.begin(), count * pixelBytes, out);
    }
    done += count;
  }
  return stored;
}

}  // namespace

bool LooksLikeTga(std::span<const uint8_t> bytes) {
  return bytes.size() >= kHeaderSize && ValidHeader(ParseHeader(bytes));
}

Picture ReadTga(std::span<const uint8_t> bytes) {
  PictureBytes in(bytes, "TGA");
  if (!LooksLikeTga(bytes)) in.Unsupported("not a true-colour TGA (types 2 and 10)");
  const TgaHeader h = ParseHeader(bytes);
  CheckPictureSize("TGA", h.width, h.height);
  // Widened before multiplying, since 65535 x 65535 does not fit an int.
  const size_t pixelCount = size_t{h.width} * h.height;
  const size_t pixelBytes = h.pixelBytes();

  // Owns the unpacked pixels that the span refers to, so it has to live as long as stored is used.
  std::vector<uint8_t> rleStored;
  std::span<const uint8_t> stored;
  if (h.imageType == kTypeTrueColorRle) {
    rleStored = DecodeRle(in, h, pixelCount);
    stored = rleStored;
  } else {
    stored = in.Slice(h.dataOffset(), pixelCount * pixelBytes);
  }

  Picture picture;
  picture.width = h.width;
  picture.height = h.height;
  picture.format = h.pixelBits == 24 ? PixelFormat::Rgb8 : PixelFormat::Rgba8;
  picture.pixels.resize(PictureByteSize(picture.format, h.width, h.height));
  const size_t outBytes = FormatUnitBytes(picture.format);
  const bool topDown = h.descriptor & kDescriptorTopToBottom;
  const bool rightToLeft = h.descriptor & kDescriptorRightToLeft;
  for (size_t y = 0; y < h.height; ++y) {
    // Bottom-up files are flipped here: with height 4, output row 0 comes from stored row 3.
    const size_t sourceY = topDown ? y : h.height - 1 - y;
    for (size_t x = 0; x < h.width; ++x) {
      const size_t sourceX = rightToLeft ? h.width - 1 - x : x;
      ConvertPixel(&stored[(sourceY * h.width + sourceX) * pixelBytes], h,
                   &picture.pixels[(y * h.width + x) * outBytes]);
    }
  }
  return picture;
}

}  // namespace qorvex
