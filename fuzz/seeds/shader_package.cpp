// Writes seed packages for fuzz_shader_package into the folder given as the first argument:
// the shader package writer's output with good entries, two entries of one name, broken entries
// (version 2, short, a count past the end), a package without the shader folder, and the built
// "Shaders.qSh" when the build has made it (bin/Data/Shaders beside the fuzz folder).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "engine/shader_package_writer.h"

namespace qorvex::fuzz_seeds::shader_package {

namespace {

using namespace qorvex;

void Save(const std::string& path, const std::string& bytes) { TMemoryStream(bytes).SaveToFile(path); }

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds shader_package FOLDER\n");
    return 1;
  }
  const std::string folder = argv[1];
  const std::string basic = ShaderEntryBytes(
      {"Basic", "#version 110\r\nvoid main() { gl_Position = ftransform(); }\r\n",
       "#version 110\nuniform int qor_Object_Prop_DoTexture1;\nvoid main() { gl_FragColor = vec4(1.0); }\n"});
  std::string version2 = ShaderEntryBytes({"Future", "v", "f"});
  version2[0] = 2;
  std::string pastEnd = ShaderEntryBytes({"Cut", "vertex", "fragment"});
  pastEnd.resize(pastEnd.size() - 4);
  Save(folder + "/basic.qSh", ShaderPackageBytes({{"Basic", basic}}));
  Save(folder + "/twins.qSh", ShaderPackageBytes({{"1", basic}, {"2", basic}, {"3", ShaderEntryBytes({"", "", ""})}}));
  Save(folder + "/broken.qSh",
       ShaderPackageBytes({{"1", version2}, {"2", std::string("\x01\x00", 2)}, {"3", pastEnd}, {"4", ""}}));
  Save(folder + "/empty.qSh", ShaderPackageBytes({}));
  const auto shipped =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin/Data/Shaders/Shaders.qSh";
  std::error_code error;
  if (std::filesystem::exists(shipped, error)) std::filesystem::copy_file(shipped, folder + "/shipped.qSh", error);
  return 0;
}

}  // namespace qorvex::fuzz_seeds::shader_package
