#pragma once
// TLevelRoom: one room of a map. It owns the room tree (Root, whose name is the room's name)
// sorted into three groups (geometry, lights, positions), the room's lightmap pool, the names of
// its portals as stored, a list referring to the level's portals, the visibility states that the
// portal traversal sets each frame, and five render lists that split the room's surfaces by how
// they are drawn.
//
// Render lists are parentless nodes whose Children refer to nodes of the room tree, with one
// exception: building the lists moves the lens flares out of the tree into PostSceneElements,
// which then owns them, so they die with the room (or when a room record is read into it) and
// no other list frees anything. The lists are built once per load: a second build would find
// the flares no longer in the tree.
//
// Groups found in the tree belong to the tree. SortObjects on a room that lacks only some groups
// makes the missing ones without attaching them to the tree; the room owns those and frees them
// with itself or its next record. Geometry, Lights, Positions and BoundsCube read nil once their
// node is freed.
//
// Room record (version 1 or 2, written 2): int16 version | the root's node record | version 2:
// int32 portal-name count, that many int32-counted names. A record of another version gives an
// empty tree and nothing more is read.
//
// Creating, reading and freeing a room touch no GL unless a display list was compiled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "core/stream.h"
#include "core/texture_pool_entry.h"
#include "core/tobject.h"
#include "core/vector_math.h"
#include "level/cube.h"
#include "level/node_ref.h"
#include "level/portal_list.h"
#include "level/root_object.h"

namespace qorvex {

class TFrustum;

class TLevel;
class TLevelRoom;

// The level's actor-drawing event (level.h).
using TLevelRenderEvent = std::function<void(TObject* Sender, TLevelRoom* Room, double DeltaTime,
                                             double TotalTime, bool Mirrored)>;

// TLevelRoom::LevelRoomState of a room visible this frame.
inline constexpr uint8_t kRoomVisible = 2;

class TLevelRoom : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_Level_Room", nullptr)

 public:
  static constexpr int16_t kRecordVersion = 2;

  // Enabled 1; a parentless Root holding the groups "Geometry", "Lights" and "Positions".
  TLevelRoom();
  ~TLevelRoom() override;
  TLevelRoom(const TLevelRoom&) = delete;
  TLevelRoom& operator=(const TLevelRoom&) = delete;

  // Reads one room record into the room, after freeing its tree, its loose groups and the lens
  // flares of its render lists (which it empties). False when the root's node record failed or
  // the version word was cut short (the map loader then stops the room list); a record of an
  // unknown version is not a failure. While EditorMode is set every marker of the tree then
  // gets its editor icon.
  bool LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;
  // Root's first three children become the groups when each has TypeID 1; with fewer than
  // three children every group is nil.
  void DetectGroups();
  // Makes the missing groups, in the order Geometry, Lights, Positions, up to the first one that
  // exists. When none existed, moves every child of Root into them (objects and surfaces into
  // Geometry, lights into Lights, the rest into Positions, order kept) and attaches them.
  void SortObjects();
  // Position of the cube that starts Geometry; (0, 0, 0) when there is none.
  void GetRoomCenter(TVec3d& Center) const;
  // Fills the render lists once per load, only on a level with UseRenderLists.
  void BuildRenderLists();
  // Every simple object of the room's tree gets its lightmap bound to Pool (nil: none).
  void BindLightmaps(TLevel_TexturePoolEntry* Pool);
  // Compiles Geometry, without the members of the shader, mirror, blended and post-scene lists,
  // into a new DisplayList (the old one deleted); the textures are uploaded first, so that the
  // list only binds them. Each draw of the geometry (a batch of planes, or whatever is drawn on
  // its own) is a list of its own in DisplayListParts, which DisplayList calls in order.
  // Afterwards every surface of those four lists is visible, also when drawing raises, and no
  // list is left open. A room without Geometry gets DisplayList 0. Render context current, main
  // thread.
  void BuildDisplayList(double DeltaTime, double TotalTime);
  // Calls DisplayList when WithDisplayList and there is one, else draws Root's tree.
  void RenderGeometry(bool WithDisplayList, double DeltaTime, double TotalTime);
  // Draws what DisplayList draws where Frustum can see: the parts in order, leaving out the
  // batches whose box lies outside it (nothing of a batch's planes could land in the view).
  void CallDisplayListSeen(const TFrustum& Frustum) const;
  // Draws BlendedElements as its DoRender does, each child's DoRender then AfterRender, but a
  // plane among them leaves out its draw where Seen (nil: nothing left out) can see none of it
  // (TLevel_Plane::DoRenderSeen); without WithSmoke the smoke generators are passed over.
  void RenderBlendedSeen(const TFrustum* Seen, bool WithSmoke, double DeltaTime, double TotalTime);

