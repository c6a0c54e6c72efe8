// The one write into a map file: its path nodes and their route table.
#include <filesystem>
#include <system_error>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "level/map_package.h"

namespace qorvex {

bool TLevel::WritePathNodesEntry(TFileEngine& Package) {
  TFolderListEntry* Folder = Package.RootFolder->FindFolder(std::string(kPathNodesEntry));
  if (Folder == nullptr && !Package.RootFolder->AddFolder(std::string(kPathNodesEntry), 0, Folder)) {
    return false;
  }
  TMemoryStream Nodes;
  PathNodes->SaveToStream(Nodes);
  TMemoryStream Table;
  TStreamWriter TableWriter(Table);
  PathNodeTable->SaveToStream(TableWriter);
  return AddDataFile(Folder, std::string(kEntryDataFile), true, Nodes.Size(), Nodes.Memory()) &&
         AddDataFile(Folder, std::string(kPathNodeTableFile), true, Table.Size(), Table.Memory());
}

bool TLevel::SavePathNodes(const std::string& MapFileName, const TTempNamer& TempNamer) {
  std::error_code Error;
  if (!std::filesystem::is_regular_file(MapFileName, Error)) return false;
  // Changed in a memory copy and written back whole through a temporary file, so the map stays
  // byte for byte as it was unless the complete new one takes its place.
  TFileEngine Package;
  {
    TFileEngine Original;
    if (!Original.OpenPackageFile(MapFileName) || Original.Access != TFileEngine::acReadWrite) {
      return false;
    }
    Original.Stream->SetPosition(0);
    if (!Package.OpenPackageStream(Original.Stream, true)) return false;
  }
  Package.TempNamer = TempNamer;
  try {
    if (!WritePathNodesEntry(Package)) return false;
  } catch (const EStreamError&) {
    return false;
  }
  return Package.SavePackageToFile(MapFileName, false);
}

}  // namespace qorvex
