/*
 * Keeps one room's node tree, the references to its three groups, and flat lists that sort its
 * nodes by the way they are drawn. LoadFromStream replaces the tree and finds the groups,
 * BuildRenderLists fills the lists, and BuildDisplayList records the geometry for the render
 * methods. It hides the listed surfaces while recording, so the lists have to be filled before it
 * runs. They refer to nodes that the tree owns and are emptied without freeing; lens flares are
 * the exception, as they move over to PostSceneElements.
 */
#include "level/level_room.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <typeinfo>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "core/stream_reader.h"
#include "level/lens_flare.h"
#include "level/level.h"
#include "level/level_object.h"
#include "level/light.h"
#include "level/node_walk.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/position_marker.h"
#include "level/simple_object.h"
#include "level/smoke_generator.h"
#include "level/sound_ermitter.h"
#include "level/surface_batch.h"
#include "level/surface_textures.h"

namespace qorvex {

namespace {

constexpr std::array<const char*, 3> kGroupNames = {"Geometry", "Lights", "Positions"};
// Every marker's icon; the classes of kEditorIcons then name their own.
constexpr char kMarkerIcon[] = "positionmarker";

// Gives the cast a plain function address that kEditorIcons can store. Derived classes match too.
template <class T>
bool IsA(const TLevel_RootObject& Node) {
  return dynamic_cast<const T*>(&Node) != nullptr;
}

struct TEditorIcon {
  bool (*Matches)(const TLevel_RootObject& Node);
  const char* TextureName;
};

constexpr TEditorIcon kEditorIcons[] = {
    {&IsA<TLevel_Light>, "light"},
    {&IsA<TLevel_LensFlare>, "lensflare"},
    {&IsA<TLevel_SoundErmitter>, "soundermitter"},
    {&IsA<TSmokeGenerator>, "smokeengine"},
};

std::unique_ptr<TLevel_RootObject> NewGroup(const char* Name) {
  auto Group = std::make_unique<TLevel_RootObject>();
  Group->Name = Name;
  return Group;
}

}  // namespace

TLevelRoom::TLevelRoom()
    : Root(std::make_unique<TLevel_RootObject>()),
      ShaderElements(std::make_unique<TLevel_RootObject>()),
      ReflectElements(std::make_unique<TLevel_RootObject>()),
      BlendedElements(std::make_unique<TLevel_RootObject>()),
      PostSceneElements(std::make_unique<TLevel_RootObject>()),
      MenuElements(std::make_unique<TLevel_RootObject>()),
      RoomPortals(std::make_unique<TLevel_PortalList>(TPortalOwnership::Referring)) {
  // The order Geometry, Lights, Positions matters: DetectGroups later maps Root's children 0, 1
  // and 2 back to these references by index.
  TNodeRef<TLevel_RootObject>* Groups[] = {&Geometry, &Lights, &Positions};
  for (size_t i = 0; i < kGroupNames.size(); ++i) {
    TLevel_RootObject* Group = TLevel_RootObject::Create(*Root);
    Group->Name = kGroupNames[i];
    *Groups[i] = Group;
  }
}

TLevelRoom::~TLevelRoom() {
  // The list nodes die with the room; PostSceneElements takes the lens flares it owns along.
  for (TLevel_RootObject* List : {ShaderElements.get(), ReflectElements.get(),
                                  BlendedElements.get(), PostSceneElements.get(),
                                  MenuElements.get()}) {
    List->Children.Clear(false);
  }
  DeleteDisplayList();
}

// The OpenGL context that holds the lists must be current. Setting DisplayList to 0 makes a
// repeated call harmless and sends RenderGeometry back to drawing the tree.
void TLevelRoom::DeleteDisplayList() {
  for (const TDisplayListPart& Part : DisplayListParts) glDeleteLists(Part.List, 1);
  DisplayListParts.clear();
  if (DisplayList == 0) return;
  glDeleteLists(DisplayList, 1);
  DisplayList = 0;
}

// MenuElements is not among them, so a surface listed only there keeps its visibility and is
// recorded with the geometry.
void TLevelRoom::SetListedSurfacesVisible(bool Visible) {
  for (TLevel_RootObject* List : {ShaderElements.get(), ReflectElements.get(),
                                  BlendedElements.get(), PostSceneElements.get()}) {
    SetSurfacesVisible(List, Visible);
  }
}

void TLevelRoom::BindLightmaps(TLevel_TexturePoolEntry* Pool) {
  ForEachNode(*Root, [Pool](TLevel_RootObject& Node) {
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Node)) Surface->BindLightmap(Pool);
  });
}

