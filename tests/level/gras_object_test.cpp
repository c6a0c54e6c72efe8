// Grass objects: the grass child and how position and sizes drive it, pools and colour, frustum
// and collision, the record, and the after-load walk that grows every field.
#include "level/gras_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "composite_fixtures.h"
#include "core/frustum.h"
#include "core/memory_stream.h"
#include "core/texture_pool_entry.h"
#include "gras_fixtures.h"
#include "level/level_object.h"
#include "polygon_records.h"
#include "support/record_bytes.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

using test::GrasEngineState;
using test::LoadNode;
using test::SaveNode;

// Grass objects are driven here through their setters, a record or GenerateGrass, and the effect
// is read from the grass child that GetGras returns. The fixture's State member switches grass
// rendering on for the test and puts the global options and random generator back afterwards. The
// destructor flushes freed nodes once the test body's own objects are gone.
class GrasObjectTest : public ::testing::Test {
 protected:
  ~GrasObjectTest() override { FlushFreedNodes(); }

  // Needs an object whose child is a grass. The test with a foreign child calls GetGras directly,
  // because null is the expected answer there.
  TLevel_Gras& GrasOf(TLevel_GrasObject& Object) {
    TLevel_Gras* Gras = Object.GetGras();
    EXPECT_NE(Gras, nullptr);
    return *Gras;
  }

  GrasEngineState State;
};

TEST_F(GrasObjectTest, CreateMakesAWhiteGrassChildSpanningTheHalfSizes) {
  TLevel_GrasObject Object;
  EXPECT_EQ(Object.TypeID, 1006);
  ASSERT_EQ(Object.Children.Count(), 1);
  TLevel_Gras& Gras = GrasOf(Object);
  EXPECT_EQ(Gras.Name, "GrasRender");
  EXPECT_EQ(Gras.Color, (TVec4d{1, 1, 1, 1}));
  EXPECT_EQ(Object.HalfWidth, 1);
  EXPECT_EQ(Object.HalfDepth, 1);
  EXPECT_EQ(Gras.MinX, -1);
  EXPECT_EQ(Gras.MaxZ, 1);
  EXPECT_TRUE(Object.GroundPath.empty());
  // The type numbers in the records must lead the factory back to these two classes.
  test::ExpectFactoryMakes<TLevel_Gras>(6);
  test::ExpectFactoryMakes<TLevel_GrasObject>(1006);
}

TEST_F(GrasObjectTest, PositionAndSizesMoveTheFieldButKeepItsBlades) {
  TLevel_GrasObject Object;
  TLevel_Gras& Gras = GrasOf(Object);
  Gras.Area = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  Gras.SpacingX = Gras.SpacingZ = 0.5f;
  // With no rooms and an empty path there is no ground to colour the blades, but they still grow.
  Gras.Generate({}, "", "->");
  const size_t Grown = Gras.Blades.size();
  ASSERT_GT(Grown, 0u);
  const TGrasBlade First = Gras.Blades[0];

  // Blades lie relative to Origin, so moving the object needs no new growth. The sizes only change
  // the bounds that the next Generate will use.
  Object.SetPosition({5, 6, 7});
  Object.SetHalfWidth(0.1);
  Object.SetHalfDepth(3.3);
  EXPECT_EQ(Gras.Origin, (TVec3d{5, 6, 7}));
  // The object holds 0.1 as a double and the field as a single, hence the f: the double 0.1 would
  // not compare equal.
  EXPECT_EQ(Gras.MinX, -0.1f);
  EXPECT_EQ(Gras.MaxX, 0.1f);
  EXPECT_EQ(Gras.MinZ, -3.3f);
  EXPECT_EQ(Gras.MaxZ, 3.3f);
  ASSERT_EQ(Gras.Blades.size(), Grown);
  EXPECT_EQ(Gras.Blades[0].X, First.X);
}

TEST_F(GrasObjectTest, PoolsAndColourReachTheGrassChild) {
  TLevel_GrasObject Object;
  TLevel_RootObject::Create(Object);  // not a surface: passed over
  TLevel_TexturePoolEntry Pools[4];
  Pools[0].PoolName = "one";
  Object.SetTexture1Pool(&Pools[0]);
  Object.SetTexture2Pool(&Pools[1]);
  Object.SetLightmapPool(&Pools[2]);
  Object.SetTexture3Pool(&Pools[3]);
  TLevel_Gras& Gras = GrasOf(Object);
  EXPECT_EQ(Gras.Texture1Pool, &Pools[0]);
  EXPECT_EQ(Gras.Texture1Package, "one");
  EXPECT_EQ(Gras.Texture2Pool, &Pools[1]);
  EXPECT_EQ(Gras.LightmapPool, &Pools[2]);
  EXPECT_EQ(Gras.Texture3Pool, &Pools[3]);
  // The child loses its pool here, and UpdateTextures has to hand it back from the object.
  Gras.BindTexture1(nullptr);
  Object.UpdateTextures(-1);
  EXPECT_EQ(Gras.Texture1Pool, &Pools[0]);

  Object.SetGrasColor({0.5, 0.25, 1, 0.75});
  EXPECT_EQ(Gras.Color, (TVec4d{0.5, 0.25, 1, 0.75}));
}

