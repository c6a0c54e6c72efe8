// The shipped demo map as the build writes it into build/bin/Data: loaded as the engine loads a
// map (package index from the textures folder, rooms and portals linked, render lists built),
// with its header, rooms, portal, picture places, mirror, pane, menu board and its menu entry,
// lights, start places, path nodes and route table, texture bindings and level scripts; the intro
// copy and the intro gallery.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/engine_error.h"
#include "core/file_engine.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/memory_stream.h"
#include "core/package_file_name_list.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "level/light.h"
#include "level/map_package.h"
#include "level/node_walk.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "script/script_manager.h"
#include "shipped_demo_map.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

// The date every file of the demo content carries: 2026-01-01 12:00.
constexpr double kBuildDate = 46023.5;
// The path node test uses this both as the expected size and as its loop bound, so it asserts the
// size before indexing. Ids are expected to run from 1 to 8 in child order.
constexpr int kPathNodeCount = 8;

// The shipped map with its rooms and portals linked and its render lists built.
struct LoadedMap : test::ShippedDemoMap {
  // The base constructor has read the file by the time this body runs. Linking comes first, then
  // the render lists, the order the engine uses. Both steps run whether or not the load succeeded,
  // which is why the tests assert Loaded before they look at a room.
  explicit LoadedMap(const std::string& MapFile) : ShippedDemoMap(MapFile) {
    Level.LinkRoomsAndPortals();
    Level.BuildRenderLists();
  }
};

// The picture places (planes with TagOneI 1) of a room's tree.
std::vector<TLevel_Plane*> PicturePlaces(TLevelRoom& Room) {
  // The pointers belong to the room's tree and hold good as long as the map lives. The menu board
  // is a TLevel_Plane too, but its TagOneI is 2, so the comparison with 1 keeps it out.
  std::vector<TLevel_Plane*> Places;
  ForEachNode(*Room.Root, [&Places](TLevel_RootObject& Node) {
    auto* Plane = dynamic_cast<TLevel_Plane*>(&Node);
    if (Plane != nullptr && Plane->TagOneI == 1) Places.push_back(Plane);
  });
  return Places;
}

// Rooms, groups, bounds cubes, portal and places: what the intro copy shares with the demo map.
void ExpectRoomsPortalAndPlaces(TLevel& Level) {
  // A failed ASSERT leaves this helper, not the test that called it. Callers should therefore put
  // nothing after the call that relies on its checks; both make it their last statement. The count
  // is asserted because the loop below indexes both rooms.
  ASSERT_EQ(Level.Room_Count(), 2);
  const char* Names[] = {"RoomA", "RoomB"};
  for (int Index = 0; Index < 2; ++Index) {
    TLevelRoom& Room = *Level.Room_Item(Index);
    SCOPED_TRACE(Names[Index]);
    EXPECT_EQ(Room.Root->Name, Names[Index]);
    ASSERT_NE(Room.Geometry.Get(), nullptr);
    ASSERT_NE(Room.Lights.Get(), nullptr);
    ASSERT_NE(Room.Positions.Get(), nullptr);
    EXPECT_EQ(Room.Geometry->Name, "Geometry");
    EXPECT_EQ(Room.Lights->Name, "Lights");
    EXPECT_EQ(Room.Positions->Name, "Positions");
    ASSERT_NE(Room.BoundsCube.Get(), nullptr);
    EXPECT_EQ(Room.BoundsCube->Name, "ROOM_BOUNDSCUBE");
    // The bounds cube is pinned as the first child of Geometry, not just as a member of it.
    EXPECT_EQ(Room.Geometry->Children.ItemI(0), Room.BoundsCube.Get());
    // One portal serves both rooms: it appears in each room's own list, while the level's list
    // further down still holds a single entry.
    ASSERT_EQ(Room.RoomPortals->Count(), 1);
    EXPECT_EQ(Room.RoomPortals->Items()[0]->Name, "Portal1");
    const std::vector<TLevel_Plane*> Places = PicturePlaces(Room);
    EXPECT_EQ(Places.size(), 4u);
    for (const TLevel_Plane* Place : Places) {
      EXPECT_EQ(Place->Vertices.size(), 4u) << Place->Name;
      // Both sizes must be above zero because the upright test divides by the y value when it
      // compares the proportions of a place with its plane.
      EXPECT_GT(Place->TagOneV.x, 0) << Place->Name;
      EXPECT_GT(Place->TagOneV.y, 0) << Place->Name;
    }
  }
  ASSERT_EQ(Level.Portals->Count(), 1);
  const TLevel_Portal& Portal = *Level.Portals->Items()[0];
  EXPECT_EQ(Portal.Name, "Portal1");
  EXPECT_EQ(Portal.RoomAIndex, 0);
  EXPECT_EQ(Portal.RoomBIndex, 1);
  EXPECT_EQ(Portal.Visible, 1);
  // Room A lies on the side the portal faces: a camera there looks through it into room B.
  EXPECT_TRUE(Portal.FacesPoint({-5, 1.9, 0}));
  // The same height and z on the other side of x = 0 must give the opposite answer. Checking both
  // points catches a portal whose winding is reversed as well as a FacesPoint that answers the
  // same everywhere.
  EXPECT_FALSE(Portal.FacesPoint({5, 1.9, 0}));
}

