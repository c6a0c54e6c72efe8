// A fuzz target's own temporary folder: in memory where the system offers it (targets that write
// files flush them often), else below /tmp; removed when the program ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qorvex::fuzz {

// The new folder "<Name>_XXXXXX"; empty when none could be made. Call once per program.
inline std::filesystem::path MakeFuzzTempFolder(const std::string& Name) {
  static std::filesystem::path Folder;
  for (const char* Base : {"/dev/shm/", "/tmp/"}) {
    std::string Template = Base + Name + "_XXXXXX";
    if (::mkdtemp(Template.data()) != nullptr) {
      Folder = Template;
      std::atexit([] { std::filesystem::remove_all(Folder); });
      return Folder;
    }
  }
  return {};
}

}  // namespace qorvex::fuzz
