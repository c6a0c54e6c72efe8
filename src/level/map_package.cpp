#include "level/map_package.h"

#include "core/file_engine.h"
#include "core/memory_stream.h"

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

void ExtractMapEntry(const TFileListEntry& File, TMemoryStream& Dest) {
  File.Folder->ExtractFile(&File, &Dest);
  Dest.SetPosition(0);
}

}  // namespace qorvex
