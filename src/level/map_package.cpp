/*
 * Finds an entry's file in an open package and unpacks it into memory, reporting failures under
 * the entry's name.
 */
#include "level/map_package.h"

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/stream.h"

namespace qorvex {

TFileListEntry* FindMapEntryFile(const TFileEngine& Package, std::string_view Entry,
                                 std::string_view FileName) {
  const std::string Path(Entry);
  TFolderListEntry* Folder = Package.FindFolderByPath(Path);
  // Only a missing folder leads to the root; a "mapinfo" folder without the file still gives null.
  if (Folder == nullptr && (Entry == kMapInfoEntry || Entry == kMapDataEntry)) {
    Folder = Package.RootFolder.get();
  }
  return Folder != nullptr ? Folder->FindFile(std::string(FileName)) : nullptr;
}

void ExtractMapEntry(const TFileListEntry& File, TMemoryStream& Dest) {
  const std::string Folder = File.Folder->Path();
  // A file in the root has an empty folder path, so its name stands without a leading backslash.
  const std::string Entry = "the entry \"" + (Folder.empty() ? File.Name : Folder + "\\" + File.Name) + "\"";
  bool Whole = false;
  try {
    Whole = File.Folder->ExtractFile(&File, &Dest);
  } catch (const EStreamError& Failure) {
    Dest.SetPosition(0);
    throw EStreamError(Entry + " does not extract: " + Failure.what());
  }
  Dest.SetPosition(0);
  if (!Whole) throw EStreamError(Entry + " is cut short");
}

}  // namespace qorvex
