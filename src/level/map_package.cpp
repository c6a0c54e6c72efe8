#include "level/map_package.h"

#include "core/file_engine.h"

namespace qorvex {

TFileListEntry* FindMapEntryFile(const TFileEngine& Package, std::string_view Entry,
                                 std::string_view FileName) {
  const std::string Path(Entry);
  TFolderListEntry* Folder = Package.FindFolderByPath(Path);
  if (Folder == nullptr && (Entry == kMapInfoEntry || Entry == kMapDataEntry)) {
    Folder = Package.RootFolder.get();
  }
  return Folder != nullptr ? Folder->FindFile(std::string(FileName)) : nullptr;
}

}  // namespace qorvex