  // Over Node and its subtree (nothing for nil): every surface gets SetIsVisible(Visible); by
  // blending: visible exactly when its DoBlending equals Blended; the subtree form also sets
  // every marker's Shown.
  static void SetSurfacesVisible(TLevel_RootObject* Node, bool Visible);
  static void ShowSurfacesByBlending(TLevel_RootObject* Node, bool Blended);
  static void SetSubtreeVisible(TLevel_RootObject* Node, bool Visible);

  TNodeRef<TLevel_RootObject> Geometry;
  TNodeRef<TLevel_RootObject> Lights;
  TNodeRef<TLevel_RootObject> Positions;
  const std::unique_ptr<TLevel_RootObject> Root;
  uint32_t DisplayList = 0;
  // A draw of DisplayList: its list and, for a batch of planes, the box around their vertices.
  struct TDisplayListPart {
    uint32_t List = 0;
    bool Bounded = false;
    TVec3d Least{};
    TVec3d Most{};
  };
  std::vector<TDisplayListPart> DisplayListParts;
  uint8_t LevelRoomState = 0;  // 0 not visible, kRoomVisible visible this frame
  uint8_t SavedState = 0;
  uint8_t MirrorSavedState = 0;
  // How the last portal traversal reached the room: Portal, from its Side, when that was the
  // only way in; nil when it was the traversal's own room, was reached more than once, through a
  // portal holding the eye, or not at all. Kept beside LevelRoomState by the saves.
  struct TEntry {
    TLevel_Portal* Portal = nullptr;
    int Side = 0;
    int Count = 0;
  };
  TEntry Entry;
  TEntry SavedEntry;
  TEntry MirrorSavedEntry;
  TNodeRef<TLevel_Cube> BoundsCube;
  TLevelRenderEvent OnRender;
  const std::unique_ptr<TLevel_RootObject> ShaderElements;
  const std::unique_ptr<TLevel_RootObject> ReflectElements;
  const std::unique_ptr<TLevel_RootObject> BlendedElements;
  const std::unique_ptr<TLevel_RootObject> PostSceneElements;
  const std::unique_ptr<TLevel_RootObject> MenuElements;
  const std::unique_ptr<TLevel_PortalList> RoomPortals;
  uint8_t Enabled = 1;
  TLevel* Level = nullptr;  // the owning level, which outlives the room
  std::unique_ptr<TLevel_TexturePoolEntry> LightmapPool;
  std::vector<std::string> PortalNames;

 private:
  // Empties the render lists and frees the lens flares moved into PostSceneElements.
  void FreeRenderLists();
  void DeleteDisplayList();
  // SetSurfacesVisible of the lists the display list leaves out.
  void SetListedSurfacesVisible(bool Visible);
  // Gives every marker of Node's subtree its editor icon.
  void ApplyEditorIcons(TLevel_RootObject& Node) const;
  // A new group named Name that SortObjects keeps outside the tree.
  TLevel_RootObject* AddLooseGroup(const char* Name);

  std::vector<std::unique_ptr<TLevel_RootObject>> LooseGroups_;
  bool RenderListsBuilt_ = false;
};

}  // namespace qorvex
