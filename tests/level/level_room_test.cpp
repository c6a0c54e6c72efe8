// TLevelRoom: room records, groups, sorting, the centre, editor icons and the visibility walks.
#include "level/level_room.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "level/cube.h"
#include "level/lens_flare.h"
#include "level/level.h"
#include "level/light.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/smoke_generator.h"
#include "level/sound_ermitter.h"
#include "polygon_records.h"
#include "support/record_bytes.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

using test::RecordBytes;

// Exercises rooms through the records they read and write and through the node trees that result.
// Record tests build a tree by hand, turn it into bytes with RoomRecord, read it with LoadRoom and
// then look at child names and at Geometry, Lights and Positions, which refer to nodes and can be
// unset. The other tests change a tree directly and call the grouping, centre or visibility
// methods on it. Reloading or clearing a tree gives up its nodes, and FlushFreedNodes is called
// afterwards to release them.
std::vector<std::string> ChildNames(const TLevel_RootObject& Node) {
  std::vector<std::string> Names;
  for (const TLevel_RootObject* Child : Node.Children.Items()) Names.push_back(Child->Name);
  return Names;
}

// The node belongs to Parent's tree, so callers never delete it. Without a type argument it is a
// plain node, the kind that can serve as a group.
template <class T = TLevel_RootObject>
T* Child(TLevel_RootObject& Parent, const std::string& Name) {
  T* Node = TLevel_RootObject::Create<T>(Parent);
  Node->Name = Name;
  return Node;
}

// A room tree "Hall" with its three groups: a cube and a polygon, a light, a marker.
std::unique_ptr<TLevel_RootObject> HallTree() {
  // The groups carry other names than the ones a new room gives its own, so a test can tell that
  // they came from the record.
  auto Root = std::make_unique<TLevel_RootObject>();
  Root->Name = "Hall";
  TLevel_RootObject* Geometry = Child(*Root, "Walls");
  Child<TLevel_Cube>(*Geometry, "Bounds")->SetPosition({1, 2, 3});
  Child<TLevel_Polygon>(*Geometry, "Floor");
  Child<TLevel_Light>(*Child(*Root, "Lamps"), "Lamp");
  Child<TLevel_PositionMarker>(*Child(*Root, "Places"), "Start");
  return Root;
}

// A 16-bit version followed by the root's node record. A version 2 record goes on with the portal
// names, which callers append themselves.
std::string RoomRecord(int16_t Version, const TLevel_RootObject& Root) {
  return RecordBytes().Int16(Version).Raw(test::SaveNode(Root)).Bytes();
}

// Left, when given, receives the bytes the room did not read, so a test can check where reading
// stopped. It is filled even when reading fails.
bool LoadRoom(TLevelRoom& Room, const std::string& Bytes, TMemoryStream* Left = nullptr) {
  TMemoryStream Stream(Bytes);
  const bool Read = Room.LoadFromStream(Stream);
  if (Left != nullptr) Left->CopyFrom(Stream, Stream.Size() - Stream.Position());
  return Read;
}

TEST(LevelRoom, CreateHasRootWithThreeNamedGroups) {
  TLevelRoom Room;
  EXPECT_EQ(Room.Enabled, 1);
  EXPECT_EQ(Room.Root->Parent(), nullptr);
  EXPECT_EQ(ChildNames(*Room.Root), (std::vector<std::string>{"Geometry", "Lights", "Positions"}));
  EXPECT_EQ(Room.Geometry.Get(), Room.Root->Children.ItemI(0));
  EXPECT_EQ(Room.Lights.Get(), Room.Root->Children.ItemI(1));
  EXPECT_EQ(Room.Positions.Get(), Room.Root->Children.ItemI(2));
  // The room only refers to its portals. A portal joins two rooms, so they could not both free it.
  EXPECT_FALSE(Room.RoomPortals->OwnsPortals());
  EXPECT_EQ(Room.LightmapPool, nullptr);
  EXPECT_EQ(Room.DisplayList, 0u);
}

