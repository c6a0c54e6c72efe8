// Rooms linked to portals, the room of a point, start places and the texture package lists, on
// the fixture level built in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/random_generator.h"
#include "level/cube.h"
#include "level/level.h"
#include "level/light.h"
#include "level/plane.h"
#include "level/position_marker.h"
#include "platform/processor_info.h"
#include "polygon_records.h"
#include "support/map_fixture.h"
#include "support/record_bytes.h"
#include "support/vector_expect.h"

namespace qorvex {
namespace {

class LevelQueriesTest : public ::testing::Test {
 protected:
  LevelQueriesTest() { test::BuildFixtureLevel(Level); }

  TLevelRoom& Hall() { return *Level.Room_Item(0); }
  TLevelRoom& Gallery() { return *Level.Room_Item(1); }
  TLevel_PositionMarker& Marker(TLevelRoom& Room, int Index) {
    // Casting to a reference throws if the child is no position marker, so a wrong index fails at
    // once instead of giving a null pointer.
    return dynamic_cast<TLevel_PositionMarker&>(*Room.Positions->Children.ItemI(Index));
  }

  // A 20-wide cube at Center in Room's Geometry.
  static void Cube(TLevelRoom& Room, const TVec3d& Center) {
    auto* Box = TLevel_RootObject::Create<TLevel_Cube>(*Room.Geometry);
    Box->SetWidth(20);
    Box->SetHeight(20);
    Box->SetDepth(20);
    Box->SetPosition(Center);
  }

