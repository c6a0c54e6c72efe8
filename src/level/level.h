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
// The header record and its reading and writing are in level_header.cpp; loading a map in
// level_load.cpp, binding texture packages in level_textures.cpp, rooms, start places and
// package lists in level_queries.cpp, the path-node rewrite in level_path_nodes.cpp, room states
// and the portal traversal in level_visibility.cpp, the frame's drawing in level_render.cpp.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/frustum.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/package_file_name_list.h"
#include "core/render_view.h"
#include "core/script_object.h"
#include "core/stream.h"
#include "core/texture_pool.h"
#include "core/tobject.h"
#include "level/cube.h"
#include "level/fog.h"
#include "level/level_room.h"
#include "level/path_node_table.h"
#include "level/polygon.h"
#include "level/portal_list.h"
#include "level/root_object.h"
#include "script/script_tree.h"

namespace qorvex {

class TFileEngine;
class TRandomGenerator;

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
  // 4 or a newer engine version (each with its map message, in HeaderError too), or a wrong
  // magic (silently). The fields read before a refusal stay. A skybox record that fails to read
  // leaves the fog unread.
  bool ReadHeader(TStream& Stream);
  // HeaderError := Text; unless QuietHeader, shows it as a map message naming MapFile (a disk
  // path, on a line of its own) when that is not empty.
  void ShowMapError(const std::string& Text, const std::string& MapFile);
  // Writes the header record, version 4.
  void WriteHeader(TStream& Stream) const;
  // ReadHeader of the "mapinfo" entry of the package file; nothing else of the level changes.
  // A file that cannot be opened or read gives an empty record (the invalid-header message).
  // HeaderDamage tells a damaged package (what the map loader refuses) from a sound one.
  bool LoadHeader(const std::string& FileName);

  // CRC-32 of the file's bytes from the start value 0xFFFFFFFF, not inverted; the start value
  // when the file cannot be read.
  static uint32_t GetFileCRC(const std::string& FileName);
  // FileName and FileCRC of the file, then LoadFromStream of it opened read-only. Raises
  // EStreamError when the file cannot be opened.
  bool LoadFromFile(const std::string& FileName);
  // The full load of a map package; the level owns Stream and closes it on every path. A
  // damaged package (see TFileEngine::Damage, or an entry whose content cannot be extracted
  // whole) is refused with the damaged map's message naming FileName, the level left cleared:
  // no map is played in part. Any other exception while reading ends the load quietly with what
  // was read. False when the header was refused or could not be read, or the package is
  // damaged; true otherwise, also when later entries ended the load early.
  bool LoadFromStream(std::unique_ptr<TStream> Stream);
  // Header, rooms, path nodes, portals and scripts of the map file, onto a fresh level: no
  // textures bound, no in-game menus raised, no lightmaps, no grass. Exceptions go through (an
  // entry that cannot be extracted whole raises EStreamError). False when the header was
  // refused (also for a file that is not a package) or the package is damaged (the damaged
  // map's message naming the file).
  bool LoadWithoutTextures(const std::string& FileName);
  // A new empty Preview, then the map's "levelpreview" gallery when it has one. Nothing when
  // the file does not exist.
  void LoadPreview(const std::string& FileName);
  // What LoadFromFile refuses, found without building anything: a file that cannot be opened or
  // a damaged package (a log line and the damaged map's message), a refused header (its
  // message), an entry whose content cannot be extracted whole (as a damaged package). The header
  // fields read stay. True when LoadFromFile would load the map.
  bool ProbeFile(const std::string& FileName);

  // The pool of that package: the open one of that name, else one opened from the file that
  // PackageIndex names in TexturesFolder, then UserTexturesFolder. Nil for an empty or unknown
  // name, or when the file does not open (no pool is left behind then).
  TLevel_TexturePoolEntry* FindTexturePool(const std::string& PackageName);
  // Over Root's subtree: every surface's four slots and every smoke generator's pool bound to
  // FindTexturePool of their package names. Nothing for nil.
  void ApplyTexturePool(TLevel_RootObject* Root);
  // The skybox, then the rooms from FirstRoom on.
  void ApplyTexturePools(int FirstRoom);

