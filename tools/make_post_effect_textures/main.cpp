// make_post_effect_textures: generates the texture package the post filters read.
//   make_post_effect_textures PostEffectTextures.qtp
// The package "PostEffectTextures" holds the texture "random": 64 x 64 grey noise as a TGA,
// drawn from a fixed seed, so every build ships the same bytes. It is written in a working file
// beside the target and saved over it only when complete (builder/texture_package_file.h).
// Exit code 0 on success; 1 with a one-line message on standard error otherwise.
#include <string>

#include "builder/texture_package_file.h"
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

std::string Generate(const std::string& target) {
  return WriteTexturePackage(target, kPackageName, {{kRandomTexture, WriteTga(GreyNoise()), ".tga"}});
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  return qorvex::RunTexturePackageTool(argc, argv, "make_post_effect_textures", "make_post_effect_textures PostEffectTextures.qtp", 1, qorvex::Generate);
}
