// Writes one small picture of every kind and variant the readers take into the folder argv[1].
#include "platform/picture_writer.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace qorvex::fuzz_seeds::picture {

namespace {

// Fills the whole buffer by byte index, whatever the format, so for the Dxt formats the pattern
// stands directly as compressed block data. Values wrap at 256: byte 7 is 259 + 1 = 260, stored as
// 4. Without i / 7 the pattern would repeat every 256 bytes; with it, byte 256 is 36 instead of 0.
qorvex::Picture Gradient(int width, int height, qorvex::PixelFormat format) {
  qorvex::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.format = format;
  picture.pixels.resize(qorvex::PictureByteSize(format, width, height));
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return picture;
}

// Binary mode keeps bytes equal to a newline from being translated on Windows.
void Save(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  using qorvex::PixelFormat;
  const std::string folder = argv[1];
  // Seven RGB pixels take 21 bytes, so each BMP row needs 3 bytes of padding to reach a multiple
  // of 4; the RGBA rows below need none.
  Save(folder, "rgb.bmp", qorvex::WriteBmp(Gradient(7, 5, PixelFormat::Rgb8)));
  Save(folder, "rgba.bmp", qorvex::WriteBmp(Gradient(5, 3, PixelFormat::Rgba8)));
  Save(folder, "rgb.tga", qorvex::WriteTga(Gradient(7, 5, PixelFormat::Rgb8)));
  // Neighbouring pixels of the gradient differ, so the run-length form finds no repeats to
  // shorten.
  Save(folder, "rle.tga", qorvex::WriteTga(Gradient(9, 4, PixelFormat::Rgba8), {.runLength = true, .topDown = true}));
  Save(folder, "rgba.dds", qorvex::WriteDds(Gradient(6, 4, PixelFormat::Rgba8)));
  Save(folder, "grey.dds", qorvex::WriteDds(Gradient(6, 4, PixelFormat::Luminance8)));
  // The sides of the Dxt pictures are multiples of 4, giving whole 4x4 blocks: 8x8 is four of
  // them.
  Save(folder, "dxt1.dds", qorvex::WriteDds(Gradient(8, 8, PixelFormat::Dxt1)));
  Save(folder, "dxt1a.dds", qorvex::WriteDds(Gradient(4, 4, PixelFormat::Dxt1Alpha)));
  Save(folder, "dxt3.dds", qorvex::WriteDds(Gradient(8, 4, PixelFormat::Dxt3)));
  Save(folder, "dxt5.dds", qorvex::WriteDds(Gradient(4, 8, PixelFormat::Dxt5)));
  Save(folder, "rgb.jpg", qorvex::WriteJpeg(Gradient(16, 16, PixelFormat::Rgb8), 75));
  Save(folder, "grey.jpg", qorvex::WriteJpeg(Gradient(8, 8, PixelFormat::Luminance8), 50));
  return 0;
}

}  // namespace qorvex::fuzz_seeds::picture