  // Bounds cubes cached, each room's portals found by its portal names, each portal's room
  // indices (-1 when no room has the name) and box planes set. Once per load.
  void LinkRoomsAndPortals();
  // With UseRenderLists, every room builds its render lists.
  void BuildRenderLists();
  // Room states (level_visibility.cpp). SaveRoomStates copies every room's LevelRoomState into
  // SavedState, RestoreRoomStates back. SetRoomStates gives every room State and every mirror
  // of the rooms' ReflectElements ReflectionVisible (State != 0) and clears every room's Entry;
  // State 0 also clears every portal's Visited.
  void SaveRoomStates();
  void RestoreRoomStates();
  void SetRoomStates(uint8_t State);
  // Marks the rooms seen from CameraPos: every room when CameraRoom is nil, else CameraRoom and
  // the rooms reached through open portals in view, Frustum narrowed to each portal on the way
  // and its planes restored at the end; mirrors in view get ReflectionVisible. Only Frustum and
  // CameraPos are used (a bot passes its own). Portals are followed at most kMaxPortalDepth
  // deep; a room at that depth is marked but its portals are not looked at.
  static constexpr int kMaxPortalDepth = 128;
  void CalcVisibleRooms(TLevelRoom* CameraRoom, TFrustum& Frustum, const TVec3d& CameraPos);
  // What of Room the last traversal's view can show: View, narrowed to the pyramid from Eye
  // through the portal when Room's Entry has one.
  static TFrustum RoomFrustum(const TLevelRoom& Room, const TFrustum& View, const TVec3d& Eye);

  // Mirror pass (mirror_render.cpp); render context current, main thread. RenderReflections
  // draws the reflection textures of Room's mirrors in view (its ReflectElements, or its Geometry
  // without render lists), at most every iReflectUpdateCount + 1 calls, seen from the drawing
  // view (render_view.h).
  void RenderReflections(TLevelRoom& Room, bool WithDisplayLists, double DeltaTime,
                         double TotalTime);
  // What one RenderReflections call draws its mirrors with.
  struct TMirrorContext {
    TLevelRoom& Room;
    const TRenderView& View;
    bool WithDisplayLists;
    double DeltaTime;
    double TotalTime;
  };
  // Draws the scene seen in Polygon into its reflection texture (ReflectionTexture2 when Second);
  // false when the mirror was not to be updated.
  bool RenderMirror(TLevel_Polygon& Polygon, bool Second, const TMirrorContext& Context);
  // Around a mirror's traversal: Visited cleared and every room's state kept in
  // MirrorSavedState and set to 0; and back.
  void SaveMirrorStates();
  void RestoreMirrorStates();
  // The portal traversal for a reflection from MirrorView's planes (left unchanged): no mirror
  // marking, no BeforeVisibleCheck, only portals with a corner on or in front of ClipPlane.
  void TraverseFromMirror(TLevelRoom& Room, const TVec3d& CameraPos, const TFrustum& MirrorView,
                          TLevel_Portal* FromPortal, const TVec4d& ClipPlane, int Side);

  // Drawing (level_render.cpp); render context current, main thread. DrawSkyBox draws the
  // skybox unless its Back face is hidden: NoDepth without depth test, LoadIdentity from the
  // identity, Rotate turned by Scale x the drawing view's angles (z, then x, then y).
  void DrawSkyBox(bool Rotate, bool LoadIdentity, double DeltaTime, double TotalTime, bool NoDepth,
                  double Scale);
  // One frame of the visible rooms: fog and clear, skybox, the rooms' opaque geometry (their
  // display lists when WithDisplayLists), OnRender for the actors, then room by room the
  // blended surfaces farthest first and the post-scene effects. The mirrors of the visible rooms
  // are drawn into their textures first. View is the drawing view for the call.
  void Render(const TRenderView& View, bool WithDisplayLists, double DeltaTime, double TotalTime);

