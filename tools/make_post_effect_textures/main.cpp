// make_post_effect_textures: generates the texture package the post filters read.
//   make_post_effect_textures PostEffectTextures.qtp
// The package "PostEffectTextures" holds the texture "random": 64 x 64 grey noise as a TGA,
// drawn from a fixed seed, so every build ships the same bytes. It is written through the
// gallery writer in a working file beside the target and saved over it only when complete.
// Exit code 0 on success; 1 with a one-line message on standard error otherwise.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "builder/gallery_writer.h"
#include "core/memory_stream.h"
#include "core/random_generator.h"
#include "platform/picture.h"
#include "platform/picture_writer.h"

namespace qorvex {
namespace {

constexpr char kPackageName[] = "PostEffectTextures";
constexpr char kRandomTexture[] = "random";
constexpr int kNoiseSize = 64;
constexpr uint32_t kNoiseSeed = 20061;

Picture GreyNoise() {
  Picture picture;
  picture.width = picture.height = kNoiseSize;
  picture.format = PixelFormat::Luminance8;
  picture.pixels.resize(PictureByteSize(picture.format, kNoiseSize, kNoiseSize));
  TRandomGenerator random(kNoiseSeed);
  for (uint8_t& pixel : picture.pixels) pixel = static_cast<uint8_t>(random.NextBelow(256));
  return picture;
}

// The message of the first failed step; empty when the package was written.
std::string Generate(const std::string& target) {
  const std::string working = target + ".work";
  TGalleryWriter package;
  if (!package.CreatePool(working)) return "cannot create " + working;
  std::string error;
  if (!package.SetPoolName(kPackageName)) {
    error = "cannot name the package";
  } else {
    const std::vector<uint8_t> tga = WriteTga(GreyNoise());
    TMemoryStream stream(tga.data(), static_cast<int64_t>(tga.size()));
    if (!package.AddTexture(&stream, kRandomTexture, false, ".tga")) {
      error = "cannot add the texture";
    } else if (!package.SaveAs(target)) {
      error = "cannot write " + target;
    }
  }
  package.Close(false, true);
  ::unlink(working.c_str());
  return error;
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_post_effect_textures PostEffectTextures.qtp\n");
    return 1;
  }
  std::string error;
  try {
    error = qorvex::Generate(argv[1]);
  } catch (const std::exception& exception) {
    error = exception.what();
  }
  if (error.empty()) return 0;
  std::fprintf(stderr, "make_post_effect_textures: %s\n", error.c_str());
  return 1;
}
