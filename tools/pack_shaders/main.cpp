// pack_shaders: builds the shader package "Shaders.qSh" from a folder of GLSL sources.
//
//   pack_shaders <source folder> <package file>
//
// Every "<Name>.vert" with its "<Name>.frag" beside it becomes the shader entry Name; entries
// are stored in name order, so the same sources always give the same package. A vertex file
// without its fragment file, or the other way round, is an error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "engine/shader_package_writer.h"
#include "platform/disk_path.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + File.string());
  return std::string(std::istreambuf_iterator<char>(In), {});
}

std::vector<qorvex::TShaderSource> ReadSources(const fs::path& Folder) {
  std::vector<fs::path> Files;
  for (const fs::directory_entry& Item : fs::directory_iterator(Folder)) {
    if (Item.is_regular_file()) Files.push_back(Item.path());
  }
  std::sort(Files.begin(), Files.end());
  std::vector<qorvex::TShaderSource> Shaders;
  for (const fs::path& File : Files) {
    const bool IsVertex = File.extension() == ".vert";
    if (!IsVertex && File.extension() != ".frag") continue;
    fs::path Partner = File;
    Partner.replace_extension(IsVertex ? ".frag" : ".vert");
    if (!fs::is_regular_file(Partner)) throw std::runtime_error(File.string() + " has no " + Partner.filename().string());
    if (!IsVertex) continue;
    Shaders.push_back({qorvex::SystemPath(File.stem()), ReadText(File), ReadText(Partner)});
  }
  return Shaders;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source folder> <package file>\n", argv[0]);
    return 2;
  }
  try {
    const std::vector<qorvex::TShaderSource> Shaders = ReadSources(argv[1]);
    const fs::path Package = argv[2];
    fs::create_directories(Package.parent_path());
    qorvex::SaveShaderPackage(qorvex::SystemPath(Package), Shaders);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], Error.what());
    return 1;
  }
  return 0;
}