// Googletest builds a new fixture for each test, so the map is loaded afresh every time and a test
// may change the level, as the preview test does, without touching the others.
class DemoMapTest : public testing::Test {
 protected:
  LoadedMap Map{"DemoMap.qMp"};
  // A shorthand that refers into Map, so it must stay declared after it: members are initialised
  // in declaration order.
  TLevel& Level = Map.Level;
};

TEST_F(DemoMapTest, HeaderNamesTheMapAndKeepsTheFixedDate) {
  ASSERT_TRUE(Map.Loaded);
  EXPECT_EQ(Level.Name, "Demo Map");
  EXPECT_EQ(Level.Author, "Qorvex");
  EXPECT_FALSE(Level.Description.empty());
  // The description has to be a single line: neither a carriage return nor a line feed may occur
  // in it.
  EXPECT_EQ(Level.Description.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(Level.LevelType, 0);
  EXPECT_EQ(Level.Version, 1);
  EXPECT_EQ(Level.EngineVersion, 1053);
  EXPECT_EQ(Level.HeaderValue, 0);
  EXPECT_EQ(Level.LevelParams, (std::array<int32_t, 8>{0, 0, 8, -10, 0, 0, 0, 0}));
  // An exact comparison works here because the fraction .5 has an exact binary form. A time taken
  // from the clock during the build would fail it.
  EXPECT_EQ(Level.Date, kBuildDate);
  auto* SkyBack = dynamic_cast<TLevel_SimpleObject*>(Level.SkyBox->GetBack());
  ASSERT_NE(SkyBack, nullptr);
  // The sky box exists, but its back side is switched off. The cast is asserted first because
  // IsVisible is read through the derived type.
  EXPECT_FALSE(SkyBack->IsVisible);
  EXPECT_EQ(Level.Fog->Enabled, 1);
  // Mode 0 is linear fog, so start and end are the values that shape it: nothing is fogged up to
  // 12, a point at 26 is half fogged, since (40 - 26) / (40 - 12) = 0.5, and from 40 on the fog
  // colour is all that is left.
  EXPECT_EQ(Level.Fog->FogMode, 0);
  EXPECT_EQ(Level.Fog->FogStart, 12.0f);
  EXPECT_EQ(Level.Fog->FogEnd, 40.0f);
}

TEST_F(DemoMapTest, TwoRoomsJoinedByOnePortalWithFourPicturePlacesEach) {
  ASSERT_TRUE(Map.Loaded);
  ExpectRoomsPortalAndPlaces(Level);
}

// A gallery hangs a picture with the place's own texture-1 coordinates: they span the picture
// once, its top row (t = 0) at the top and its left column at the left seen from the front, and
// the width runs along C1-C4, the height along C1-C2.
TEST_F(DemoMapTest, PicturePlacesSpanThePictureOnceUprightFromTheFront) {
  ASSERT_TRUE(Map.Loaded);
  // In vertex order this is top left, bottom left, bottom right, top right, which runs
  // counter-clockwise seen from the front. The third component is unused by a flat picture and
  // stays 0.
  const std::vector<TVec3f> Coords = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  for (int Index = 0; Index < Level.Room_Count(); ++Index) {
    for (const TLevel_Plane* Place : PicturePlaces(*Level.Room_Item(Index))) {
      SCOPED_TRACE(Place->Name);
      EXPECT_EQ(Place->TexCoords1, Coords);
      const TVec3d Down = Vec3dSub(Place->GetCorner2(), Place->GetCorner1());
      // The two edges from C1 stand for the picture's axes. As an example of the front test below,
      // a wall with normal (0, 0, 1) gives (0, 1, 0) x (0, 0, 1) = (1, 0, 0), so C4 must have a
      // larger x than C1. A mirrored place would give a negative dot product.
      const TVec3d Right = Vec3dSub(Place->GetCorner4(), Place->GetCorner1());
      // Down may change y alone and Right may not change y, so the two edges are perpendicular and
      // the picture hangs straight.
      EXPECT_LT(Down.y, 0);
      EXPECT_NEAR(Down.x, 0, 1e-9);
      EXPECT_NEAR(Down.z, 0, 1e-9);
      EXPECT_NEAR(Right.y, 0, 1e-9);
      // Seen from the front (against the normal) with y up, C4 lies right of C1.
      EXPECT_GT(Vec3dDot(Vec3dCross({0, 1, 0}, Place->Normal), Right), 0);
      // The bottom edge must equal the top edge. Together with the right angle at C1 this makes
      // the four corners a rectangle.
      EXPECT_LT(Vec3dDistance(Vec3dSub(Place->GetCorner3(), Place->GetCorner2()), Right), 1e-9);
      // Just the ratio is compared, not the size: TagOneV (2, 1) would demand a plane twice as
      // wide as it is high, whatever its measure in the room.
      EXPECT_NEAR(Vec3dLength(Right) / Vec3dLength(Down), Place->TagOneV.x / Place->TagOneV.y, 1e-9);
    }
  }
}

TEST_F(DemoMapTest, EverySurfaceFacesIntoItsRoom) {
  ASSERT_TRUE(Map.Loaded);
  // One point inside each room, in room order. A surface that faces inwards has this point on its
  // positive side, so a reversed winding shows as a negative distance.
  const TVec3d Centres[] = {{-5, 2, 0}, {5, 2, 0}};
  for (int Index = 0; Index < Level.Room_Count(); ++Index) {
    TLevelRoom& Room = *Level.Room_Item(Index);
    // Counting keeps the loop from passing on an empty or partly built room. The sum is 1 + 1 + 3
    // + 3 + 2 + 1 + 4 = 15, plus the one extra surface each room has, the board or the mirror,
    // which gives 16.
    int Surfaces = 0;
    // Only direct children of Geometry are visited. The bounds cube sits among them as child 0,
    // yet it is not part of the expected count.
    for (int Child = 0; Child < Room.Geometry->Children.Count(); ++Child) {
      auto* Polygon = dynamic_cast<TLevel_Polygon*>(Room.Geometry->Children.ItemI(Child));
      if (Polygon == nullptr || !Polygon->DoCullFace) continue;  // the pane shows both sides
      ++Surfaces;
      EXPECT_GT(Polygon->DistanceFromPlane(Centres[Index]), 0) << Room.Root->Name << " " << Polygon->Name;
    }
    // Floor, ceiling, three outer walls, three divider pieces, two jambs, a lintel, four places;
    // the menu board in room A, the mirror in room B.
    EXPECT_EQ(Surfaces, 16) << Room.Root->Name;
  }
}

TEST_F(DemoMapTest, MirrorPaneAndLightsAreInTheirLists) {
  ASSERT_TRUE(Map.Loaded);
  TLevelRoom& RoomA = *Level.Room_Item(0);
  TLevelRoom& RoomB = *Level.Room_Item(1);
  // The lists checked here are filled when the fixture builds the render lists. The empty list of
  // the other room is checked as well, so an element sorted into the wrong room fails twice.
  EXPECT_EQ(RoomA.ReflectElements->Children.Count(), 0);
  ASSERT_EQ(RoomB.ReflectElements->Children.Count(), 1);
  auto* Mirror = dynamic_cast<TLevel_Polygon*>(RoomB.ReflectElements->Children.ItemI(0));
  ASSERT_NE(Mirror, nullptr);
  EXPECT_EQ(Mirror->ReflectionType, 2);
  EXPECT_TRUE(Mirror->DoScaleReflection);
  EXPECT_TRUE(Mirror->UseCalReflectMatrix);
  EXPECT_TRUE(Mirror->UseBeforeReflectClip);
  EXPECT_TRUE(Mirror->DoCullFace);
  EXPECT_EQ(Mirror->ReflectionTexWidth, 256);
  EXPECT_EQ(Mirror->ReflectionTexHeight, 256);
  // The mirror names no texture package, in keeping with the later test that finds
  // DemoTextures.qtp as the map's sole package.
  EXPECT_TRUE(Mirror->Texture1Package.empty());
  // The distance is signed, so a positive 9.98 fixes two things at once: the place of the mirror
  // plane and that it faces back towards the middle of the map.
  EXPECT_NEAR(Mirror->DistanceFromPlane({0, 1.7, 0}), 9.98, 1e-9);

  EXPECT_EQ(RoomB.BlendedElements->Children.Count(), 0);
  ASSERT_EQ(RoomA.BlendedElements->Children.Count(), 1);
  auto* Pane = dynamic_cast<TLevel_SimpleObject*>(RoomA.BlendedElements->Children.ItemI(0));
  ASSERT_NE(Pane, nullptr);
  EXPECT_DOUBLE_EQ(Pane->Color.w, 0.35);
  // Without culling the pane is visible from both rooms. This is also what makes the facing test
  // pass over it.
  EXPECT_FALSE(Pane->DoCullFace);
  EXPECT_EQ(Pane->Texture1Name, "Glass");

  // Iterating over the addresses keeps the rooms themselves in place. The count is asserted before
  // child 0 is read.
  for (TLevelRoom* Room : {&RoomA, &RoomB}) {
    ASSERT_EQ(Room->Lights->Children.Count(), 1);
    EXPECT_NE(dynamic_cast<TLevel_Light*>(Room->Lights->Children.ItemI(0)), nullptr);
  }
}

// The first half checks the board as an object in the room. The second half reads the menu entry
// straight from the package, so it pins the stored layout independently of the level that was
// loaded.
TEST_F(DemoMapTest, RoomAHasTheMenuBoardAndTheMapItsMenu) {
  ASSERT_TRUE(Map.Loaded);
  TLevelRoom& RoomA = *Level.Room_Item(0);
  EXPECT_EQ(Level.Room_Item(1)->MenuElements->Children.Count(), 0);
  ASSERT_EQ(RoomA.MenuElements->Children.Count(), 1);
  auto* Board = dynamic_cast<TLevel_Plane*>(RoomA.MenuElements->Children.ItemI(0));
  ASSERT_NE(Board, nullptr);
  // The value 2 sets the board apart from the picture places, which carry 1, so a search for
  // places does not return it.
  EXPECT_EQ(Board->TagOneI, 2);
  EXPECT_EQ(Board->TagTwoI, 1);
  EXPECT_EQ(Board->TagOneF, 3.0);
  // This is the middle of the board: y lies halfway between 2.0 and 1.0, z halfway between 0.5 and
  // -0.5.
  EXPECT_EQ(Board->RotationCentre, (TVec3d{-9.98, 1.5, 0}));
  // 0.02 in front of the end wall, facing into the room, 1 x 1 from vertex 1 at the top left.
  EXPECT_NEAR(Board->DistanceFromPlane({-5, 1.5, 0}), 4.98, 1e-9);
  // A viewer in the room looks along -x with y up, so his right is -z. The corner at z = 0.5 is
  // therefore the top left, vertex index 1 lies below it and index 3 to its right.
  EXPECT_EQ(Board->Vertices[0], (TVec3d{-9.98, 2.0, 0.5}));
  EXPECT_EQ(Board->Vertices[1], (TVec3d{-9.98, 1.0, 0.5}));
  EXPECT_EQ(Board->Vertices[3], (TVec3d{-9.98, 2.0, -0.5}));
  // Apart from the picture places: none of them on the end wall.
  for (const TLevel_Plane* Place : PicturePlaces(RoomA)) EXPECT_GT(Place->Vertices[0].x, -9.9) << Place->Name;

  TFileEngine Package;
  ASSERT_TRUE(Package.OpenPackageFile(test::ShippedPath("Data/Maps/DemoMap.qMp")));
  std::string Entry;
  ASSERT_TRUE(Package.FindFolderByPath(std::string(kIngameMenusEntry))->ReadFileAsString("DATA", Entry));
  // Each read moves the stream on, so the expectations below have to stay in record order. Adding
  // or dropping one shifts all the values after it.
  TMemoryStream Stream(Entry);
  TStreamReader Reader(Stream);
  EXPECT_EQ(Reader.ReadInt32(), 1);  // list version
  EXPECT_EQ(Reader.ReadInt32(), 1);  // one menu
  EXPECT_EQ(Reader.ReadInt32(), 2);  // record version
  EXPECT_EQ(Reader.ReadInt32(), 1);
  EXPECT_EQ(Reader.ReadInt32(), 256);
  EXPECT_EQ(Reader.ReadInt32(), 256);
  EXPECT_EQ(Reader.ReadString(), "IngameMenus.Board_Create");
  EXPECT_EQ(Reader.ReadString(), "");
  EXPECT_EQ(Reader.ReadString(), "IngameMenus.Board_StateChanged");
  // Red, green and blue are dark, and the alpha read next lies between 0.5 and 1: a mostly opaque
  // background that still lets something through. Ranges leave room to adjust the colour.
  for (int Channel = 0; Channel < 3; ++Channel) EXPECT_LT(Reader.ReadSingle(), 0.2f);
  const float Alpha = Reader.ReadSingle();
  EXPECT_GT(Alpha, 0.5f);
  EXPECT_LT(Alpha, 1.0f);
  // These two close the record from both sides: no bytes may be left over, and no read may have
  // run past the end.
  EXPECT_EQ(Reader.BytesLeft(), 0);
  EXPECT_FALSE(Reader.Overrun());
}

TEST_F(DemoMapTest, StartPlacesGiveLevelViews) {
  ASSERT_TRUE(Map.Loaded);
  TVec3d Position, Rotation;
  // The call fills Position and Rotation, and the height passed in, 1.9, comes back as Position.y.
  // The room lookup further down depends on that filled position.
  ASSERT_TRUE(Level.GetStartPosition(0, Position, 1.9, Rotation));
  EXPECT_NEAR(Position.x, -8, 1e-9);
  EXPECT_NEAR(Position.y, 1.9, 1e-9);
  EXPECT_NEAR(Position.z, 0, 1e-9);
  EXPECT_LT(Rotation.x, 0.1);
  // The first start place gets a tolerance of 0.1 for its heading, while the second one is held to
  // 1e-9.
  EXPECT_NEAR(Rotation.y, 90, 0.1);
  EXPECT_EQ(Level.GetRoomOfPoint(Position), Level.Room_Item(0));
  ASSERT_TRUE(Level.GetStartPosition(1, Position, 1.9, Rotation));
  EXPECT_NEAR(Position.x, 8, 1e-9);
  EXPECT_NEAR(Position.y, 1.9, 1e-9);
  EXPECT_NEAR(Position.z, 0, 1e-9);
  EXPECT_NEAR(Rotation.x, 0, 1e-9);
  EXPECT_NEAR(Rotation.y, 180, 1e-9);
  EXPECT_NEAR(Rotation.z, 0, 1e-9);
  EXPECT_EQ(Level.GetRoomOfPoint(Position), Level.Room_Item(1));
}

// The test works in three stages: collect the nodes, check each one with its links and icon, then
// ask the route table for the way between every two of them.
TEST_F(DemoMapTest, PathNodesAreLinkedWithARouteForEveryPair) {
  ASSERT_TRUE(Map.Loaded);
  std::vector<TLevel_PathNode*> Nodes;
  for (int Index = 0; Index < Level.PathNodes->Children.Count(); ++Index) {
    auto* Node = dynamic_cast<TLevel_PathNode*>(Level.PathNodes->Children.ItemI(Index));
    ASSERT_NE(Node, nullptr);
    Nodes.push_back(Node);
  }
  ASSERT_EQ(Nodes.size(), static_cast<size_t>(kPathNodeCount));
  int Pictures = 0;
  for (int Index = 0; Index < kPathNodeCount; ++Index) {
    const TLevel_PathNode& Node = *Nodes[Index];
    // Ids start at 1, so the node at index 0 has id 1 and the last of the eight has id 8.
    EXPECT_EQ(Node.UniqueID, Index + 1);
    EXPECT_EQ(Node.Position.y, 1.0);
    EXPECT_GT(Node.Links.Count(), 0);
    // LinkIDs holds the stored numbers and Links the nodes themselves. Equal counts mean that no
    // id was left without its node.
    EXPECT_EQ(Node.Links.Count(), Node.LinkIDs.Count()) << "node " << Node.UniqueID;
    for (const TLevel_PathNode* Linked : Node.Links.Items) {
      // Links must go both ways: if node 3 lists node 4, node 4 has to list node 3.
      EXPECT_GE(Linked->Links.IndexOf(&Node), 0) << Node.UniqueID << " -> " << Linked->UniqueID;
    }
    if (Node.MetaData.HasImage) ++Pictures;
    // The developer mode's path editor draws them with the shipped icons.
    ASSERT_NE(Node.EditorTexturePool, nullptr);
    EXPECT_EQ(Node.EditorTexturePool->PoolName, "EditorTextures");
    EXPECT_TRUE(Node.EditorTexturePool->HasTexture(Node.EditorTextureName)) << Node.EditorTextureName;
  }
  EXPECT_EQ(Pictures, 6);
  for (TLevel_PathNode* Source : Nodes) {
    for (TLevel_PathNode* Target : Nodes) {
      // Both directions are asked for separately, which makes 8 * 7 = 56 routes. Each gets its own
      // empty list, so no result can carry over from the pair before.
      if (Source == Target) continue;
      TLevel_PathNodeList Route;
      EXPECT_TRUE(Level.PathNodeTable->FindRoute(Source, Target, Route)) << Source->UniqueID << " -> " << Target->UniqueID;
    }
  }
}

TEST_F(DemoMapTest, EveryTextureSlotIsBoundAndTheMapNeedsOnlyTheDemoTextures) {
  ASSERT_TRUE(Map.Loaded);
  for (int Index = 0; Index < Level.Room_Count(); ++Index) {
    TLevelRoom& Room = *Level.Room_Item(Index);
    ASSERT_NE(Room.LightmapPool, nullptr);
    EXPECT_TRUE(Room.LightmapPool->HasTexture("FloorLight")) << Room.Root->Name;
    int Lightmapped = 0;
    ForEachNode(*Room.Root, [&Room, &Lightmapped](TLevel_RootObject& Node) {
      auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Node);
      if (Surface == nullptr) return;
      // Every surface points to its room's pool, including those that use no lightmap. Whether one
      // is drawn is decided by DoLightmap, which just the floor has set.
      EXPECT_EQ(Surface->LightmapPool, Room.LightmapPool.get()) << Surface->Name;
      if (Surface->DoLightmap) {
        ++Lightmapped;
        EXPECT_EQ(Surface->Name, "Floor");
        EXPECT_EQ(Surface->LightmapName, "FloorLight");
      }
      // A surface without a texture name has no slot to bind, so the checks end here for it.
      if (Surface->Texture1Name.empty()) return;
      // Inside the lambda a failed ASSERT returns from this one visit. The walk goes on with the
      // next node and can report further unbound surfaces.
      ASSERT_NE(Surface->Texture1Pool, nullptr) << Surface->Name;
      EXPECT_EQ(Surface->Texture1Pool->PoolName, "DemoTextures");
      EXPECT_TRUE(Surface->Texture1Pool->HasTexture(Surface->Texture1Name)) << Surface->Name;
    });
    EXPECT_EQ(Lightmapped, 1) << Room.Root->Name;
  }
  std::vector<std::string> Packages;
  Level.CollectTexturePackages(Packages, true);
  // Comparing the whole vector also rules out duplicates: many surfaces use this package, but it
  // may be listed once.
  EXPECT_EQ(Packages, std::vector<std::string>{"DemoTextures.qtp"});
}

