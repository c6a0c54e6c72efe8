/*
 * Encodes a Picture in memory as JPEG, BMP, TGA or DDS and returns the file's bytes. BMP, TGA and
 * DDS build their headers field by field in a ByteWriter. BMP and TGA then fetch pixels through
 * PixelAt and store them blue first, while DDS copies the pixel bytes unchanged. JPEG passes whole
 * rows to libjpeg, whose errors leave by longjmp and become an exception only once control is back
 * in WriteJpeg.
 */
#include "platform/picture_writer.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <jpeglib.h>

namespace qorvex {

namespace {

// Growing output buffer. Wider values are split by shifts, so the output is little-endian on any
// host: U32(0x12345678) writes 78 56 34 12.
class ByteWriter {
 public:
  void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // The terminating zero is not written, as the signatures and codes have a fixed length.
  void Text(const char* text) {
    while (*text) U8(static_cast<uint8_t>(*text++));
  }
  void Put(const uint8_t* data, size_t count) { bytes_.insert(bytes_.end(), data, data + count); }
  // Moves the buffer out, so it is the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Red, green, blue and alpha of pixel (x, y) of an uncompressed picture.
std::array<uint8_t, 4> PixelAt(const Picture& picture, size_t index) {
  // The index counts pixels row by row (y * width + x) and is not range-checked.
  const uint8_t* p = &picture.pixels[index * FormatUnitBytes(picture.format)];
  switch (picture.format) {
    case PixelFormat::Luminance8: return {p[0], p[0], p[0], 255};
    case PixelFormat::Rgb8: return {p[0], p[1], p[2], 255};
    // Reads four bytes, which holds only because callers reject block-compressed pictures with
    // RequireUncompressed first.
    default: return {p[0], p[1], p[2], p[3]};
  }
}

void RequireUncompressed(const Picture& picture, const char* kind) {
  if (IsBlockCompressed(picture.format) || picture.empty())
    throw EPictureError(std::string(kind) + " writer needs an uncompressed picture");
}

// pub has to stay the first member: libjpeg knows only its address, and JpegErrorExit casts that
// back to the whole struct.
struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in Compress.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

struct JpegEncoder {
  // Zeroed so that jpeg_destroy_compress finds no memory manager, and does nothing, if creation
  // never got that far.
  jpeg_compress_struct cinfo{};
  JpegErrors errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~JpegEncoder() {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

// Compresses `rows` (components bytes per pixel) into e->buffer; false on a libjpeg error. Holds
// only trivially destructible locals, as libjpeg leaves through longjmp.
bool Compress(JpegEncoder* e, const Picture* picture, const uint8_t* rows, int components, int quality) {
  // Gives 0 on the direct call and 1 after a longjmp. It must come before the libjpeg calls, as
  // each of them may jump here.
  if (setjmp(e->errors.jump)) return false;
  jpeg_create_compress(&e->cinfo);
  // With a null buffer and size 0, libjpeg allocates the output itself.
  jpeg_mem_dest(&e->cinfo, &e->buffer, &e->size);
  e->cinfo.image_width = static_cast<JDIMENSION>(picture->width);
  e->cinfo.image_height = static_cast<JDIMENSION>(picture->height);
  e->cinfo.input_components = components;
  e->cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that is set before; the quality follows because the
  // defaults would overwrite it.
  jpeg_set_defaults(&e->cinfo);
  jpeg_set_quality(&e->cinfo, quality, TRUE);
  jpeg_start_compress(&e->cinfo, TRUE);
  const size_t stride = static_cast<size_t>(picture->width) * components;
  // libjpeg advances next_scanline itself with every row it accepts.
  while (e->cinfo.next_scanline < e->cinfo.image_height) {
    // The interface wants a non-const row, but compression only reads it.
    JSAMPROW row = const_cast<uint8_t*>(rows + stride * e->cinfo.next_scanline);
    jpeg_write_scanlines(&e->cinfo, &row, 1);
  }
  // Flushes the remaining data and sets the final buffer and size, which are not valid to read
  // earlier.
  jpeg_finish_compress(&e->cinfo);
  return true;
}

}  // namespace

std::vector<uint8_t> WriteJpeg(const Picture& picture, int quality) {
  RequireUncompressed(picture, "JPEG");
  const uint8_t* rows = picture.pixels.data();
  std::vector<uint8_t> rgb;
  int components = picture.format == PixelFormat::Luminance8 ? 1 : 3;
  if (picture.format == PixelFormat::Rgba8) {
    rgb.reserve(picture.pixels.size() / 4 * 3);
    // Copies three bytes of every four; the end pointer is the skipped alpha byte.
    for (size_t i = 0; i < picture.pixels.size(); i += 4) rgb.insert(rgb.end(), &picture.pixels[i], &picture.pixels[i + 3]);
    rows = rgb.data();
  }
  JpegEncoder e;
  // The error manager must be in place before jpeg_create_compress, and error_exit is replaced
  // after jpeg_std_error, which fills in the default handlers.
  e.cinfo.err = jpeg_std_error(&e.errors.pub);
  e.errors.pub.error_exit = JpegErrorExit;
  if (!Compress(&e, &picture, rows, components, quality)) throw EPictureError("JPEG writer failed");
  // Copied out before e is destroyed and frees the buffer.
  return std::vector<uint8_t>(e.buffer, e.buffer + e.size);
}

std::vector<uint8_t> WriteBmp(const Picture& picture) {
  RequireUncompressed(picture, "BMP");
  const bool alpha = picture.format == PixelFormat::Rgba8;
  const uint32_t bits = alpha ? 32 : 24;
  // The alpha variant adds 16 bytes for the four channel masks to the 40-byte header.
  const uint32_t infoSize = alpha ? 56 : 40;
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, and (72 + 31) / 32
  // * 4 gives 12.
  const size_t stride = (static_cast<size_t>(picture.width) * bits + 31) / 32 * 4;
  const uint32_t dataOffset = 14 + infoSize;
  ByteWriter out;
  out.Text("BM");
  out.U32(static_cast<uint32_t>(dataOffset + stride * picture.height));
  out.U32(0);
  out.U32(dataOffset);
  out.U32(infoSize);
  out.U32(static_cast<uint32_t>(picture.width));
  out.U32(static_cast<uint32_t>(picture.height));  // positive: bottom-up
  out.U16(1);
  out.U16(bits);
  out.U32(alpha ? 3 : 0);  // bit fields or plain
  out.U32(static_cast<uint32_t>(stride * picture.height));
  // Resolution and palette counts, all left at 0.
  out.Zeros(16);
  if (alpha) {
    // Red, green, blue and alpha masks. Read as little-endian words they match the B, G, R, A byte
    // order written below.
    out.U32(0x00FF0000);
    out.U32(0x0000FF00);
    out.U32(0x000000FF);
    out.U32(0xFF000000);
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto c = PixelAt(picture, static_cast<size_t>(y) * picture.width + x);
      out.U8(c[2]);
      out.U8(c[1]);
      out.U8(c[0]);
      if (alpha) out.U8(c[3]);
    }
    // Fills the row up to the stride; this is nothing for 32-bit pixels.
    out.Zeros(stride - static_cast<size_t>(picture.width) * bits / 8);
  }
  return out.Take();
}

std::vector<uint8_t> WriteTga(const Picture& picture, TgaOptions options) {
  RequireUncompressed(picture, "TGA");
  const bool alpha = picture.format == PixelFormat::Rgba8;
  const size_t pixelBytes = alpha ? 4 : 3;
  ByteWriter out;
  out.U8(0);  // no image ID
  out.U8(0);  // no colour map
  out.U8(options.runLength ? 10 : 2);
  out.Zeros(5);  // colour-map fields
  out.U16(0);    // x origin
  out.U16(0);    // y origin
  out.U16(static_cast<uint32_t>(picture.width));
  out.U16(static_cast<uint32_t>(picture.height));
  out.U8(static_cast<uint32_t>(pixelBytes * 8));
  // The low bits give the alpha depth, and 0x20 marks the first stored row as the top one.
  out.U8((alpha ? 8 : 0) | (options.topDown ? 0x20 : 0));

  std::vector<uint8_t> stored;  // rows in file order, B, G, R[, A]
  stored.reserve(static_cast<size_t>(picture.width) * picture.height * pixelBytes);
  for (int row = 0; row < picture.height; ++row) {
    const int y = options.topDown ? row : picture.height - 1 - row;
    for (int x = 0; x < picture.width; ++x) {
      const auto c = PixelAt(picture, static_cast<size_t>(y) * picture.width + x);
      stored.insert(stored.end(), {c[2], c[1], c[0]});
      if (alpha) stored.push_back(c[3]);
    }
  }
  if (!options.runLength) {
    out.Put(stored.data(), stored.size());
    return out.Take();
  }
  // Runs of equal pixels become run packets, everything else raw packets; packets may cross rows.
  const size_t count = stored.size() / pixelBytes;
  auto same = [&](size_t a, size_t b) {
    return std::equal(&stored[a * pixelBytes], &stored[a * pixelBytes] + pixelBytes, &stored[b * pixelBytes]);
  };
  for (size_t i = 0; i < count;) {
    // A run stops at 128 pixels, the most that seven bits holding the length minus one can
    // express.
    size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run > 1) {
      // The high bit marks a run: 5 equal pixels give 0x84 followed by one pixel.
      out.U8(0x80 | static_cast<uint32_t>(run - 1));
      out.Put(&stored[i * pixelBytes], pixelBytes);
    } else {
      // A raw packet stops before the next pair of equal pixels, so that they can start a run. For
      // A B C C C it takes A and B (header 0x01), and the next round writes the run of three C
      // (0x82).
      size_t raw = 1;
      while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) ++raw;
      out.U8(static_cast<uint32_t>(raw - 1));
      out.Put(&stored[i * pixelBytes], raw * pixelBytes);
      // From here run is the number of pixels consumed, whichever packet was written.
      run = raw;
    }
    i += run;
  }
  return out.Take();
}

std::vector<uint8_t> WriteDds(const Picture& picture) {
  if (picture.empty()) throw EPictureError("DDS writer needs a picture");
  ByteWriter out;
  out.Text("DDS ");
  out.U32(124);
  const bool compressed = IsBlockCompressed(picture.format);
  out.U32(0x1 | 0x2 | 0x4 | 0x1000 | (compressed ? 0x80000 : 0x8));  // caps, height, width, pixel format, size
  out.U32(static_cast<uint32_t>(picture.height));
  out.U32(static_cast<uint32_t>(picture.width));
  // Compressed pictures state their total size, others the bytes of one row; the flag above says
  // which.
  out.U32(static_cast<uint32_t>(compressed ? picture.pixels.size()
                                           : static_cast<size_t>(picture.width) * FormatUnitBytes(picture.format)));
  out.U32(0);  // depth
  out.U32(0);  // mip levels
  out.Zeros(44);
  out.U32(32);  // pixel format size
  // Each case writes exactly 28 bytes, which with the size field make the 32-byte pixel format. A
  // new case must keep to that, or all later fields shift.
  switch (picture.format) {
    case PixelFormat::Dxt1:
    case PixelFormat::Dxt1Alpha:
    case PixelFormat::Dxt3:
    case PixelFormat::Dxt5: {
      static const char* const codes[] = {"DXT1", "DXT1", "DXT3", "DXT5"};
      out.U32(0x4 | (picture.format == PixelFormat::Dxt1Alpha ? 0x1 : 0));
      // Indexes by distance from Dxt1, so the enum must keep Dxt1, Dxt1Alpha, Dxt3 and Dxt5
      // consecutive and in this order.
      out.Text(codes[static_cast<size_t>(picture.format) - static_cast<size_t>(PixelFormat::Dxt1)]);
      out.Zeros(20);
      break;
    }
    case PixelFormat::Luminance8:
      out.U32(0x20000);
      out.U32(0);
      out.U32(8);
      out.U32(0xFF);
      out.Zeros(12);
      break;
    case PixelFormat::Rgb8:
    case PixelFormat::Rgba8: {
      const bool alpha = picture.format == PixelFormat::Rgba8;
      out.U32(0x40 | (alpha ? 0x1 : 0));
      out.U32(0);
      out.U32(alpha ? 32 : 24);
      // Bytes in memory order R, G, B, A.
      out.U32(0x000000FF);
      out.U32(0x0000FF00);
      out.U32(0x00FF0000);
      out.U32(alpha ? 0xFF000000 : 0);
      break;
    }
  }
  out.U32(0x1000);  // caps: texture
  out.Zeros(16);
  // Rows go out without padding, matching the row size given above.
  out.Put(picture.pixels.data(), picture.pixels.size());
  return out.Take();
}

}  // namespace qorvex
