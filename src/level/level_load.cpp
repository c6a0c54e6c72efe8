// Loading a map package into a level: the full load, the load without textures and the preview.
#include <array>
#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>

#include "core/crc32.h"
#include "core/file_engine.h"
#include "core/file_stream.h"
#include "core/log_line.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/gras_object.h"
#include "level/level.h"
#include "level/level_room.h"
#include "level/map_message.h"
#include "level/map_package.h"
#include "level/path_node.h"
#include "level/position_marker.h"

namespace qorvex {

namespace {

constexpr size_t kCRCChunkSize = 64 * 1024;
constexpr int64_t kRoomVersionSize = 2;

// The file's content in a new rewound memory stream; nil when the entry is absent.
std::unique_ptr<TMemoryStream> ExtractEntry(const TFileEngine& Package, std::string_view Entry,
                                            std::string_view FileName = kEntryDataFile) {
  const TFileListEntry* File = FindMapEntryFile(Package, Entry, FileName);
  if (File == nullptr) return nullptr;
  auto Content = std::make_unique<TMemoryStream>();
  ExtractMapEntry(*File, *Content);
  return Content;
}

}  // namespace

uint32_t TLevel::GetFileCRC(const std::string& CRCFileName) {
  uint32_t Accumulator;
  InitCRC32(Accumulator);
  const uint32_t Start = Accumulator;
  try {
    TFileStream File(CRCFileName, TFileMode::fmOpenRead);
    std::array<char, kCRCChunkSize> Chunk;
    for (;;) {
      const int64_t Count = File.Read(Chunk.data(), static_cast<int64_t>(Chunk.size()));
      if (Count <= 0) break;
      UpdateCRC32(Chunk.data(), Count, Accumulator);
    }
  } catch (const EStreamError&) {
    return Start;
  }
  return Accumulator;
}

bool TLevel::LoadFromFile(const std::string& MapFileName) {
  FileName = MapFileName;
  FileCRC = GetFileCRC(MapFileName);
  return LoadFromStream(std::make_unique<TFileStream>(MapFileName, TFileMode::fmOpenRead));
}

bool TLevel::LoadFromStream(std::unique_ptr<TStream> Stream) {
  Clear();
  // Declared after the stream: the package is closed before the stream goes.
  TFileEngine Package;
  bool HeaderAccepted = false;
  HeaderDamage.clear();
  try {
    Package.OpenPackageStream(Stream.get(), false);
    if (RefuseDamaged(Package.Damage, FileName)) return false;
    HeaderAccepted = ReadHeaderEntry(Package);
    if (!HeaderAccepted) return false;
    ReadRoomsEntry(Package);
    ApplyTexturePools(0);
    ReadPathNodesEntry(Package);
    ReadPortalsEntry(Package);
    ReadScriptTreeEntry(Package);
    RaiseIngameMenus(Package);
    ReadLightmaps(Package);
    GenerateRoomGrass();
  } catch (const EStreamError& Failure) {
    // Stored bytes that do not extract: the package is damaged, and no part of it is played.
    RefuseDamaged(Failure.what(), FileName);
    return false;
  } catch (const std::exception&) {
    // A record that does not read ends the load; what was read stays.
  }
  return HeaderAccepted;
}

bool TLevel::RefuseDamaged(const std::string& Damage, const std::string& MapFile) {
  if (Damage.empty()) return false;
  Clear();
  HeaderDamage = Damage;
  LogLine("Map \"" + MapFile + "\" is damaged: " + Damage);
  ShowMapError("The map can not be loaded, it is damaged: " + Damage, MapFile);
  return true;
}

bool TLevel::ProbeFile(const std::string& MapFileName) {
  FileName = MapFileName;
  HeaderDamage.clear();
  try {
    TFileStream Stream(MapFileName, TFileMode::fmOpenRead);
    // Declared after the stream: the package is closed before the stream goes.
    TFileEngine Package;
    Package.OpenPackageStream(&Stream, false);
    if (RefuseDamaged(Package.Damage, FileName) || !ReadHeaderEntry(Package)) return false;
    // Every entry the load could read must extract whole; the content itself is not read.
    const std::function<void(const TFolderListEntry&)> Extract = [&Extract](const TFolderListEntry& Folder) {
      for (int Index = 0; Index < Folder.Files.Count(); ++Index) {
        TMemoryStream Content;
        ExtractMapEntry(*Folder.Files.GetEntry(Index), Content);
      }
      for (int Index = 0; Index < Folder.Folders.Count(); ++Index) Extract(*Folder.Folders.GetEntry(Index));
    };
    Extract(*Package.RootFolder);
  } catch (const EStreamError& Failure) {
    RefuseDamaged(Failure.what(), FileName);
    return false;
  }
  return true;
}

bool TLevel::LoadWithoutTextures(const std::string& MapFileName) {
  TFileEngine Package;
  // A file that is no package reads as an empty header, which is refused.
  Package.OpenPackageFile(MapFileName);
  if (RefuseDamaged(Package.Damage, MapFileName)) return false;
  if (!ReadHeaderEntry(Package)) return false;
  ReadRoomsEntry(Package);
  ReadPathNodesEntry(Package);
  ReadPortalsEntry(Package);
  ReadScriptTreeEntry(Package);
  return true;
}

void TLevel::LoadPreview(const std::string& MapFileName) {
  std::error_code Error;
  if (!std::filesystem::is_regular_file(MapFileName, Error)) return;
  Preview = std::make_unique<TLevel_GalleryTexturePoolEntry>();
  TFileEngine Package;
  // A damaged package shows no part of itself, not even its preview.
  if (!Package.OpenPackageFile(MapFileName) || Package.IsDamaged()) return;
  const TFolderListEntry* Folder = Package.RootFolder->FindFolder(std::string(kLevelPreviewEntry));
  const TFileListEntry* File =
      Folder != nullptr ? Folder->FindFile(std::string(kEntryDataFile)) : nullptr;
  if (File == nullptr) {
    LogLine("Map \"" + MapFileName + "\" has no preview");
    return;
  }
  auto Content = std::make_unique<TMemoryStream>();
  try {
    ExtractMapEntry(*File, *Content);
  } catch (const EStreamError&) {
    return;  // a damaged preview is no preview
  }
  Preview->OpenStream(std::move(Content));
}

bool TLevel::ReadHeaderEntry(const TFileEngine& Package) {
  std::unique_ptr<TMemoryStream> Record = ExtractEntry(Package, kMapInfoEntry);
  if (!Record) Record = std::make_unique<TMemoryStream>();
  return ReadHeader(*Record);
}

void TLevel::ReadRoomsEntry(const TFileEngine& Package) {
  const std::unique_ptr<TMemoryStream> List = ExtractEntry(Package, kMapDataEntry);
  if (!List) return;
  const int32_t Count = TStreamReader(*List).ReadInt32();
  // Every record starts with its version word: a count beyond the bytes present reads no more.
  for (int32_t i = 0; i < Count && List->Size() - List->Position() >= kRoomVersionSize; ++i) {
    // A room whose tree failed to read leaves the next record's start unknown.
    if (!AddRoom()->LoadFromStream(*List)) break;
  }
}

void TLevel::ReadPathNodesEntry(const TFileEngine& Package) {
  if (const std::unique_ptr<TMemoryStream> Record = ExtractEntry(Package, kPathNodesEntry)) {
    PathNodes->LoadFromStream(*Record);
    PathNodes->Name = "PathNodes";
    TLevel_TexturePoolEntry* EditorPool = FindTexturePool(kEditorTexturePoolName);
    ResolvePathNodeLinks(*PathNodes);
    for (int i = 0; i < PathNodes->Children.Count(); ++i) {
      if (auto* Marker = dynamic_cast<TLevel_PositionMarker*>(PathNodes->Children.ItemI(i))) {
        Marker->SetEditorTexturePool(EditorPool);
      }
    }
  }
  if (const std::unique_ptr<TMemoryStream> Table =
          ExtractEntry(Package, kPathNodesEntry, kPathNodeTableFile)) {
    TStreamReader Reader(*Table);
    PathNodeTable->LoadFromStream(Reader, *PathNodes);
  }
}

void TLevel::ReadPortalsEntry(const TFileEngine& Package) {
  if (const std::unique_ptr<TMemoryStream> List = ExtractEntry(Package, kPortalsEntry)) {
    Portals->LoadFromStream(*List);
  }
}

void TLevel::ReadScriptTreeEntry(const TFileEngine& Package) {
  if (const std::unique_ptr<TMemoryStream> Tree = ExtractEntry(Package, kScriptTreeEntry)) {
    ScriptTree->Clear();
    ScriptTree->LoadFromStream(*Tree);
  }
}

void TLevel::RaiseIngameMenus(const TFileEngine& Package) {
  if (!OnIngameMenus) return;
  if (const std::unique_ptr<TMemoryStream> Menus = ExtractEntry(Package, kIngameMenusEntry)) {
    OnIngameMenus(this, *Menus);
  }
}

void TLevel::ReadLightmaps(const TFileEngine& Package) {
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    Room->LightmapPool = std::make_unique<TLevel_TexturePoolEntry>();
    std::unique_ptr<TMemoryStream> Content =
        ExtractEntry(Package, std::string(kLightmapsEntryPrefix) + Room->Root->Name);
    if (!Content) {
      LogLine("Map \"" + FileName + "\": room \"" + Room->Root->Name + "\" has no lightmaps");
      continue;
    }
    TLevel_TexturePoolEntry* Pool = Room->LightmapPool.get();
    Pool->OpenStream(std::move(Content));
    if (Pool->TextureCount() == 0) continue;
    Room->BindLightmaps(Pool);
  }
}

void TLevel::GenerateRoomGrass() {
  std::vector<TLevel_RootObject*> Roots;
  Roots.reserve(Rooms.size());
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) Roots.push_back(Room->Root.get());
  GenerateGrass(Roots);
}

}  // namespace qorvex