TEST_F(GrasObjectTest, FrustumTestUsesTheFlatBoxOfTheField) {
  TLevel_GrasObject Object;
  // Without a frustum there is nothing to cull against, so the object counts as visible.
  EXPECT_TRUE(Object.IsInFrustum(nullptr));
  TFrustum Frustum;
  Frustum.Planes.fill(TVec4f{0, 0, 0, 1});  // everything inside
  Frustum.Planes[0] = {1, 0, 0, 0};         // x > 0
  Frustum.Planes[1] = {0, 0, 1, 0};         // z > 0
  Frustum.Planes[2] = {0, 1, 0, 0.5f};      // y > -0.5
  // With half sizes of 1 the box spans -3 to -1 along X and Z, behind both planes.
  Object.SetPosition({-2, 0, -2});
  EXPECT_FALSE(Object.IsInFrustum(&Frustum));
  // X now spans -5 to 1 and crosses its plane, while Z still ends at -1. One plane with the whole
  // box behind it is enough to reject.
  Object.SetHalfWidth(3);
  EXPECT_FALSE(Object.IsInFrustum(&Frustum));  // still behind along Z
  Object.SetHalfDepth(3);
  EXPECT_TRUE(Object.IsInFrustum(&Frustum));
  Object.SetPosition({-2, -1, -2});  // no height: a box of HalfWidth high would reach y = 2
  EXPECT_FALSE(Object.IsInFrustum(&Frustum));
}

TEST_F(GrasObjectTest, GrassNeitherCollidesNorStopsSegments) {
  TLevel_GrasObject Object;
  // Both flags start on, so the checks below show that UpdateCollision clears them.
  Object.Collision->Active = true;
  Object.Collision->TestChildren = true;
  Object.UpdateCollision();
  EXPECT_FALSE(Object.Collision->Active);
  EXPECT_FALSE(Object.Collision->TestChildren);
  // The segment passes straight down through the middle of the field.
  EXPECT_FALSE(Object.VectorCollide({0, 5, 0}, {0, -5, 0}));
}

TEST_F(GrasObjectTest, GetGrasCreatesAMissingChildAndRefusesAForeignOne) {
  TLevel_GrasObject Object;
  // Removes the child made at construction, so GetGras has to build a new one with the same name.
  Object.Children.Clear(true);
  FlushFreedNodes();
  TLevel_Gras* Created = Object.GetGras();
  ASSERT_NE(Created, nullptr);
  EXPECT_EQ(Created->Name, "GrasRender");
  EXPECT_EQ(Object.Children.Count(), 1);

  Object.Children.Clear(true);
  TLevel_RootObject::Create(Object)->Name = "stranger";
  EXPECT_EQ(Object.GetGras(), nullptr);
  // With GetGras returning null, the setters and GenerateGrass must do without a field and must
  // not add a grass beside the stranger.
  Object.SetPosition({1, 1, 1});
  Object.SetHalfWidth(4);
  Object.SetGrasColor({0, 0, 0, 1});
  TLevel_RootObject* Rooms[] = {&Object};
  GenerateGrass(Rooms);
  EXPECT_EQ(Object.Children.Count(), 1);
  EXPECT_EQ(Object.Children.ItemI(0)->Name, "stranger");
}

TEST_F(GrasObjectTest, AssignTakesTheSizesButNotTheGroundPath) {
  TLevel_GrasObject Source;
  Source.SetHalfWidth(2);
  Source.SetHalfDepth(5);
  Source.GroundPath = "Room1->Floor";
  TLevel_GrasObject Copy;
  Copy.Assign(&Source, false);
  EXPECT_EQ(Copy.HalfWidth, 2);
  EXPECT_EQ(Copy.HalfDepth, 5);
  // The child of the copy follows the assigned size too, not just the object's own field.
  EXPECT_EQ(GrasOf(Copy).MaxZ, 5);
  EXPECT_TRUE(Copy.GroundPath.empty());
}