TEST(LevelRoomRecord, Version1DetectsGroupsAndHasNoPortalNames) {
  TLevelRoom Room;
  // Version 1 stores no names, yet reading it must still drop those of the previous content.
  Room.PortalNames = {"Stale"};
  ASSERT_TRUE(LoadRoom(Room, RoomRecord(1, *HallTree())));
  EXPECT_EQ(Room.Root->Name, "Hall");
  EXPECT_EQ(Room.Geometry->Name, "Walls");
  EXPECT_EQ(Room.Lights->Name, "Lamps");
  EXPECT_EQ(Room.Positions->Name, "Places");
  EXPECT_TRUE(Room.PortalNames.empty());
  FlushFreedNodes();
}

TEST(LevelRoomRecord, Version2ReadsThePortalNames) {
  TLevelRoom Room;
  // After the tree come a 32-bit count, here 2, and that many strings. The final Int16 is not part
  // of the room.
  const std::string Record = RecordBytes()
                                 .Raw(RoomRecord(2, *HallTree()))
                                 .Int32(2)
                                 .String("Door")
                                 .String("Arch")
                                 .Int16(7)
                                 .Bytes();
  TMemoryStream Left;
  ASSERT_TRUE(LoadRoom(Room, Record, &Left));
  EXPECT_EQ(Room.PortalNames, (std::vector<std::string>{"Door", "Arch"}));
  EXPECT_EQ(Room.Geometry->Name, "Walls");
  EXPECT_EQ(Left.Size(), 2);  // the next record's bytes stay
  FlushFreedNodes();
}

// An unknown version is not a failure: the result is true, but the root has no children, not even
// the three groups of a new room.
TEST(LevelRoomRecord, OtherVersionGivesAnEmptyTreeAndReadsNothingMore) {
  TLevelRoom Room;
  Room.PortalNames = {"Stale"};
  TMemoryStream Left;
  EXPECT_TRUE(LoadRoom(Room, RoomRecord(3, *HallTree()), &Left));
  EXPECT_EQ(Room.Root->Children.Count(), 0);
  EXPECT_FALSE(Room.Geometry);
  EXPECT_FALSE(Room.Lights);
  EXPECT_FALSE(Room.Positions);
  EXPECT_TRUE(Room.PortalNames.empty());
  // Only the two version bytes were consumed, so the whole tree record is left.
  EXPECT_EQ(Left.Size(), static_cast<int64_t>(test::SaveNode(*HallTree()).size()));
  FlushFreedNodes();
}

TEST(LevelRoomRecord, SavedRoomReadsBackAlike) {
  TLevelRoom Written;
  ASSERT_TRUE(LoadRoom(Written, RecordBytes()
                                    .Raw(RoomRecord(2, *HallTree()))
                                    .Int32(1)
                                    .String("Door")
                                    .Bytes()));
  TMemoryStream Saved;
  Written.SaveToStream(Saved);
  TLevelRoom Read;
  Saved.SetPosition(0);
  ASSERT_TRUE(Read.LoadFromStream(Saved));
  // Reading takes exactly what saving wrote; a byte more or less would shift whatever follows the
  // room in a stream.
  EXPECT_EQ(Saved.Position(), Saved.Size());
  EXPECT_EQ(Read.Root->Name, "Hall");
  EXPECT_EQ(Read.PortalNames, (std::vector<std::string>{"Door"}));
  EXPECT_EQ(ChildNames(*Read.Geometry), (std::vector<std::string>{"Bounds", "Floor"}));
  // Comparing a second save byte for byte also covers the fields that are not checked one by one.
  TMemoryStream Again;
  Read.SaveToStream(Again);
  EXPECT_EQ(Again.Bytes(), Saved.Bytes());
  FlushFreedNodes();
}

// The count promises 1000 names and the data holds two. Reading ends with the data, keeps both
// names and still succeeds.
TEST(LevelRoomRecord, NameCountStopsAtTheEndOfTheData) {
  TLevelRoom Room;
  const std::string Record = RecordBytes()
                                 .Raw(RoomRecord(2, *HallTree()))
                                 .Int32(1000)
                                 .String("Door")
                                 .String("Arch")
                                 .Bytes();
  EXPECT_TRUE(LoadRoom(Room, Record));
  EXPECT_EQ(Room.PortalNames, (std::vector<std::string>{"Door", "Arch"}));
  FlushFreedNodes();
}