TEST_F(DemoMapTest, PreviewIsTheFloorPlanNamedAfterTheMap) {
  ASSERT_TRUE(Map.Loaded);
  // The preview is loaded by a call of its own, from the file the level came from. The single
  // picture carries the map's name as its comment.
  Level.LoadPreview(Level.FileName);
  ASSERT_EQ(Level.Preview->TextureCount(), 1);
  EXPECT_EQ(Level.Preview->ReadComment(Level.Preview->TextureNames[0]), "Demo Map");
}

TEST_F(DemoMapTest, LevelScriptCompilesWithoutAMessage) {
  ASSERT_TRUE(Map.Loaded);
  ASSERT_NE(Level.ScriptTree->FindByPath("GeneralLevelScripts.Level_AfterLoaded"), nullptr);
  std::vector<std::string> Reports;
  // The handler holds a reference to Reports, so it must be gone before Reports is. No ASSERT may
  // stand between here and the reset below, since an early return would leave the engine calling
  // into a dead local.
  SetEngineErrorEntry([&Reports](TObject*, int32_t, const std::string& Value, const std::string& Text) {
    Reports.push_back(Text + ": " + Value);
  });
  {
    TQorScript_ScriptManager Manager;
    // The board's scripts use the binding units, whose declarations the global scripts hold.
    Manager.LoadGlobalScripts(test::ShippedPath("Data/Shaders/GlobalScripts.qSc"));
    Manager.AttachLevelScripts(Level.ScriptTree.get());
    Manager.CompileAll(true);
    // The script tree belongs to the level, so the manager lets go of it before it is destroyed.
    // The inner block ends the manager while the handler is still installed, so messages from its
    // destructor are collected too.
    Manager.UnloadLevelScripts();
  }
  SetEngineErrorEntry(nullptr);
  // One failure per message, so a run shows all compile errors together.
  for (const std::string& Report : Reports) ADD_FAILURE() << Report;
}

