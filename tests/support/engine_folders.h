// The folders the engine base reads, for one test: a temporary program folder with "Data\Shaders",
// "Data\Textures", "Data\Sounds" and "Data\Config" and a user folder with "Textures", set as
// the folder variables in the system's path form; the variables are put back afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex::test {

class EngineFolders {
 public:
  EngineFolders();

  // Disk paths of the folders.
  std::filesystem::path Shaders() const { return dir_.path() / "Data" / "Shaders"; }
  std::filesystem::path Textures() const { return dir_.path() / "Data" / "Textures"; }
  std::filesystem::path Sounds() const { return dir_.path() / "Data" / "Sounds"; }
  std::filesystem::path Config() const { return dir_.path() / "Data" / "Config"; }
  std::filesystem::path UserTextures() const { return dir_.path() / "User" / "Textures"; }
  std::filesystem::path Root() const { return dir_.path(); }

 private:
  TempDir dir_;
  ScopedValues saved_;
};

}  // namespace qorvex::test