// The three records fail at different points: in the tree, halfway through the two-byte version,
// and before any byte is read.
TEST(LevelRoomRecord, FailedTreeRecordOrCutVersionIsFalse) {
  auto Tree = HallTree();
  Tree->Children.ItemI(0)->TypeID = 4711;  // no class reads this type id
  TLevelRoom Room;
  EXPECT_FALSE(LoadRoom(Room, RoomRecord(2, *Tree)));
  EXPECT_FALSE(LoadRoom(Room, std::string("\x01", 1)));
  EXPECT_FALSE(LoadRoom(Room, ""));
  FlushFreedNodes();
}

// ---- editor icons ----

struct IconCase {
  // Returns the common base class, so that one table can hold creators for different marker
  // classes.
  TLevel_PositionMarker* (*Create)(TLevel_RootObject& Parent);
  const char* TextureName;
};

// Gives each class a function of the same signature, as IconCase needs. T has to derive from
// TLevel_PositionMarker.
template <class T>
TLevel_PositionMarker* CreateMarker(TLevel_RootObject& Parent) {
  return TLevel_RootObject::Create<T>(Parent);
}

// Pairs each marker class with the icon expected for it. The icon name also becomes the node's
// name in IconRoomRecord.
const IconCase kIconCases[] = {
    {&CreateMarker<TLevel_PositionMarker>, "positionmarker"},
    {&CreateMarker<TLevel_Light>, "light"},
    {&CreateMarker<TLevel_LensFlare>, "lensflare"},
    {&CreateMarker<TSmokeGenerator>, "smokeengine"},
    {&CreateMarker<TLevel_SoundErmitter>, "soundermitter"},
};

// Adds one marker of each class to "Places", the child at index 2, behind the "Start" that
// HallTree puts there. As each is named after its icon, the name carries the expected value
// through the record.
std::string IconRoomRecord() {
  auto Tree = HallTree();
  for (const IconCase& Case : kIconCases) {
    Case.Create(*Tree->Children.ItemI(2))->Name = Case.TextureName;
  }
  return RoomRecord(1, *Tree);
}

TEST(LevelRoomIcons, EditorModeGivesEveryMarkerItsIcon) {
  test::ScopedValues Saved;
  // EditorMode is global and must not leak into other tests.
  Saved.Save(EditorMode);
  EditorMode = true;
  TLevel Level;
  // The pool has to exist under its name before the room is read, because the markers get their
  // icons during reading.
  TLevel_TexturePoolEntry* Icons = Level.TexturePool->AddPool();
  Icons->PoolName = kEditorTexturePoolName;
  TLevelRoom* Room = Level.AddRoom();
  ASSERT_TRUE(LoadRoom(*Room, IconRoomRecord()));
  // "Start" of the hall, then one marker of each case.
  const int Markers = static_cast<int>(std::size(kIconCases)) + 1;
  ASSERT_EQ(Room->Positions->Children.Count(), Markers);
  for (int i = 0; i < Markers; ++i) {
    auto& Marker = dynamic_cast<TLevel_PositionMarker&>(*Room->Positions->Children.ItemI(i));
    // "Start" is the one marker whose name is not its icon.
    const std::string Expected = i == 0 ? "positionmarker" : Marker.Name;
    EXPECT_EQ(Marker.EditorTextureName, Expected) << Marker.Name;
    EXPECT_EQ(Marker.EditorTexturePool, Icons) << Marker.Name;
  }
  // Nested below another class: the walk reaches every node.
  auto& Lamp = dynamic_cast<TLevel_Light&>(*Room->Lights->Children.ItemI(0));
  EXPECT_EQ(Lamp.EditorTextureName, "light");

  // Without the pool the icons are named all the same.
  Level.TexturePool->Clear();
  // Reading again replaces the whole tree, so Lamp must not be used past this point, nor Icons
  // after the Clear.
  ASSERT_TRUE(LoadRoom(*Room, IconRoomRecord()));
  auto& Start = dynamic_cast<TLevel_PositionMarker&>(*Room->Positions->Children.ItemI(0));
  EXPECT_EQ(Start.EditorTextureName, "positionmarker");
  EXPECT_EQ(Start.EditorTexturePool, nullptr);
  FlushFreedNodes();
}

