// Writes seed texts for fuzz_model_text into the folder given as the first argument: an
// "animation.cfg" and a skin file from the model writer, and the texts of the built demo model
// when the build has made it (bin/Data/Models/Monkey.qMd beside the fuzz folder).
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "engine/md3_writer.h"

namespace qorvex::fuzz_seeds::model_text {

int Main(int argc, char** argv) {
  using namespace qorvex;
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds model_text FOLDER\n");
    return 1;
  }
  const std::string folder = argv[1];
  TQ3AnimationTable table{};
  for (int i = 0; i < kQ3AnimationCount; ++i) table[static_cast<size_t>(i)] = {i * 5, 5, 5, 15};
  TMemoryStream(WriteAnimationConfig(table)).SaveToFile(folder + "/animation.cfg");
  TMemoryStream(WriteSkinFile({{"h_head", "models/players/x/head.jpg"}, {"tag_head", ""}, {"u_arm", "a\\b.TGA"}}))
      .SaveToFile(folder + "/upper_default.skin");
  const auto demo = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin/Data/Models/Monkey.qMd";
  for (const TModelPackageFile& file : ReadModelPackage(demo.string())) {
    if (file.Name.ends_with(".skin") || file.Name.ends_with(".cfg")) {
      TMemoryStream(file.Content).SaveToFile(folder + "/demo_" + file.Name);
    }
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::model_text