TEST_F(GrasObjectTest, RecordKeepsSizesPathSettingsAndAreaButNoBlades) {
  TLevel_GrasObject Written;
  Written.SetPosition({1, 2, 3});
  Written.SetHalfWidth(3);
  Written.SetHalfDepth(2);
  Written.GroundPath = "Room1->Geometry->Floor";
  TLevel_Gras& Gras = GrasOf(Written);
  Gras.Area = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
  // These values differ from the defaults, so a setting that is missing from the record shows up
  // after reading.
  Gras.WindSpeed = 4;
  Gras.Seed = 77;
  Gras.DoFade = false;
  Gras.Generate({}, "", "->");
  ASSERT_FALSE(Gras.Blades.empty());

  TLevel_GrasObject Read;
  ASSERT_TRUE(LoadNode(Read, SaveNode(Written)));
  EXPECT_EQ(Read.HalfWidth, 3);
  EXPECT_EQ(Read.HalfDepth, 2);
  EXPECT_EQ(Read.GroundPath, "Room1->Geometry->Floor");
  ASSERT_EQ(Read.Children.Count(), 1);
  TLevel_Gras& ReadGras = GrasOf(Read);
  EXPECT_EQ(ReadGras.Origin, (TVec3d{1, 2, 3}));
  // The bounds follow the half sizes, 3 along X and 2 along Z.
  EXPECT_EQ(ReadGras.MinX, -3);
  EXPECT_EQ(ReadGras.MaxZ, 2);
  EXPECT_EQ(ReadGras.WindSpeed, 4);
  EXPECT_EQ(ReadGras.Seed, 77);
  EXPECT_FALSE(ReadGras.DoFade);
  EXPECT_EQ(ReadGras.Area, Gras.Area);
  EXPECT_TRUE(ReadGras.Blades.empty());
  // Blades are not stored because seed, bounds, spacing and area are enough to grow as many again.
  ReadGras.Generate({}, "", "->");
  EXPECT_EQ(ReadGras.Blades.size(), Gras.Blades.size());
  EXPECT_EQ(SaveNode(Read), SaveNode(Written));
}

TEST_F(GrasObjectTest, FaultyObjectPartsFailTheRead) {
  TLevel_GrasObject Written;
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  // The qualified call writes the base class part alone, so the hand-made grass object part can
  // follow it.
  Written.TLevel_Object::WriteData(Writer);
  const std::string ObjectPart(Stream.Bytes());
  // HalfWidth and GroundPath are the values expected after the failed read. An unknown version or
  // half a version number changes nothing, so the default 1 and "before" stay. When the path is
  // cut off, the sizes before it have already been taken and the path ends up empty.
  const struct {
    const char* Name;
    test::RecordBytes Part;
    double HalfWidth;
    const char* GroundPath;
  } Cases[] = {{"version 2", test::RecordBytes().Int16(2).Double(5).Double(5).String("x"), 1, "before"},
               {"path cut off", test::RecordBytes().Int16(1).Double(5).Double(6), 5, ""},
               {"one byte", test::RecordBytes().Int8(1), 1, "before"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TLevel_GrasObject Read;
    Read.GroundPath = "before";
    TMemoryStream Input(ObjectPart + Case.Part.Bytes());
    TLevelRecordReader Reader(Input);
    Read.ReadData(Reader);
    EXPECT_TRUE(Reader.Failed());
    EXPECT_EQ(Read.HalfWidth, Case.HalfWidth);
    EXPECT_EQ(Read.GroundPath, Case.GroundPath);
  }
}

// Room1 holds a green-lit floor, a group with a grass object in it, and below that grass object
// a second one that the walk must not reach.
TEST_F(GrasObjectTest, GenerateGrassGrowsEveryFieldOfTheRoomsButNotNestedOnes) {
  TLevel_TexturePoolEntry Pool;
  test::OpenPoolFromFiles(Pool, {test::TextureFile("lm", "DATA", test::SolidBmp(4, 4, 0, 255, 0))});
  TLevel_RootObject Room;
  Room.Name = "Room1";
  auto* Floor = TLevel_RootObject::Create<TLevel_Plane>(Room);
  Floor->Name = "Floor";
  test::MakeFloor(*Floor, 4, 0, &Pool, "lm");
  TLevel_RootObject* Group = TLevel_RootObject::Create(Room);
  auto* Outer = TLevel_RootObject::Create<TLevel_GrasObject>(*Group);
  auto* Inner = TLevel_RootObject::Create<TLevel_GrasObject>(*Outer);
  for (TLevel_GrasObject* Object : {Outer, Inner}) {
    // The middle of the 4 x 4 floor, so the field's ground lies well inside the lightmap.
    Object->SetPosition({2, 0, 2});
    GrasOf(*Object).Area = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    Object->GroundPath = "Room1->Floor";
  }
  // A room without grass and a null entry must both be passed over.
  TLevel_RootObject Empty;
  TLevel_RootObject* Rooms[] = {&Empty, &Room, nullptr};
  GenerateGrass(Rooms);
  // Bounds of -1 to 1 at the default spacing of 2 hold one candidate.
  ASSERT_EQ(GrasOf(*Outer).Blades.size(), 1u);
  const TGrasBlade& Blade = GrasOf(*Outer).Blades[0];
  // Blades without ground are white, so a red of 0 proves that the green lightmap was read.
  EXPECT_EQ(Blade.ColorR, 0);
  EXPECT_EQ(Blade.ColorG, 1);
  EXPECT_TRUE(GrasOf(*Inner).Blades.empty());

  // Emptied by hand, so blades found below could only come from the second walk.
  GrasOf(*Outer).Blades.clear();
  EngineOptions.bRenderGras = false;
  GenerateGrass(Rooms);
  EXPECT_TRUE(GrasOf(*Outer).Blades.empty());
  Pool.Close(false, true);
}

}  // namespace
}  // namespace qorvex