TEST(LevelRoomIcons, OutsideEditorModeNoMarkerGetsAnIcon) {
  test::ScopedValues Saved;
  Saved.Save(EditorMode);
  EditorMode = false;
  TLevel Level;
  // The pool is present, so the missing icons can only come from EditorMode being off.
  Level.TexturePool->AddPool()->PoolName = kEditorTexturePoolName;
  TLevelRoom* Room = Level.AddRoom();
  ASSERT_TRUE(LoadRoom(*Room, IconRoomRecord()));
  for (const TLevel_RootObject* Node : Room->Positions->Children.Items()) {
    const auto& Marker = dynamic_cast<const TLevel_PositionMarker&>(*Node);
    EXPECT_EQ(Marker.EditorTextureName, "") << Marker.Name;
    EXPECT_EQ(Marker.EditorTexturePool, nullptr) << Marker.Name;
  }
  FlushFreedNodes();
}

// ---- groups ----

TEST(LevelRoomGroups, FirstThreeChildrenOfTypeOneBecomeTheGroups) {
  TLevelRoom Room;
  // Freeing the groups also unsets the room's references to them, without a call to DetectGroups.
  Room.Root->Children.Clear(true);
  FlushFreedNodes();
  EXPECT_FALSE(Room.Geometry);
  // The names play no part in the detection; position and type decide.
  TLevel_RootObject* A = Child(*Room.Root, "x");
  TLevel_RootObject* B = Child(*Room.Root, "y");
  // With fewer than three children even the first two are not taken as groups.
  Room.DetectGroups();
  EXPECT_FALSE(Room.Geometry);  // two children: no groups
  EXPECT_FALSE(Room.Lights);
  TLevel_RootObject* C = Child(*Room.Root, "z");
  Room.DetectGroups();
  EXPECT_EQ(Room.Geometry.Get(), A);
  EXPECT_EQ(Room.Lights.Get(), B);
  EXPECT_EQ(Room.Positions.Get(), C);
}

// Each of the three places is judged by itself. The cube at index 0 leaves Geometry unset in spite
// of its name, while indexes 1 and 2 still become Lights and Positions.
TEST(LevelRoomGroups, CubeFirstIsNoGeometryGroup) {
  auto Tree = std::make_unique<TLevel_RootObject>();
  Child<TLevel_Cube>(*Tree, "Geometry");
  Child(*Tree, "Lights");
  Child(*Tree, "Positions");
  TLevelRoom Room;
  ASSERT_TRUE(LoadRoom(Room, RoomRecord(1, *Tree)));
  EXPECT_FALSE(Room.Geometry);
  EXPECT_EQ(Room.Lights->Name, "Lights");
  EXPECT_EQ(Room.Positions->Name, "Positions");
  FlushFreedNodes();
}

// Sorting works only when a group is missing. Here the stray light stays directly under the root
// instead of moving into Lights.
TEST(LevelRoomSort, AllGroupsPresentChangesNothing) {
  TLevelRoom Room;
  Child<TLevel_Light>(*Room.Root, "Stray");
  TLevel_RootObject* Geometry = Room.Geometry.Get();
  Room.SortObjects();
  EXPECT_EQ(ChildNames(*Room.Root),
            (std::vector<std::string>{"Geometry", "Lights", "Positions", "Stray"}));
  EXPECT_EQ(Room.Geometry.Get(), Geometry);
}

