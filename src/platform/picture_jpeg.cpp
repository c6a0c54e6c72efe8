#include "platform/picture_jpeg.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

namespace qorvex {

namespace {

constexpr int kMaxScans = 500;

// libjpeg reports fatal errors through error_exit, which must not return. We jump back to the
// guarded call below; the functions between setjmp and longjmp hold only trivially destructible
// locals, so no C++ destructor is skipped.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

void LimitScans(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
  bool created = false;

  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Reads the header and picks the output colour space. False on a libjpeg error.
bool ReadHeader(Decoder* d, const uint8_t* data, size_t size) {
  if (setjmp(d->errors.jump)) return false;
  jpeg_create_decompress(&d->cinfo);
  d->created = true;
  d->cinfo.progress = &d->progress;
  jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d->cinfo, TRUE);
  switch (d->cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: d->cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: d->cinfo.out_color_space = JCS_CMYK; break;
    default: d->cinfo.out_color_space = JCS_RGB;
  }
  jpeg_calc_output_dimensions(&d->cinfo);
  return true;
}

// Decodes every scan line into `out` (output_width * output_components bytes per row).
bool Decode(Decoder* d, uint8_t* out) {
  if (setjmp(d->errors.jump)) return false;
  jpeg_start_decompress(&d->cinfo);
  const size_t stride = static_cast<size_t>(d->cinfo.output_width) * d->cinfo.output_components;
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    JSAMPROW row = out + stride * d->cinfo.output_scanline;
    jpeg_read_scanlines(&d->cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d->cinfo);
  return true;
}

[[noreturn]] void Fail(const Decoder& d) { throw EPictureError(std::string("JPEG picture: ") + d.errors.message); }

// CMYK as libjpeg delivers it to RGB. Adobe writers store the channels inverted.
std::vector<uint8_t> CmykToRgb(const std::vector<uint8_t>& cmyk, bool inverted) {
  std::vector<uint8_t> rgb(cmyk.size() / 4 * 3);
  for (size_t i = 0, o = 0; i < cmyk.size(); i += 4, o += 3) {
    const unsigned k = inverted ? cmyk[i + 3] : 255u - cmyk[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      const unsigned ink = inverted ? cmyk[i + c] : 255u - cmyk[i + c];
      rgb[o + c] = static_cast<uint8_t>(ink * k / 255);
    }
  }
  return rgb;
}

}  // namespace

bool LooksLikeJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

Picture ReadJpeg(std::span<const uint8_t> bytes) {
  if (!LooksLikeJpeg(bytes)) throw EPictureError("JPEG picture: no start-of-image marker");
  Decoder d;
  d.cinfo.err = jpeg_std_error(&d.errors.pub);
  d.errors.pub.error_exit = ErrorExit;
  d.errors.pub.output_message = IgnoreMessage;
  d.progress.progress_monitor = LimitScans;
  if (!ReadHeader(&d, bytes.data(), bytes.size())) Fail(d);
  CheckPictureSize("JPEG", d.cinfo.output_width, d.cinfo.output_height);

  Picture picture;
  picture.width = static_cast<int>(d.cinfo.output_width);
  picture.height = static_cast<int>(d.cinfo.output_height);
  picture.format = d.cinfo.out_color_space == JCS_GRAYSCALE ? PixelFormat::Luminance8 : PixelFormat::Rgb8;
  std::vector<uint8_t> decoded(static_cast<size_t>(picture.width) * picture.height * d.cinfo.output_components);
  if (!Decode(&d, decoded.data())) Fail(d);
  if (d.cinfo.out_color_space == JCS_CMYK) decoded = CmykToRgb(decoded, d.cinfo.saw_Adobe_marker);
  picture.pixels = std::move(decoded);
  return picture;
}

}  // namespace qorvex
