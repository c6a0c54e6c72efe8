#pragma once
// TLevel: one loaded map: its header, rooms, portals, skybox, fog, path nodes and route table,
// script tree, the texture pools its surfaces draw from and a preview gallery.
//
// Ownership. The level owns every member below except CurrentRoom. Rooms, the skybox and the
// path nodes borrow pools of TexturePool, so destruction frees them before the pools; the route
// table is emptied before the path nodes its routes point to are freed.
//
// Threads. The engine's level lives on the main thread. Map lists and the server create levels
// of their own on other threads to read headers (LoadHeader): creating, reading a header into
// and freeing a level touch no GL and no process-wide mutable state, and a level that never
// compiled display lists or reflection textures makes no GL call when freed. A level is never
// shared between threads.
//
// The header record and its reading and writing are in level_header.cpp.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/gallery_texture_pool_entry.h"
#include "core/package_file_name_list.h"
#include "core/script_object.h"
#include "core/stream.h"
#include "core/texture_pool.h"
#include "core/tobject.h"
#include "level/cube.h"
#include "level/fog.h"
#include "level/level_room.h"
#include "level/path_node_table.h"
#include "level/portal_list.h"
#include "level/root_object.h"
#include "script/script_tree.h"

namespace qorvex {

// The pool that holds the editor icons of markers and path nodes.
inline constexpr char kEditorTexturePoolName[] = "EditorTextures";

class TLevel : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_Level", nullptr)

 public:
  // Header record: int16 version (1 to 4, written 4) | the 9 bytes kHeaderMagic | Name, Author,
  // from version 2 Description (int32-counted strings) | LevelType (int32) | Date (double) |
  // HeaderValue, Version, EngineVersion (int32) | LevelParams[0..7] (int32) | from version 3 the
  // skybox's node record | version 4 the fog's node record.
  static constexpr int16_t kHeaderVersion = 4;
  static constexpr char kHeaderMagic[] = "QORVEX-LV";
  // Maps made by an engine of this version or later are refused.
  static constexpr int32_t kFirstUnsupportedEngineVersion = 1054;
  static constexpr int32_t kEngineVersion = 1053;

  using TIngameMenusEvent = std::function<void(TLevel* Sender, TStream& Stream)>;

  // Name "Level01", Author "Qorvex Editor", Date now, EngineVersion 1053, MirrorsEnabled 1; a
  // skybox "SkyBox" 10 x 10 x 10 with its Back face invisible (no skybox), fog "Fog" with its
  // defaults, a root "PathNodes", empty pools, portals, preview, script tree and index.
  TLevel();
  ~TLevel() override;
  TLevel(const TLevel&) = delete;
  TLevel& operator=(const TLevel&) = delete;

  int Room_Count() const { return static_cast<int>(Rooms.size()); }
  // Nil for an index out of range; with UseRenderLists that raises EListError instead.
  TLevelRoom* Room_Item(int Index) const;
  // A new room of this level whose render event forwards to OnRender, appended to Rooms. The
  // room's root has no parent (the form every caller uses).
  TLevelRoom* AddRoom();
  // Frees the rooms, portals, path nodes and route table, clears the script tree and gives a
  // new empty Preview; pools, skybox, fog and header stay.
  void Clear();
  // FileName emptied, Clear, the skybox's pools unbound and its Back face hidden, the fog's
  // defaults (its colour kept).
  void Reset();
  // Raises OnRender with this level as sender, the other arguments unchanged.
  void ForwardRenderEvent(TObject* Sender, TLevelRoom* Room, double DeltaTime, double TotalTime,
                          bool Mirrored);

  // Reads a header record (layout above). False, the map refused, for a version other than 1 to
  // 4 or a newer engine version (each with its map message), or a wrong magic (silently). The
  // fields read before a refusal stay. A skybox record that fails to read leaves the fog unread.
  bool ReadHeader(TStream& Stream);
  // Writes the header record, version 4.
  void WriteHeader(TStream& Stream) const;
  // ReadHeader of the "mapinfo" entry of the package file; nothing else of the level changes.
  // A file that cannot be opened or read gives an empty record (the invalid-header message).
  bool LoadHeader(const std::string& FileName);

  std::string FileName;
  std::string Name;
  std::string Author;
  std::string Description;
  int32_t LevelType = 0;
  double Date = 0;
  int32_t HeaderValue = 0;
  std::array<int32_t, 8> LevelParams{};
  int32_t Version = 0;
  int32_t EngineVersion = 0;
  const std::unique_ptr<TLevel_TexturePool> TexturePool;
  const std::unique_ptr<TQorScript_Tree_Root> ScriptTree;
  std::unique_ptr<TLevel_Cube> SkyBox;
  std::unique_ptr<TLevel_Fog> Fog;
  const std::unique_ptr<TLevel_RootObject> PathNodes;
  const std::unique_ptr<TLevel_PathNodeTable> PathNodeTable;
  uint8_t UseRenderLists = 0;
  TLevelRoom* CurrentRoom = nullptr;  // one of Rooms, nil after Clear
  uint8_t MirrorsEnabled = 1;
  std::unique_ptr<TLevel_GalleryTexturePoolEntry> Preview;
  const std::unique_ptr<TPackageFileNameList> PackageIndex;
  TLevelRenderEvent OnRender;
  uint32_t FileCRC = 0;
  const std::unique_ptr<TLevel_PortalList> Portals;
  TIngameMenusEvent OnIngameMenus;
  std::vector<std::unique_ptr<TLevelRoom>> Rooms;
};

}  // namespace qorvex