// Thirteen nodes lie directly under the root: ten surfaces, with lights after Object3 and Object7
// and a marker after Object5. Sorting leaves three groups there, holding ten, two and one, each in
// the original order.
TEST(LevelRoomSort, FlatRoomIsSortedIntoNewGroupsKeepingOrder) {
  TLevelRoom Room;
  Room.Root->Children.Clear(true);
  FlushFreedNodes();
  std::vector<std::string> Geometry, Lights;
  for (int i = 0; i < 10; ++i) {
    const std::string Name = "Object" + std::to_string(i);
    // Cubes are 0, 3, 6 and 9, polygons 1, 4 and 7, simple objects 2, 5 and 8, so all three
    // classes must end up mixed in Geometry.
    if (i % 3 == 0) {
      Child<TLevel_Cube>(*Room.Root, Name);
    } else if (i % 3 == 1) {
      Child<TLevel_Polygon>(*Room.Root, Name);
    } else {
      Child<TLevel_SimpleObject>(*Room.Root, Name);
    }
    Geometry.push_back(Name);
    if (i == 3 || i == 7) {
      Child<TLevel_Light>(*Room.Root, "Light" + std::to_string(i));
      Lights.push_back("Light" + std::to_string(i));
    }
    if (i == 5) Child<TLevel_PositionMarker>(*Room.Root, "Start");
  }
  Room.SortObjects();
  EXPECT_EQ(ChildNames(*Room.Root), (std::vector<std::string>{"Geometry", "Lights", "Positions"}));
  EXPECT_EQ(Room.Geometry.Get(), Room.Root->Children.ItemI(0));
  EXPECT_EQ(Room.Lights.Get(), Room.Root->Children.ItemI(1));
  EXPECT_EQ(Room.Positions.Get(), Room.Root->Children.ItemI(2));
  EXPECT_EQ(ChildNames(*Room.Geometry), Geometry);
  EXPECT_EQ(ChildNames(*Room.Lights), Lights);
  EXPECT_EQ(ChildNames(*Room.Positions), (std::vector<std::string>{"Start"}));
  // A moved node must name its new group as parent, not just appear among its children.
  EXPECT_EQ(Room.Geometry->Children.ItemI(0)->Parent(), Room.Geometry.Get());
}

TEST(LevelRoomSort, MissingGroupBeforeExistingOnesIsMadeButNotAttached) {
  // Held by pointer so that the room can be destroyed inside the test.
  auto Room = std::make_unique<TLevelRoom>();
  // Lights and Positions move up to indexes 0 and 1, so there is no free place in front of them
  // for a Geometry group.
  Room->Root->Children.DeleteI(0, true);
  FlushFreedNodes();
  ASSERT_FALSE(Room->Geometry);
  Room->SortObjects();
  ASSERT_TRUE(Room->Geometry);
  EXPECT_EQ(Room->Geometry->Name, "Geometry");
  // Without a parent the group is not freed along with the tree; the room itself has to own it.
  EXPECT_EQ(Room->Geometry->Parent(), nullptr);
  EXPECT_EQ(ChildNames(*Room->Root), (std::vector<std::string>{"Lights", "Positions"}));
  // The child hangs below the detached group and has to be freed with it.
  Child<TLevel_Cube>(*Room->Geometry, "Box");
  Room.reset();  // the room frees the group it made (ASan)
}

TEST(LevelRoom, CentreIsThePositionOfTheCubeStartingTheGeometry) {
  TLevelRoom Room;
  // Starts from a value that is not a possible result, so a zero shows that the method wrote it.
  TVec3d Centre{9, 9, 9};
  Room.GetRoomCenter(Centre);
  EXPECT_EQ(Centre, (TVec3d{0, 0, 0}));  // empty geometry
  Child<TLevel_Plane>(*Room.Geometry, "Floor");
  // The cube is second here, behind the plane, and only the first child counts.
  Child<TLevel_Cube>(*Room.Geometry, "Bounds")->SetPosition({4, 5, 6});
  Centre = {9, 9, 9};
  Room.GetRoomCenter(Centre);
  EXPECT_EQ(Centre, (TVec3d{0, 0, 0}));  // a plane first
  // Moves the cube from index 1 to 0, which makes its position the centre.
  Room.Geometry->Children.MoveOnUpI(1);
  Room.GetRoomCenter(Centre);
  EXPECT_EQ(Centre, (TVec3d{4, 5, 6}));
  Room.Root->Children.Clear(true);
  FlushFreedNodes();
  Centre = {9, 9, 9};
  Room.GetRoomCenter(Centre);
  EXPECT_EQ(Centre, (TVec3d{0, 0, 0}));  // no geometry group
}