TEST(DemoMapIntroTest, IntroIsTheDemoMapUnderItsOwnNameAndType) {
  LoadedMap Intro("XIntro.qMp");
  ASSERT_TRUE(Intro.Loaded);
  EXPECT_EQ(Intro.Level.Name, "Intro");
  // The demo map has type 0; -1 marks the intro. Apart from this, its name and its scripts, the
  // intro is held to the same rooms, portal and places.
  EXPECT_EQ(Intro.Level.LevelType, -1);
  ExpectRoomsPortalAndPlaces(Intro.Level);
}

TEST(DemoMapIntroTest, OnlyTheIntroHasTheScriptThatEndsIt) {
  TLevel Demo, Intro;
  // Scripts are all this test needs, so both maps are loaded without textures and nothing is
  // linked.
  ASSERT_TRUE(Demo.LoadWithoutTextures(test::ShippedPath("Data/Maps/DemoMap.qMp")));
  ASSERT_TRUE(Intro.LoadWithoutTextures(test::ShippedPath("Data/Maps/XIntro.qMp")));
  const char* Path = "GeneralLevelScripts.Level_AfterLoaded";
  ASSERT_NE(Demo.ScriptTree->FindByPath(Path), nullptr);
  ASSERT_NE(Intro.ScriptTree->FindByPath(Path), nullptr);
  EXPECT_EQ(Demo.ScriptTree->FindByPath(Path)->Source.find("Qor_ScriptManager"), std::string::npos);
  const std::string& Source = Intro.ScriptTree->FindByPath(Path)->Source;
  // The parts are searched for as plain text, so spacing and case in the script source count.
  // Rewording the script means changing this list as well.
  for (const char* Part : {"IntroSeconds: single = 30.0;", "'Player.ButtonsPressed.27'", "'Player.ButtonsPressed.13'",
                           "'Player.ButtonsPressed.32'", "Qor_ScriptManager_WaitForNextFrame;",
                           "Qor_ScriptManager_SetRenderState(MenuState);"}) {
    EXPECT_NE(Source.find(Part), std::string::npos) << Part;
  }
  // The intro's script replaces the demo map's script of the same path. It must not bring an
  // additional folder at the root of the tree.
  EXPECT_EQ(Intro.ScriptTree->RootEntry().Children.Count(), Demo.ScriptTree->RootEntry().Children.Count());
}

TEST(DemoMapIntroTest, IntroGalleryHasAPictureForEveryPlace) {
  TLevel_GalleryTexturePoolEntry Gallery;
  ASSERT_TRUE(Gallery.OpenFile(test::ShippedPath("Galleries/test.qtp")));
  EXPECT_EQ(Gallery.PoolName, "Intro Gallery");
  // Eight is two rooms with four picture places each. More pictures are allowed, fewer would leave
  // a place without one.
  EXPECT_GE(Gallery.TextureCount(), 8);
  // Beside the demo gallery, each found by its own name.
  TPackageFileNameList Index;
  // The index goes from the name stored inside a package to its file name. The two need not
  // resemble each other, as test.qtp shows.
  Index.ScanFolder(test::ShippedPath("Galleries"), true);
  EXPECT_EQ(Index.GetFileName("Intro Gallery"), "test.qtp");
  EXPECT_EQ(Index.GetFileName("Demo Gallery"), "DemoGallery.qtp");
}

}  // namespace
}  // namespace qorvex
