#include "core/texture_pool_layout.h"

#include "core/package_folder.h"

namespace qorvex {

std::string ReadPoolText(const TFolderListEntry* folder, const std::string& name) {
  std::string text;
  try {
    if (folder && !folder->ReadFileAsString(name, text)) text.clear();
  } catch (const EStreamError&) {
    text.clear();
  }
  return text;
}

std::pair<std::string, std::string> SplitSubTexture(const std::string& name) {
  const size_t at = name.find(kSubTextureSeparator);
  return {name.substr(0, at), name.substr(at + kSubTextureSeparator.size())};
}

}  // namespace qorvex