  // The first room whose bounds cube holds Point, which becomes CurrentRoom; nil (CurrentRoom
  // kept) when none.
  TLevelRoom* GetRoomOfPoint(const TVec3d& Point);
  // The room of the view's camera, as GetRoomOfPoint.
  TLevelRoom* GetRoomOfPlayer(const TRenderView& View);
  // The start place numbered MarkerID (-1 any, -2 a random number among the start places):
  // Position := its position raised by HeightOffset, Rotation := (pitch, yaw, 0) from its
  // direction. False, outputs untouched, when there is no such start place. The random number
  // comes from Random when given (the server's own generator), else from the global generator,
  // randomized first.
  bool GetStartPosition(int MarkerID, TVec3d& Position, double HeightOffset, TVec3d& Rotation,
                        TRandomGenerator* Random = nullptr);
  // Adds the texture packages of the surfaces (the skybox's when it is shown, then the rooms';
  // lightmaps excluded) to List, which is kept sorted byte-wise without doubles. MapToFiles puts
  // each name's file name from PackageIndex in its place, when that is not blank.
  void CollectTexturePackages(std::vector<std::string>& List, bool MapToFiles) const;
  // Rewrites the "pathnodes" entry (PathNodes as "DATA", the route table as "Table") of the map
  // file; every other entry keeps its bytes. The file is replaced only by a complete temporary
  // file named through TempNamer. False, the file untouched, when it is missing, not a package,
  // not writable or the write fails.
  bool SavePathNodes(const std::string& FileName, const TTempNamer& TempNamer = RandomTempName);
  // Adds or replaces the "pathnodes" folder of Package (open read-write) with "DATA" and
  // "Table"; false when the package refuses a step.
  bool WritePathNodesEntry(TFileEngine& Package);

  std::string FileName;
  // The text of the last header refusal's message; empty when none was shown.
  std::string HeaderError;
  // Why the package that LoadHeader or a refused load read last is damaged (TFileEngine::Damage,
  // or the entry that did not extract); empty when sound.
  std::string HeaderDamage;
  // ReadHeader and the loaders keep their messages in HeaderError without showing them (the
  // list threads, which log them instead).
  bool QuietHeader = false;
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

 private:
  // The load steps on an open map package (level_load.cpp).
  bool ReadHeaderEntry(const TFileEngine& Package);
  // With a Damage (why the package of MapFile is damaged): the level cleared, HeaderDamage set,
  // a log line, the damaged map's message (the damage) naming the file; true. False, nothing
  // done, without.
  bool RefuseDamaged(const std::string& Damage, const std::string& MapFile);
  void ReadRoomsEntry(const TFileEngine& Package);
  void ReadPathNodesEntry(const TFileEngine& Package);
  void ReadPortalsEntry(const TFileEngine& Package);
  void ReadScriptTreeEntry(const TFileEngine& Package);
  void RaiseIngameMenus(const TFileEngine& Package);
  void ReadLightmaps(const TFileEngine& Package);
  void GenerateRoomGrass();
  // Draws Room's part of a reflection (mirror_render.cpp): of its display list what Seen can
  // see, the whole list without Seen.
  void DrawRoomIntoMirror(TLevelRoom& Room, TLevel_Polygon& Mirror, bool WithActors,
                          const TMirrorContext& Context, const TFrustum* Seen);
  // The traversal of CalcVisibleRooms (level_visibility.cpp), which first clears every room's
  // Entry (ClearRoomEntries, Own reached directly).
  struct TTraversal;
  void ClearRoomEntries(TLevelRoom* Own);
  void Traverse(TTraversal& Walk, TLevelRoom& Room, TLevel_Portal* FromPortal, int Side,
                int Depth);
};

}  // namespace qorvex