  TLevel Level;
};

TEST_F(LevelQueriesTest, LinksRoomsAndPortalsByName) {
  // Hall read again from a room record of version 1, which holds no portal names: its portals
  // are found only through the portals' room names.
  TMemoryStream Record(test::RecordBytes().Int16(1).Raw(test::SaveNode(*Hall().Root)).Bytes());
  ASSERT_TRUE(Hall().LoadFromStream(Record));
  ASSERT_EQ(Hall().Root->Name, test::kHallRoom);
  EXPECT_TRUE(Hall().PortalNames.empty());
  Level.LinkRoomsAndPortals();
  // The two directions are resolved separately. Hall lists no portal names and so gets no portals,
  // yet Door still finds Hall as room 0 through its own room name.
  EXPECT_EQ(Hall().RoomPortals->Count(), 0);
  ASSERT_EQ(Gallery().RoomPortals->Count(), 2);
  EXPECT_EQ(Gallery().RoomPortals->GetByIndex(1)->Name, "Window");
  const TLevel_Portal& Door = *Level.Portals->GetByName("Door");
  EXPECT_EQ(Door.RoomAIndex, 0);
  EXPECT_EQ(Door.RoomBIndex, 1);
  const TLevel_Portal& Window = *Level.Portals->GetByName("Window");
  EXPECT_EQ(Window.RoomAIndex, 1);
  EXPECT_EQ(Window.RoomBIndex, -1);  // "Garden" is no room
  EXPECT_NE(Door.BoxPlanes[0], TVec4f{});
  // The bounds cube is the first child of the room's geometry; the point tests below depend on
  // that.
  EXPECT_EQ(Hall().BoundsCube.Get(), Hall().Geometry->Children.ItemI(0));
}

TEST_F(LevelQueriesTest, PortalNameNotFoundAddsNothing) {
  // "Nowhere" is skipped without stopping the loop, and "Door" is added each time it is named,
  // which gives 2.
  Hall().PortalNames = {"Door", "Nowhere", "Door"};
  Level.LinkRoomsAndPortals();
  EXPECT_EQ(Hall().RoomPortals->Count(), 2);  // no duplicate check
}

TEST_F(LevelQueriesTest, RoomOfPoint) {
  struct Case {
    TVec3d Point;
    int Room;  // -1: none
  };
  for (const Case& C : {Case{{0, 0, 0}, 0}, Case{{9, 9, -9}, 0}, Case{{40, 1, 1}, 1},
                        Case{{100, 0, 0}, -1}, Case{{0, 30, 0}, -1}}) {
    TLevelRoom* Before = Level.CurrentRoom;
    TLevelRoom* Found = Level.GetRoomOfPoint(C.Point);
    if (C.Room < 0) {
      EXPECT_EQ(Found, nullptr);
      // A point outside all rooms gives null but leaves the current room as it was.
      EXPECT_EQ(Level.CurrentRoom, Before);
    } else {
      EXPECT_EQ(Found, Level.Room_Item(C.Room)) << C.Point.x;
      EXPECT_EQ(Level.CurrentRoom, Found);
    }
  }
  // The last two points lie in no room, so this is still the room found for 40, 1, 1.
  ASSERT_NE(Level.CurrentRoom, nullptr);  // kept from the last room found
}

TEST_F(LevelQueriesTest, OverlappingRoomsFirstWinsAndPlaneFirstNeverContains) {
  TLevelRoom* Overlap = Level.AddRoom();
  // This cube also contains 40, 0, 0, but the Gallery has the lower index and is found first.
  Cube(*Overlap, {40, 0, 0});
  TLevelRoom* Flat = Level.AddRoom();
  // The plane becomes the first child, so the room gets no bounds cube. The cube added after it
  // around 80, 0, 0 is not considered, and the point there belongs to no room.
  TLevel_RootObject::Create<TLevel_Plane>(*Flat->Geometry);
  Cube(*Flat, {80, 0, 0});
  // A room without any geometry must not upset the search.
  TLevelRoom* Empty = Level.AddRoom();
  static_cast<void>(Empty);
  EXPECT_EQ(Level.GetRoomOfPoint({40, 0, 0}), &Gallery());
  EXPECT_EQ(Level.GetRoomOfPoint({80, 0, 0}), nullptr);
  EXPECT_EQ(Flat->BoundsCube.Get(), nullptr);
}

struct StartCase {
  int MarkerID;
  bool Found;
  TVec3d Position;
};

TEST_F(LevelQueriesTest, StartPositionByNumber) {
  auto* Light = TLevel_RootObject::Create<TLevel_Light>(*Hall().Positions);
  // The light sits among the positions and carries number 7, but it is not a start marker, so
  // asking for 7 has to fail.
  Light->SetMarkerID(7);
  // Number -1 takes the first marker, the same place as number 0. The 1.5 passed as height shows
  // up as y, since the markers stand at y 0.
  for (const StartCase& C : {StartCase{-1, true, {1, 1.5, 2}}, StartCase{2, true, {40, 1.5, 5}},
                             StartCase{1, true, {-3, 1.5, 4}}, StartCase{3, false, {}},
                             StartCase{7, false, {}}}) {
    // Values that no marker has, so a failed call that wrote to its outputs would be noticed.
    TVec3d Position{9, 9, 9};
    TVec3d Rotation{8, 8, 8};
    EXPECT_EQ(Level.GetStartPosition(C.MarkerID, Position, 1.5, Rotation), C.Found) << C.MarkerID;
    if (C.Found) {
      test::ExpectNear(Position, C.Position, "marker " + std::to_string(C.MarkerID));
    } else {
      test::ExpectNear(Position, {9, 9, 9}, "untouched");
      test::ExpectNear(Rotation, {8, 8, 8}, "untouched");
    }
  }
}

// The value is wider than 32 bits; the cast to uint32_t keeps the low part, 0x34567890, as the
// seed.
int64_t FixedCounter() { return 0x1234567890; }

TEST_F(LevelQueriesTest, RandomStartPositionDrawsAMarkerNumber) {
  SetPerformanceCounterSource(&FixedCounter);
  // Repeats the draw with a generator seeded from the same counter value, so the test knows which
  // of the three markers to expect.
  TRandomGenerator Expected(static_cast<uint32_t>(FixedCounter()));
  const uint32_t Draw = Expected.NextBelow(3);
  TVec3d Position;
  TVec3d Rotation;
  const bool Found = Level.GetStartPosition(-2, Position, 0, Rotation);
  // The real counter is restored before the fatal check, which would otherwise return early and
  // leave the fixed one in place for later tests.
  SetPerformanceCounterSource(nullptr);
  ASSERT_TRUE(Found);
  // Indexed by marker number, so the draw picks its expected place directly.
  const TVec3d Places[] = {{1, 0, 2}, {-3, 0, 4}, {40, 0, 5}};
  test::ExpectNear(Position, Places[Draw], "drawn marker");
}

TEST_F(LevelQueriesTest, RandomStartPositionDrawsFromAGivenGenerator) {
  const TVec3d Places[] = {{1, 0, 2}, {-3, 0, 4}, {40, 0, 5}};
  const uint32_t GlobalSeed = RandomGenerator.Seed();
  for (const uint32_t Seed : {1u, 7u, 12345u}) {
    TRandomGenerator Expected(Seed);
    const uint32_t Draw = Expected.NextBelow(3);
    TRandomGenerator Random(Seed);
    TVec3d Position;
    TVec3d Rotation;
    ASSERT_TRUE(Level.GetStartPosition(-2, Position, 0, Rotation, &Random));
    test::ExpectNear(Position, Places[Draw], "seed " + std::to_string(Seed));
    // Equal seeds afterwards show that the call advanced the generator just as the single draw
    // above did. The shared generator must not have moved at all.
    EXPECT_EQ(Random.Seed(), Expected.Seed());
  }
  EXPECT_EQ(RandomGenerator.Seed(), GlobalSeed);
}

TEST_F(LevelQueriesTest, RandomStartPositionMissesOnMapsNumberedFromOne) {
  SetPerformanceCounterSource(&FixedCounter);
  // The markers become 1, 2 and 3 while the draw still gives 0, 1 or 2. A draw of 0 matches no
  // marker, so the call fails in just that case.
  for (int i = 0; i < 2; ++i) Marker(Hall(), i).SetMarkerID(Marker(Hall(), i).MarkerID + 1);
  Marker(Gallery(), 0).SetMarkerID(3);
  TRandomGenerator Expected(static_cast<uint32_t>(FixedCounter()));
  const uint32_t Draw = Expected.NextBelow(3);
  TVec3d Position;
  TVec3d Rotation;
  EXPECT_EQ(Level.GetStartPosition(-2, Position, 0, Rotation), Draw != 0);
  SetPerformanceCounterSource(nullptr);
}

TEST_F(LevelQueriesTest, StartRotationFromTheDirection) {
  struct Case {
    TVec3d Direction;
    TVec3d Rotation;
  };
  // The length of the direction does not matter: 0, 0, 5 gives the same angles as 0, 0, 1, and so
  // does the zero vector. Straight down gives 180 as the first angle, straight up 0.
  for (const Case& C : {Case{{0, 0, 1}, {90, 90, 0}}, Case{{1, 0, 0}, {90, 180, 0}},
                        Case{{0, -1, 0}, {180, 180, 0}}, Case{{0, 0, 5}, {90, 90, 0}},
                        Case{{0, 0, 0}, {90, 90, 0}}, Case{{0, 2, 0}, {0, 180, 0}}}) {
    Marker(Hall(), 0).SetDirection(C.Direction);
    TVec3d Position;
    TVec3d Rotation;
    ASSERT_TRUE(Level.GetStartPosition(0, Position, 0, Rotation));
    test::ExpectNear(Rotation, C.Rotation,
                     std::to_string(C.Direction.x) + "," + std::to_string(C.Direction.y));
  }
}

TEST_F(LevelQueriesTest, TexturePackagesOfTheRooms) {
  // Names already in the list are kept and merged with those of the rooms; the result is sorted
  // and free of duplicates.
  std::vector<std::string> List{"Zeta", "Alpha", "Zeta"};
  Level.CollectTexturePackages(List, false);
  EXPECT_EQ(List, (std::vector<std::string>{"Alpha", "Floors", "Walls", "Zeta"}));

  auto* Back = dynamic_cast<TLevel_SimpleObject*>(Level.SkyBox->GetBack());
  ASSERT_NE(Back, nullptr);
  // Naming a package is not enough: while the skybox side is invisible, "Sky" stays out of the
  // list.
  Back->Texture1Package = "Sky";
  List.clear();
  Level.CollectTexturePackages(List, false);  // the skybox is off
  EXPECT_EQ(List, (std::vector<std::string>{"Floors", "Walls"}));
  Back->SetIsVisible(true);
  // Only the texture package is expected below; the lightmap package is not collected even though
  // the side is now visible.
  Back->LightmapPackage = "SkyLightmaps";
  List.clear();
  Level.CollectTexturePackages(List, false);
  EXPECT_EQ(List, (std::vector<std::string>{"Floors", "Sky", "Walls"}));
}

TEST_F(LevelQueriesTest, TexturePackagesMappedToFiles) {
  Level.PackageIndex->Add("Walls", "walls.qtp");
  // A file name made of blanks counts as no mapping, so "Floors" stays in the list under its
  // package name while "Walls" turns into its file.
  Level.PackageIndex->Add("Floors", "  ");
  std::vector<std::string> List;
  Level.CollectTexturePackages(List, true);
  EXPECT_EQ(List, (std::vector<std::string>{"Floors", "walls.qtp"}));
}

}  // namespace
}  // namespace qorvex