void TLevelRoom::BuildDisplayList(double DeltaTime, double TotalTime) {
  DeleteDisplayList();
  if (!Geometry) return;
  // Uploads inside GL_COMPILE would be recorded into the list instead of run.
  UploadSurfaceTextures(*Geometry);
  // Each draw into a list of its own; DisplayList then calls those made, also when one raised.
  const auto Record = [this](const std::vector<TLevel_Polygon*>& Batch, const std::function<void()>& Draw) {
    TDisplayListPart& Part = DisplayListParts.emplace_back();
    Part.List = glGenLists(1);
    for (const TLevel_Polygon* Plane : Batch) {
      for (const TVec3d& V : Plane->Vertices) {
        // The first vertex seeds both corners; starting from zero would pull the origin into the
        // box. Vertices (2, 0, 5) and (4, 1, 3) give Least (2, 0, 3) and Most (4, 1, 5). An empty
        // batch stays unbounded, and CallDisplayListSeen then draws its part without a frustum
        // test.
        if (!Part.Bounded) Part.Least = Part.Most = V;
        Part.Bounded = true;
        Part.Least = Vec3dMin(Part.Least, V);
        Part.Most = Vec3dMax(Part.Most, V);
      }
    }
    glNewList(Part.List, GL_COMPILE);
    try {
      Draw();
    } catch (...) {
      // The list is ended on a failure too, since OpenGL refuses to open another while one is
      // being compiled, and Close opens one next.
      glEndList();
      throw;
    }
    glEndList();
  };
  const auto Close = [this] {
    SetListedSurfacesVisible(true);
    DisplayList = glGenLists(1);
    glNewList(DisplayList, GL_COMPILE);
    // OpenGL records the calls, not the content of the parts, so the parts must live as long as
    // DisplayList does.
    for (const TDisplayListPart& Part : DisplayListParts) glCallList(Part.List);
    glEndList();
  };
  try {
    // Listed surfaces have passes of their own in the renderer; recorded here as well, they would
    // be drawn twice. Close shows them again on both ways out.
    SetListedSurfacesVisible(false);
    // A plain group: its static surfaces batched; any other node draws itself.
    TLevel_RootObject& Group = *Geometry;
    if (typeid(Group) == typeid(TLevel_RootObject)) {
      RenderChildrenBatched(Group, DeltaTime, TotalTime, Record);
    } else {
      Record({}, [&Group, DeltaTime, TotalTime] { Group.DoRender(DeltaTime, TotalTime); });
    }
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

// Works on the recorded parts alone: until BuildDisplayList has run there are none, and nothing is
// drawn.
void TLevelRoom::CallDisplayListSeen(const TFrustum& Frustum) const {
  for (const TDisplayListPart& Part : DisplayListParts) {
    if (Part.Bounded && !Frustum.IsExtentVisible(Part.Least, Part.Most)) continue;
    glCallList(Part.List);
  }
}

// Draws in list order, so the caller sorts the list by distance beforehand.
void TLevelRoom::RenderBlendedSeen(const TFrustum* Seen, bool WithSmoke, double DeltaTime,
                                   double TotalTime) {
  TLevel_ObjectList& List = BlendedElements->Children;
  for (int Index = 0; Index < List.Count(); ++Index) {
    TLevel_RootObject* Child = List.ItemI(Index);
    if (Child == nullptr || (!WithSmoke && dynamic_cast<TSmokeGenerator*>(Child) != nullptr)) continue;
    // Asks for the exact type, so a class derived from TLevel_Plane still draws through its own
    // virtual DoRender.
    if (typeid(*Child) == typeid(TLevel_Plane)) {
      static_cast<TLevel_Plane*>(Child)->DoRenderSeen(DeltaTime, TotalTime, Seen);
    } else {
      Child->DoRender(DeltaTime, TotalTime);
    }
    Child->AfterRender();
  }
}

void TLevelRoom::RenderGeometry(bool WithDisplayList, double DeltaTime, double TotalTime) {
  if (WithDisplayList && DisplayList != 0) {
    glCallList(DisplayList);
  } else {
    // The walk starts at Root, not at Geometry, so lights and positions take part in it as well.
    Root->DoRender(DeltaTime, TotalTime);
  }
}

void TLevelRoom::FreeRenderLists() {
  ShaderElements->Children.Clear(false);
  ReflectElements->Children.Clear(false);
  BlendedElements->Children.Clear(false);
  MenuElements->Children.Clear(false);
  // The flares moved here have this list node as parent: they are freed, nothing else is.
  PostSceneElements->Children.Clear(true);
  // Lets the next BuildRenderLists fill the lists again; while the flag is set it returns at once.
  RenderListsBuilt_ = false;
}

// Hand-written rather than a field table: the record holds the room's node tree, which the tree's
// own reader reads, and a name list that stops at the end of the data.
bool TLevelRoom::LoadFromStream(TStream& Stream) {
  // The lists point into the tree, so they are emptied before its nodes are freed in the next
  // step.
  FreeRenderLists();
  Root->Children.Clear(true);
  // Loose groups are not children of Root, so clearing the tree does not reach them.
  for (std::unique_ptr<TLevel_RootObject>& Group : LooseGroups_) FreeNodeLater(std::move(Group));
  LooseGroups_.clear();
  Geometry = nullptr;
  Lights = nullptr;
  Positions = nullptr;
  PortalNames.clear();

  TStreamReader Reader(Stream);
  const int16_t RecordVersion = Reader.ReadInt16();
  // A version word cut short ends the data: no further room can follow.
  bool Read = !Reader.Overrun();
  if (RecordVersion == 1 || RecordVersion == 2) {
    Read = Root->LoadFromStream(Stream);
    // Runs after a failed read too, so the nodes that did arrive can be reached through the group
    // references.
    DetectGroups();
    if (Read && RecordVersion == 2) {
      // Version 1 records have no name list. A negative count reads no names.
      const int32_t NameCount = Reader.ReadInt32();
      // Every name takes at least its 4-byte count, so the count stops at the end of the data.
      for (int32_t i = 0; i < NameCount && Reader.BytesLeft() >= 4; ++i) {
        PortalNames.push_back(Reader.ReadString());
      }
    }
  }
  if (EditorMode) ApplyEditorIcons(*Root);
  return Read;
}

void TLevelRoom::SaveToStream(TStream& Stream) const {
  TStreamWriter Writer(Stream);
  Writer.WriteInt16(kRecordVersion);
  Root->SaveToStream(Writer);
  Writer.WriteInt32(static_cast<int32_t>(PortalNames.size()));
  for (const std::string& PortalName : PortalNames) Writer.WriteString(PortalName);
}

void TLevelRoom::ApplyEditorIcons(TLevel_RootObject& Node) const {
  TLevel_TexturePoolEntry* Pool =
      Level != nullptr ? Level->TexturePool->GetEntryByName(kEditorTexturePoolName) : nullptr;
  ForEachNode(Node, [Pool](TLevel_RootObject& Each) {
    auto* Marker = dynamic_cast<TLevel_PositionMarker*>(&Each);
    if (Marker == nullptr) return;
    Marker->SetEditorTexturePool(Pool);
    Marker->SetEditorTextureName(kMarkerIcon);
    // All rows are tried and a later match replaces an earlier one; a marker that matches none
    // keeps kMarkerIcon.
    for (const TEditorIcon& Icon : kEditorIcons) {
      if (Icon.Matches(Each)) Marker->SetEditorTextureName(Icon.TextureName);
    }
  });
}

// With fewer than three children all references stay as they are. Otherwise each slot is judged by
// itself: if child 0 has another type id while 1 and 2 fit, only Lights and Positions are set, a
// case SortObjects completes.
void TLevelRoom::DetectGroups() {
  if (Root->Children.Count() < 3) return;
  TNodeRef<TLevel_RootObject>* Groups[] = {&Geometry, &Lights, &Positions};
  for (int i = 0; i < 3; ++i) {
    TLevel_RootObject* Child = Root->Children.ItemI(i);
    if (Child->TypeID == 1) *Groups[i] = Child;
  }
}

// The room owns such a group through LooseGroups_ and it has no parent, so walks from Root do not
// meet it.
TLevel_RootObject* TLevelRoom::AddLooseGroup(const char* Name) {
  LooseGroups_.push_back(NewGroup(Name));
  return LooseGroups_.back().get();
}

void TLevelRoom::SortObjects() {
  TNodeRef<TLevel_RootObject>* Groups[] = {&Geometry, &Lights, &Positions};
  // Counts the empty references before the first one that is set. With 0 nothing is done, with 1
  // only Geometry gets a loose group, and with 3 no group exists, so Root's children are sorted
  // into new ones.
  size_t Missing = 0;
  while (Missing < kGroupNames.size() && !*Groups[Missing]) ++Missing;
  if (Missing < kGroupNames.size()) {
    // Some groups exist: the missing ones before the first of them are made but not attached.
    for (size_t i = 0; i < Missing; ++i) *Groups[i] = AddLooseGroup(kGroupNames[i]);
    return;
  }
  std::array<std::unique_ptr<TLevel_RootObject>, 3> NewGroups;
  for (size_t i = 0; i < kGroupNames.size(); ++i) {
    NewGroups[i] = NewGroup(kGroupNames[i]);
    *Groups[i] = NewGroups[i].get();
  }
  // A snapshot: a node listed under Root but owned elsewhere stays listed after its move.
  const std::vector<TLevel_RootObject*> Objects = Root->Children.Items();
  for (TLevel_RootObject* Node : Objects) {
    // Positions takes whatever is neither object, surface nor light.
    TLevel_RootObject* Target = NewGroups[2].get();
    if (IsA<TLevel_Object>(*Node) || IsA<TLevel_SimpleObject>(*Node)) {
      Target = NewGroups[0].get();
    } else if (IsA<TLevel_Light>(*Node)) {
      Target = NewGroups[1].get();
    }
    Node->SetParent(Target);
  }
  // Attached after the sort and in this order, so that in a Root emptied by the moves they get the
  // indexes DetectGroups reads.
  for (std::unique_ptr<TLevel_RootObject>& Group : NewGroups) {
    TLevel_RootObject::SetParent(Group, *Root);
  }
}

// Without a bounds cube the center is the origin, which the caller cannot tell from a room that
// really lies there.
void TLevelRoom::GetRoomCenter(TVec3d& Center) const {
  Center = TVec3d{0, 0, 0};
  if (!Geometry) return;
  if (const auto* Cube = dynamic_cast<const TLevel_Cube*>(Geometry->Children.ItemI(0))) {
    Center = Cube->Position;
  }
}

void TLevelRoom::BuildRenderLists() {
  if (Level == nullptr || Level->UseRenderLists == 0 || RenderListsBuilt_) return;
  ShaderElements->Children.Clear(false);
  ReflectElements->Children.Clear(false);
  BlendedElements->Children.Clear(false);
  PostSceneElements->Children.Clear(false);
  MenuElements->Children.Clear(false);
  RenderListsBuilt_ = true;

  // Flares are moved after the walk: moving one out of the list being walked would skip its
  // next sibling.
  std::vector<TLevel_LensFlare*> Flares;
  const bool UseShaders = EngineOptions.iUseShaders == 1;
  // The lambda gets itself as Self because it cannot name itself for the recursion. One surface
  // may enter several lists: a blended, reflecting one lands in both BlendedElements and
  // ReflectElements, while blending keeps it out of the shader branch.
  auto Sort = [&](auto& Self, TLevel_RootObject& Node) -> void {
    if (Node.Visible == 0) ShaderElements->Children.Add(&Node);
    if (auto* Flare = dynamic_cast<TLevel_LensFlare*>(&Node)) {
      Flares.push_back(Flare);
    } else if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Node)) {
      if (Surface->TagOneI == 2) MenuElements->Children.Add(Surface);
      if (Surface->DoBlending) {
        BlendedElements->Children.Add(Surface);
      } else if (Surface->ShaderActive && Surface->IsVisible && UseShaders) {
        ShaderElements->Children.Add(Surface);
      }
      auto* Polygon = dynamic_cast<TLevel_Polygon*>(Surface);
      if (Polygon != nullptr && Polygon->ReflectionType != 0) {
        ReflectElements->Children.Add(Polygon);
      }
    } else if (IsA<TSmokeGenerator>(Node)) {
      BlendedElements->Children.Add(&Node);
    }
    // A node whose Visible is 0 is listed itself, but its children are not walked and enter no
    // list.
    if (Node.Visible == 0) return;
    for (int i = 0; i < Node.Children.Count(); ++i) {
      if (TLevel_RootObject* Child = Node.Children.ItemI(i)) Self(Self, *Child);
    }
  };
  Sort(Sort, *Root);
  // From here on PostSceneElements is the flares' parent: walks from Root no longer meet them, and
  // FreeRenderLists frees them.
  for (TLevel_LensFlare* Flare : Flares) Flare->SetParent(PostSceneElements.get());
}

