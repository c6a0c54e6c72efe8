// Sheets: corners and the rotation order, openings, collision, the segment test, pools, the
// record, and sheets with a missing or foreign child.
#include "level/sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

#include "composite_fixtures.h"
#include "core/collision_shapes.h"
#include "core/memory_stream.h"
#include "level/composite_object.h"
#include "level/split_plane.h"
#include "polygon_records.h"
#include "support/record_bytes.h"
#include "support/vector_expect.h"

namespace qorvex {
namespace {

using test::ExpectNear;
using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

TLevel_SplitPlane& PlaneOf(TLevel_Sheet& Sheet) {
  auto* Plane = dynamic_cast<TLevel_SplitPlane*>(Sheet.GetPlane());
  EXPECT_NE(Plane, nullptr);
  return *Plane;
}

void Shape(TLevel_Sheet& Sheet, const TVec3d& Position, double W, double H, const TVec3d& Angles) {
  Sheet.SetPosition(Position);
  Sheet.SetSheetWidth(W);
  Sheet.SetSheetHeight(H);
  Sheet.SetSheetXRot(Angles.x);
  Sheet.SetSheetYRot(Angles.y);
  Sheet.SetSheetZRot(Angles.z);
}

TEST(Sheet, ConstructorMakesAWhiteTexturedSplitPlane) {
  TLevel_Sheet Sheet;
  EXPECT_EQ(Sheet.TypeID, 1002);
  ASSERT_EQ(Sheet.Children.Count(), 1);
  TLevel_SplitPlane& Plane = PlaneOf(Sheet);
  EXPECT_EQ(Plane.Name, "Plane");
  EXPECT_TRUE(Plane.Textured);
  EXPECT_EQ(Plane.Color.x, 1);
  EXPECT_EQ(Plane.Color.w, 1);
  Sheet.SetSheetColor({0.5, 0.25, 0, 1});
  EXPECT_EQ(Plane.Color.x, 0.5);
  EXPECT_EQ(Plane.Color.y, 0.25);
}

TEST(Sheet, UnrotatedCornersAndNormal) {
  TLevel_Sheet Sheet;
  Shape(Sheet, {0, 0, 0}, 1, 0.5, {0, 0, 0});
  const TLevel_SplitPlane& Plane = PlaneOf(Sheet);
  const TVec3d Expected[4] = {{-1, 0.5, 0}, {-1, -0.5, 0}, {1, -0.5, 0}, {1, 0.5, 0}};
  for (size_t Corner = 0; Corner < 4; ++Corner) {
    ExpectNear(Plane.Vertices[Corner], Expected[Corner], "corner " + std::to_string(Corner + 1));
  }
  ExpectNear(Plane.Normal, {0, 0, 1}, "normal");
}

TEST(Sheet, RotatesAboutItsPositionXThenYThenZ) {
  TLevel_Sheet Sheet;
  const TVec3d P{1, 2, 3};
  Shape(Sheet, P, 2, 1, {10, 20, 30});
  const TLevel_SplitPlane& Plane = PlaneOf(Sheet);
  const TVec3d Flat[4] = {{-1, 3, 3}, {-1, 1, 3}, {3, 1, 3}, {3, 3, 3}};
  for (size_t Corner = 0; Corner < 4; ++Corner) {
    ExpectNear(Plane.Vertices[Corner], RotateXYZ(Flat[Corner], P, 10, 20, 30),
               "corner " + std::to_string(Corner + 1));
  }
  EXPECT_EQ(Plane.RotationX, 10);
  EXPECT_EQ(Plane.RotationY, 20);
  EXPECT_EQ(Plane.RotationZ, 30);
  ExpectNear(Plane.RotationCentre, P, "centre");
  Sheet.AddRotation(5, -20, 1);
  EXPECT_EQ(Sheet.XRot, 15);
  EXPECT_EQ(Sheet.YRot, 0);
  EXPECT_EQ(Sheet.ZRot, 31);
  ExpectNear(Plane.Vertices[0], RotateXYZ(Flat[0], P, 15, 0, 31), "after AddRotation");
}

TEST(Sheet, NegativeWidthIsStoredAndFlipsTheFacing) {
  TLevel_Sheet Sheet;
  Shape(Sheet, {0, 0, 0}, -1, 0.5, {0, 0, 0});
  EXPECT_EQ(Sheet.Width, -1);
  ExpectNear(PlaneOf(Sheet).Normal, {0, 0, -1}, "normal");
}

TEST(Sheet, OpeningPiecesFollowTheMovedPlane) {
  TLevel_Sheet Sheet;
  Shape(Sheet, {0, 0, 0}, 2, 2, {0, 0, 0});
  PlaneOf(Sheet).AddOpening() = {1, 1, 1, 1};
  Sheet.SetPosition({0, 0, 5});
  Sheet.ApplyPosition();
  const TLevel_SplitPlane& Plane = PlaneOf(Sheet);
  ASSERT_EQ(Plane.Pieces.size(), 4u);
  for (const auto& Piece : Plane.Pieces) {
    for (const TVec3d& Vertex : Piece->Vertices) EXPECT_NEAR(Vertex.z, 5, test::kVectorTolerance);
  }
  // Through the opening nothing is hit; through a piece the plane is.
  EXPECT_FALSE(Plane.SegmentHitsPolygon({-0.5, 0.5, 0}, {-0.5, 0.5, 10}));
  EXPECT_TRUE(Plane.SegmentHitsPolygon({1.5, 1.5, 0}, {1.5, 1.5, 10}));
}

TEST(Sheet, CollisionBoxFollowsThePlanesFlag) {
  TLevel_Sheet Sheet;
  Shape(Sheet, {1, 2, 3}, 2, 1, {10, 20, 30});
  Sheet.UpdateCollision();
  const auto* Box = dynamic_cast<const TQorvex_Collision_OOB*>(Sheet.Collision.get());
  ASSERT_NE(Box, nullptr);
  EXPECT_TRUE(Box->Active);
  EXPECT_FALSE(Box->TestChildren);
  ExpectNear(Box->Position, {1, 2, 3}, "box position");
  ExpectNear({Box->SizeX, Box->SizeY, Box->SizeZ}, {2, 1, 0}, "box sizes");
  ExpectNear({Box->AngleX, Box->AngleY, Box->AngleZ}, {10, 20, 30}, "box angles");
  PlaneOf(Sheet).DoCollision = false;
  Sheet.UpdateCollision();
  EXPECT_FALSE(Sheet.Collision->Active);
  EXPECT_FALSE(Sheet.Collision->TestChildren);
}

TEST(Sheet, SegmentHitsThroughThePlaneOnly) {
  TLevel_Sheet Sheet;
  Shape(Sheet, {0, 0, 0}, 1, 0.5, {0, 0, 0});
  EXPECT_TRUE(Sheet.VectorCollide({0, 0, -1}, {0, 0, 1}));
  EXPECT_FALSE(Sheet.VectorCollide({2, 0, -1}, {2, 0, 1}));
  EXPECT_FALSE(Sheet.VectorCollide({0, 0, 1}, {0, 0, 2}));
}

TEST(Sheet, PoolsAreHandedToThePlane) {
  TLevel_Sheet Sheet;
  TLevel_TexturePoolEntry Texture1, Lightmap;
  Sheet.Texture1Pool = &Texture1;
  Sheet.LightmapPool = &Lightmap;
  Sheet.UpdateTextures(3);
  EXPECT_EQ(PlaneOf(Sheet).Texture1Pool, nullptr);
  EXPECT_EQ(PlaneOf(Sheet).LightmapPool, &Lightmap);
  Sheet.UpdateTextures(-1);
  EXPECT_EQ(PlaneOf(Sheet).Texture1Pool, &Texture1);
  Sheet.Texture1Pool = nullptr;
  Sheet.LightmapPool = nullptr;
  Sheet.UpdateTextures(-1);
}

TEST(Sheet, AssignCopiesShapeAndFactoryMakesSheets) {
  TLevel_Sheet Source;
  Shape(Source, {1, 2, 3}, 2, 1, {10, 20, 30});
  TLevel_Sheet Copy;
  Copy.Assign(&Source, false);
  EXPECT_EQ(Copy.Width, 2);
  EXPECT_EQ(Copy.Height, 1);
  EXPECT_EQ(Copy.ZRot, 30);
  ExpectNear(PlaneOf(Copy).Vertices[2], PlaneOf(Source).Vertices[2], "copied corner");

  test::ExpectFactoryMakes<TLevel_Sheet>(1002);
}

// A sheet record without children: header, object part, sheet part, empty child list.
RecordBytes SheetRecord(int32_t Version) {
  RecordBytes B = test::PlacedObjectRecordStart("sheet", 1002);
  B.Int32(Version).Double(10).Double(20).Double(30).Double(-2).Double(1);
  B.Int32(2).Int32(0);
  return B;
}

TEST(SheetRecord, RoundTripKeepsFieldsAndStoredCorners) {
  TLevel_Sheet Sheet;
  Shape(Sheet, {1, 2, 3}, 2, 1, {10, 20, 30});
  PlaneOf(Sheet).Vertices[0] = {7, 7, 7};  // reading must not rebuild
  const std::string Bytes = SaveNode(Sheet);
  TLevel_Sheet Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  EXPECT_EQ(Read.XRot, 10);
  EXPECT_EQ(Read.YRot, 20);
  EXPECT_EQ(Read.ZRot, 30);
  EXPECT_EQ(Read.Width, 2);
  EXPECT_EQ(Read.Height, 1);
  ExpectNear(PlaneOf(Read).Vertices[0], {7, 7, 7}, "stored corner");
  EXPECT_EQ(SaveNode(Read), Bytes);
}

TEST(SheetRecord, OtherVersionReadsNothingMoreAndFails) {
  TLevel_Sheet Sheet;
  ASSERT_TRUE(LoadNode(Sheet, SheetRecord(1).Bytes()));
  EXPECT_EQ(Sheet.Width, -2);
  TLevel_Sheet Other;
  EXPECT_FALSE(LoadNode(Other, SheetRecord(2).Bytes()));
  EXPECT_EQ(Other.XRot, 0);
  EXPECT_EQ(Other.Width, 0);
  FlushFreedNodes();
}

void RunEveryOperation(TLevel_Sheet& Sheet) {
  TLevel_TexturePoolEntry Pool;
  Sheet.Texture1Pool = &Pool;
  Shape(Sheet, {1, 1, 1}, 1, 2, {10, 20, 30});
  Sheet.UpdateTextures(-1);
  Sheet.UpdateCollision();
  Sheet.VectorCollide({1, 1, -10}, {1, 1, 10});
  Sheet.AddRotation(5, 5, 5);
  Sheet.SetSheetColor({1, 0, 0, 1});
  TLevel_Sheet Copy;
  Copy.Assign(&Sheet, false);
  Sheet.Assign(&Copy, false);
  TMemoryStream Stream;
  Sheet.SaveToStream(Stream);
  Sheet.Texture1Pool = nullptr;
  Sheet.UpdateTextures(-1);
}

TEST(SheetBroken, RemovedChildComesBackAsAPlainPlane) {
  TLevel_Sheet Sheet;
  Sheet.Children.DeleteI(0, true);
  TLevel_Plane* Plane = Sheet.GetPlane();
  ASSERT_NE(Plane, nullptr);
  EXPECT_EQ(typeid(*Plane), typeid(TLevel_Plane));
  EXPECT_EQ(Plane->Name, "Plane");
  RunEveryOperation(Sheet);
  EXPECT_TRUE(Sheet.Collision->Active);
  FlushFreedNodes();
}

TEST(SheetBroken, ForeignChildSurvivesEveryOperation) {
  auto Sheet = test::LoadWithPlainChild<TLevel_Sheet>();
  EXPECT_EQ(Sheet->GetPlane(), nullptr);
  RunEveryOperation(*Sheet);
  EXPECT_FALSE(Sheet->Collision->Active);
  EXPECT_FALSE(Sheet->VectorCollide({1, 1, -10}, {1, 1, 10}));
  Sheet.reset();
  FlushFreedNodes();
}

}  // namespace
}  // namespace qorvex
