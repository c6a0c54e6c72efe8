// pack_shaders: builds the shader package "Shaders.qSh" from a folder of GLSL sources.
//
//   pack_shaders <source folder> <package file>
//
// Every "<Name>.vert" with its "<Name>.frag" beside it becomes the shader entry Name. A
// "<Group>_<Rest>.frag" without a vertex file of its own takes the shared "<Group>.vert" (a
// vertex file without a fragment file of its own), so a family of shaders with one vertex stage
// keeps it in one file. Entries are stored in name order, so the same sources always give the
// same package. A fragment file without a vertex file, or a vertex file that is neither a pair's
// nor shared by a fragment file, is an error.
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

// The shared vertex file a lone fragment file takes: "<Group>.vert" for "<Group>_<Rest>.frag".
fs::path SharedVertexFile(const fs::path& Fragment) {
  const std::string Stem = Fragment.stem().string();
  const size_t Separator = Stem.find('_');
  if (Separator == std::string::npos || Separator == 0) return {};
  return Fragment.parent_path() / (Stem.substr(0, Separator) + ".vert");
}

std::vector<qorvex::TShaderSource> ReadSources(const fs::path& Folder) {
  std::vector<fs::path> Files;
  for (const fs::directory_entry& Item : fs::directory_iterator(Folder)) {
    if (Item.is_regular_file()) Files.push_back(Item.path());
  }
  std::sort(Files.begin(), Files.end());
  const auto Partner = [](fs::path File) {
    File.replace_extension(File.extension() == ".vert" ? ".frag" : ".vert");
    return File;
  };
  std::vector<qorvex::TShaderSource> Shaders;
  std::vector<fs::path> SharedVertexFiles;
  for (const fs::path& File : Files) {
    if (File.extension() != ".frag" || fs::is_regular_file(Partner(File))) continue;
    const fs::path Shared = SharedVertexFile(File);
    if (Shared.empty() || !fs::is_regular_file(Shared)) {
      throw std::runtime_error(File.string() + " has no " + Partner(File).filename().string());
    }
    SharedVertexFiles.push_back(Shared);
    Shaders.push_back({qorvex::SystemPath(File.stem()), ReadText(Shared), ReadText(File)});
  }
  for (const fs::path& File : Files) {
    if (File.extension() != ".vert") continue;
    if (fs::is_regular_file(Partner(File))) {
      Shaders.push_back({qorvex::SystemPath(File.stem()), ReadText(File), ReadText(Partner(File))});
    } else if (std::find(SharedVertexFiles.begin(), SharedVertexFiles.end(), File) == SharedVertexFiles.end()) {
      throw std::runtime_error(File.string() + " has no " + Partner(File).filename().string());
    }
  }
  std::sort(Shaders.begin(), Shaders.end(),
            [](const qorvex::TShaderSource& A, const qorvex::TShaderSource& B) { return A.Name < B.Name; });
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