void TLevelRoom::SetSurfacesVisible(TLevel_RootObject* Node, bool Visible) {
  if (Node == nullptr) return;
  ForEachNode(*Node, [Visible](TLevel_RootObject& Each) {
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Each)) Surface->SetIsVisible(Visible);
  });
}

// Splits one list between two passes: Render shows the opaque half with Blended false, and later
// the blended half with true. Each call also hides the other half.
void TLevelRoom::ShowSurfacesByBlending(TLevel_RootObject* Node, bool Blended) {
  if (Node == nullptr) return;
  ForEachNode(*Node, [Blended](TLevel_RootObject& Each) {
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Each)) {
      Surface->SetIsVisible(Surface->DoBlending == Blended);
    }
  });
}

// Differs from SetSurfacesVisible in that it also switches position markers, which have Shown
// instead; this is how effects in the blended and post-scene lists are held back until their pass.
void TLevelRoom::SetSubtreeVisible(TLevel_RootObject* Node, bool Visible) {
  if (Node == nullptr) return;
  ForEachNode(*Node, [Visible](TLevel_RootObject& Each) {
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Each)) {
      Surface->SetIsVisible(Visible);
    } else if (auto* Marker = dynamic_cast<TLevel_PositionMarker*>(&Each)) {
      Marker->Shown = Visible ? 1 : 0;
    }
  });
}

}  // namespace qorvex
