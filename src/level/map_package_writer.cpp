/*
 * Builds a map package in memory and saves it to disk as the last step. OpenEmptyPackage supplies
 * a valid package to start from, the level's parts are serialised into memory streams, and
 * AddEntry stores each one in its folder. A failed step skips the entries after it and the save.
 */
#include "level/map_package_writer.h"

#include <algorithm>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/map_package.h"

namespace qorvex {

namespace {

// Folder Entry ("\"-separated, made as needed) holding File with Content, compressed.
bool AddEntry(TFileEngine& Package, std::string_view Entry, std::string_view Content,
              std::string_view File = kEntryDataFile) {
  TFolderListEntry* Folder = Package.RootFolder.get();
  size_t Start = 0;
  // For "LIGHTMAPS\Hall" (14 characters) the first pass takes "LIGHTMAPS" and sets Start to 10,
  // the second takes "Hall" and sets Start to 15, which ends the loop. On the last part find
  // returns npos, which min turns into the size.
  while (Start <= Entry.size()) {
    const size_t End = std::min(Entry.find('\\', Start), Entry.size());
    const std::string Part(Entry.substr(Start, End - Start));
    TFolderListEntry* Next = Folder->FindFolder(Part);
    if (Next == nullptr && !Folder->AddFolder(Part, 0, Next)) return false;
    Folder = Next;
    Start = End + 1;
  }
  return AddDataFile(Folder, std::string(File), true, static_cast<int64_t>(Content.size()),
                     Content.data());
}

}  // namespace

bool OpenEmptyPackage(TFileEngine& Package) {
  TMemoryStream Empty;
  TStreamWriter Writer(Empty);
  TFileEngine::WriteHeader(Writer);
  Package.WriteDirectory(Writer);
  // Writing left the position at the end, so the stream is rewound to its header before it is
  // opened.
  Empty.SetPosition(0);
  return Package.OpenPackageStream(&Empty, true);
}

bool SaveMapPackage(TLevel& Level, const TMapPackageExtras& Extras, const std::string& FileName) {
  TFileEngine Package;
  if (!OpenEmptyPackage(Package)) return false;

  TMemoryStream Header;
  Level.WriteHeader(Header);
  TMemoryStream RoomList;
  TStreamWriter(RoomList).WriteInt32(Level.Room_Count());
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) Room->SaveToStream(RoomList);
  TMemoryStream PortalList;
  Level.Portals->SaveToStream(PortalList);
  TMemoryStream Scripts;
  Level.ScriptTree->RootEntry().SaveToStream(Scripts, 2);

  bool Written = AddEntry(Package, kMapInfoEntry, Header.Bytes()) &&
                 AddEntry(Package, kMapDataEntry, RoomList.Bytes()) &&
                 AddEntry(Package, kPortalsEntry, PortalList.Bytes()) &&
                 Level.WritePathNodesEntry(Package) &&
                 AddEntry(Package, kScriptTreeEntry, Scripts.Bytes());
  if (Written && Extras.IngameMenus) {
    Written = AddEntry(Package, kIngameMenusEntry, *Extras.IngameMenus);
  }
  for (const auto& [RoomName, Pool] : Extras.Lightmaps) {
    // Testing Written first means that after one failure no further lightmaps are added and the
    // result stays false.
    Written = Written && AddEntry(Package, std::string(kLightmapsEntryPrefix) + RoomName, Pool);
  }
  if (Written && Extras.Preview) Written = AddEntry(Package, kLevelPreviewEntry, *Extras.Preview);
  return Written && Package.SavePackageToFile(FileName, false);
}

}  // namespace qorvex