// ---- visibility walks ----

class RoomVisibilityTest : public ::testing::Test {
 protected:
  // "Blended" lies below another surface and "Deep" below a plain node, so a walk has to descend
  // through both kinds. "Outside" is in a separate tree that no walk should touch.
  void SetUp() override {
    Opaque = Child<TLevel_SimpleObject>(*Top, "Opaque");
    Blended = Child<TLevel_Polygon>(*Opaque, "Blended");
    Blended->DoBlending = true;
    Marker = Child<TLevel_PositionMarker>(*Top, "Marker");
    Deep = Child<TLevel_SimpleObject>(*Child(*Top, "Group"), "Deep");
    Outside = Child<TLevel_SimpleObject>(*Other, "Outside");
  }

  // The two trees own all the nodes; the pointers below only refer into them.
  std::unique_ptr<TLevel_RootObject> Top = std::make_unique<TLevel_RootObject>();
  std::unique_ptr<TLevel_RootObject> Other = std::make_unique<TLevel_RootObject>();
  TLevel_SimpleObject* Opaque = nullptr;
  TLevel_Polygon* Blended = nullptr;
  TLevel_PositionMarker* Marker = nullptr;
  TLevel_SimpleObject* Deep = nullptr;
  TLevel_SimpleObject* Outside = nullptr;
};

TEST_F(RoomVisibilityTest, SurfacesVisibleReachesEverySurfaceOfTheSubtree) {
  TLevelRoom::SetSurfacesVisible(Top.get(), false);
  EXPECT_FALSE(Opaque->IsVisible);
  EXPECT_FALSE(Blended->IsVisible);
  EXPECT_FALSE(Deep->IsVisible);
  EXPECT_TRUE(Outside->IsVisible);
  // Markers are not surfaces, so this walk leaves them shown.
  EXPECT_EQ(Marker->Shown, 1);
  // The walk includes the node it starts from. "Deep" is in another branch and stays hidden.
  TLevelRoom::SetSurfacesVisible(Opaque, true);
  EXPECT_TRUE(Opaque->IsVisible);
  EXPECT_TRUE(Blended->IsVisible);
  EXPECT_FALSE(Deep->IsVisible);
  // A null node must be accepted; the test passes if the call returns.
  TLevelRoom::SetSurfacesVisible(nullptr, true);
}

// The walk sets every surface, showing the matching ones and hiding the rest. That is why the
// second call can reverse the first with no reset in between.
TEST_F(RoomVisibilityTest, SurfacesByBlendingShowOnlyTheMatchingOnes) {
  TLevelRoom::ShowSurfacesByBlending(Top.get(), true);
  EXPECT_FALSE(Opaque->IsVisible);
  EXPECT_TRUE(Blended->IsVisible);
  EXPECT_FALSE(Deep->IsVisible);
  TLevelRoom::ShowSurfacesByBlending(Top.get(), false);
  EXPECT_TRUE(Opaque->IsVisible);
  EXPECT_FALSE(Blended->IsVisible);
  EXPECT_TRUE(Deep->IsVisible);
  EXPECT_TRUE(Outside->IsVisible);
}

// Markers keep their state in Shown, a number, while surfaces use IsVisible; this walk has to set
// both.
TEST_F(RoomVisibilityTest, SubtreeVisibleAlsoShowsAndHidesMarkers) {
  TLevelRoom::SetSubtreeVisible(Top.get(), false);
  EXPECT_FALSE(Opaque->IsVisible);
  EXPECT_FALSE(Blended->IsVisible);
  EXPECT_FALSE(Deep->IsVisible);
  EXPECT_EQ(Marker->Shown, 0);
  EXPECT_TRUE(Outside->IsVisible);
  TLevelRoom::SetSubtreeVisible(Top.get(), true);
  EXPECT_TRUE(Deep->IsVisible);
  EXPECT_EQ(Marker->Shown, 1);
}

}  // namespace
}  // namespace qorvex
