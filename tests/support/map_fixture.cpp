/*
 * Builds a small level in memory, packs it with extras into a map file and can cut entries out of
 * such a file again. BuildFixtureLevel fills the level through the local helpers, WriteFixtureMap
 * saves it together with FixtureExtras, and RemoveMapEntry edits the saved package in place. The
 * gtest assertions sit in void functions: a failed one ends only that function, and the calling
 * test runs on unless it checks for the failure.
 */
#include "support/map_fixture.h"

#include <gtest/gtest.h>

#include "core/file_engine.h"
#include "level/cube.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "level/position_marker.h"
#include "support/package_fixture.h"
#include "support/script_tree_entries.h"
#include "support/texture_pool_fixture.h"

namespace qorvex::test {

namespace {

// CenterX moves only the bounds cube. With its width of 20, the room at 0 spans x -10 to 10 and
// the one at 40 spans 30 to 50.
TLevelRoom* AddFixtureRoom(TLevel& Level, const std::string& Name, double CenterX,
                           const std::string& Texture2Package) {
  TLevelRoom* Room = Level.AddRoom();
  Room->Root->Name = Name;
  auto* Bounds = TLevel_RootObject::Create<TLevel_Cube>(*Room->Geometry);
  Bounds->Name = Name + "Bounds";
  Bounds->BeginUpdate();
  Bounds->SetWidth(20);
  Bounds->SetHeight(20);
  Bounds->SetDepth(20);
  Bounds->SetPosition({CenterX, 0, 0});
  Bounds->EndUpdate();
  auto* Wall = TLevel_RootObject::Create<TLevel_Plane>(*Room->Geometry);
  Wall->Name = Name + "Wall";
  Wall->Texture1Package = kWallsPackage;
  Wall->Texture1Name = "brick";
  Wall->Texture2Package = Texture2Package;
  return Room;
}

void AddStartMarker(TLevelRoom& Room, int32_t MarkerID, const TVec3d& Position) {
  auto* Marker = TLevel_RootObject::Create<TLevel_PositionMarker>(*Room.Positions);
  Marker->Name = "Start" + std::to_string(MarkerID);
  Marker->SetMarkerID(MarkerID);
  Marker->SetPosition(Position);
}

// The check's name derives from the portal's, so "Door" gets "DoorCheck". Rooms are given by name
// only, which lets a portal name a room that was never added.
void AddPortal(TLevel& Level, const std::string& Name, const std::string& RoomA,
               const std::string& RoomB, double X) {
  TLevel_Portal* Portal = Level.Portals->Add();
  Portal->Name = Name;
  Portal->RoomAName = RoomA;
  Portal->RoomBName = RoomB;
  Portal->Position = {X, 1, 0};
  Portal->SizeY = 2;
  Portal->SizeZ = 1;
  Portal->BeforeVisibleCheck = Name + "Check";
}

}  // namespace

void BuildFixtureLevel(TLevel& Level) {
  Level.Name = "Fixture Hall";
  Level.Author = "Fixture";
  Level.Description = "Two rooms and a door";
  Level.LevelParams[2] = 4;

  TLevelRoom* Hall = AddFixtureRoom(Level, kHallRoom, 0, kFloorPackage);
  AddStartMarker(*Hall, 0, {1, 0, 2});
  AddStartMarker(*Hall, 1, {-3, 0, 4});
  Hall->PortalNames = {"Door"};
  TLevelRoom* Gallery = AddFixtureRoom(Level, kGalleryRoom, 40, "");
  AddStartMarker(*Gallery, 2, {40, 0, 5});
  Gallery->PortalNames = {"Door", "Window"};

  AddPortal(Level, "Door", kHallRoom, kGalleryRoom, 10);
  AddPortal(Level, "Window", kGalleryRoom, "Garden", 50);

  std::vector<TLevel_PathNode*> Nodes;
  for (int i = 0; i < kFixturePathNodeCount; ++i) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(*Level.PathNodes);
    // Nodes 0 to 2 lie at x 0, 2, 4 with z 0, and nodes 3 to 5 at the same x with z 3. Node 6 gets
    // x 0, z 3, the same place as node 3.
    Node->SetPosition({static_cast<double>(i % 3) * 2, 0, i < 3 ? 0.0 : 3.0});
    Nodes.push_back(Node);
  }
  // The modulo closes the ring: at i = 5 node 5 is joined with node 0.
  for (size_t i = 0; i < 6; ++i) {
    Nodes[i]->Links.Add(Nodes[(i + 1) % 6]);
    Nodes[(i + 1) % 6]->Links.Add(Nodes[i]);
  }
  // Node 6 gets no link back, so it can be reached but not left.
  Nodes[5]->Links.Add(Nodes[6]);
  // Runs after the last link is added, so the routes are built from the finished graph.
  for (TLevel_PathNode* Node : Nodes) Level.PathNodeTable->BuildRoutesFrom(Node, Level.PathNodes.get());

  PutScript(*Level.ScriptTree, "Level.Start", "procedure Main; begin end;");
}

std::string TexturePoolPackage(const std::string& PoolName, const std::vector<std::string>& Textures) {
  std::vector<PackedFile> Files{{"", "ENTRYNAME", PoolName, ccStored}};
  for (const std::string& Texture : Textures) {
    Files.push_back(TextureFile(Texture, "DATA", SolidBmp(2, 2, 200, 100, 50)));
  }
  return BuildPackage(Files);
}

TMapPackageExtras FixtureExtras() {
  TMapPackageExtras Extras;
  // The explicit length 14 keeps the zero byte and what follows it; without it the string would
  // end after "MENUS".
  Extras.IngameMenus = std::string("MENUS\0\x01\x02 bytes", 14);
  Extras.Lightmaps = {{kHallRoom, TexturePoolPackage("HallLightmaps", {"lm0"})}};
  Extras.Preview = TexturePoolPackage("Preview", {"shot1", "shot2"});
  return Extras;
}

void WriteFixtureMap(const std::string& FileName) {
  TLevel Level;
  BuildFixtureLevel(Level);
  ASSERT_TRUE(SaveMapPackage(Level, FixtureExtras(), FileName));
}

void RemoveMapEntry(const std::string& FileName, const std::string& Folder, const std::string& File) {
  TFileEngine Package;
  ASSERT_TRUE(Package.OpenPackageFile(FileName));
  TFolderListEntry* Found = Package.FindFolderByPath(Folder);
  ASSERT_NE(Found, nullptr) << Folder;
  // An empty File removes the folder itself, through its parent.
  if (File.empty()) {
    ASSERT_TRUE(Found->Parent->RemoveFolder(Found->Name));
  } else {
    ASSERT_TRUE(Found->RemoveFile(File));
  }
  ASSERT_TRUE(Package.Compact());
}

}  // namespace qorvex::test
