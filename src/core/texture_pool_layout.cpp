#include "core/texture_pool_layout.h"

#include "core/package_folder.h"

namespace qorvex {

std::string ReadPoolText(const TFolderListEntry* folder, const std::string& name) {
  const TFileListEntry* entry = folder ? folder->FindFile(name) : nullptr;
  // The bytes an extraction would deliver: the content of a zlib stream, else the stored bytes.
  if (!entry || (entry->IsCompressed() ? entry->ContentSize : entry->StoredSize) > kMaxPoolTextBytes) return {};
  std::string text;
  try {
    if (!folder->ReadFileAsString(name, text)) text.clear();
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
