// Circles: the rim, coordinates and rotation, bounds and collision, pools, segment limits, the
// record, foreign children and a polygon that outlives its circle.
#include "level/circle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "composite_fixtures.h"
#include "core/collision_shapes.h"
#include "core/memory_stream.h"
#include "level/composite_object.h"
#include "level/polygon.h"
#include "polygon_records.h"
#include "support/record_bytes.h"
#include "support/vector_expect.h"

namespace qorvex {
namespace {

using test::ExpectNear;
using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

// Exercises a disc that keeps its geometry in a child polygon: vertex 0 is the centre and the rim
// points follow. Setters on the circle rebuild that polygon, so most tests change the circle and
// read the polygon's vertices, coordinates and bounds. Collision and texture pools are different:
// after a direct field change they need UpdateCollision or UpdateTextures to take effect. The
// record tests save and load whole circles, and the last group covers a circle without its polygon
// and a polygon without its circle.
void ExpectCoord(const TVec3f& Actual, float U, float V, float W, const std::string& What) {
  EXPECT_FLOAT_EQ(Actual.x, U) << What;
  EXPECT_FLOAT_EQ(Actual.y, V) << What;
  EXPECT_FLOAT_EQ(Actual.z, W) << What;
}

// Only for circles that still have their polygon; GetPolygon returns null when the child is of
// another type.
TLevel_Polygon& PolygonOf(TLevel_Circle& Circle) {
  TLevel_Polygon* Polygon = Circle.GetPolygon();
  EXPECT_NE(Polygon, nullptr);
  return *Polygon;
}

TEST(Circle, QuarterTableHasCentreAndFiveRimPoints) {
  TLevel_Circle Circle;
  EXPECT_EQ(Circle.TypeID, 1004);
  EXPECT_EQ(PolygonOf(Circle).Name, "Circle_Polygon");
  const TVec3d P{1, 2, 3};
  Circle.SetPosition(P);
  Circle.SetRadius(2);
  Circle.SetSegments(4);
  Circle.SetAngle(90);
  const TLevel_Polygon& Polygon = PolygonOf(Circle);
  // Four segments need five rim points, and the centre makes six; the count is always Segments +
  // 2.
  ASSERT_EQ(Polygon.Vertices.size(), 6u);
  for (size_t Size : {Polygon.Normals.size(), Polygon.TexCoords1.size(), Polygon.TexCoords2.size(),
                      Polygon.LightmapCoords.size(), Polygon.TexCoords3.size(), Polygon.Colors.size()}) {
    EXPECT_EQ(Size, 6u);
  }
  for (const TVec4f& Color : Polygon.Colors) EXPECT_EQ(Color, (TVec4f{1, 1, 1, 1}));
  // The per-vertex normals stay zero; the direction of the disc is held in the polygon's single
  // Normal, checked below.
  for (const TVec3f& Normal : Polygon.Normals) EXPECT_EQ(Normal, (TVec3f{0, 0, 0}));
  ExpectNear(Polygon.Vertices[0], P, "centre");
  // The rim starts at the centre's x minus the radius, 1 - 2 = -1, and a quarter turn on it
  // reaches z = 3 + 2 = 5.
  ExpectNear(Polygon.Vertices[1], {-1, 2, 3}, "first rim point");
  ExpectNear(Polygon.Vertices[5], {1, 2, 5}, "last rim point");
  ExpectCoord(Polygon.TexCoords1[0], 0.5f, 0.5f, 0, "centre coordinate");
  // Coordinates span 0..1 over the disc's diameter whatever the radius, so the leftmost rim point
  // gets U = 0 even with radius 2.
  ExpectCoord(Polygon.TexCoords1[1], 0, 0.5f, 0, "first rim coordinate");
  ExpectNear(Polygon.Normal, {0, 1, 0}, "normal");
}

TEST(Circle, FullCircleClosesAndScalesMultiplyCoordinates) {
  TLevel_Circle Circle;
  Circle.SetTexture1Scale({2, 4, 7});
  Circle.SetTexture2Scale({3, 1, 0});
  Circle.SetLightmapScale({0.5, 0.5, 1});
  const TLevel_Polygon& Polygon = PolygonOf(Circle);
  // The default of 16 segments gives 18 vertices; the last one repeats the first rim point to
  // close the circle.
  ASSERT_EQ(Polygon.Vertices.size(), 18u);
  ExpectNear(Polygon.Vertices[17], Polygon.Vertices[1], "closing rim point");
  // U and V are multiplied by the scale, 0.5 x 2 = 1 and 0.5 x 4 = 2, while W is the scale's z
  // itself.
  ExpectCoord(Polygon.TexCoords1[0], 1, 2, 7, "texture 1 centre");
  ExpectCoord(Polygon.TexCoords1[1], 0, 2, 7, "texture 1 first rim point");
  ExpectCoord(Polygon.TexCoords2[1], 0, 0.5f, 0, "texture 2 first rim point");
  ExpectCoord(Polygon.LightmapCoords[0], 0.25f, 0.25f, 1, "lightmap centre");
}

TEST(Circle, RotatesVerticesAndBoundsAboutItsPosition) {
  TLevel_Circle Circle;
  const TVec3d P{1, 2, 3};
  Circle.SetPosition(P);
  Circle.SetSegments(4);
  Circle.SetAngle(90);
  Circle.SetXRot(10);
  Circle.SetYRot(20);
  Circle.SetZRot(30);
  const TLevel_Polygon& Polygon = PolygonOf(Circle);
  // The default radius 1 puts this point at (0, 2, 3) before the turn, and the turn is about the
  // circle's position.
  ExpectNear(Polygon.Vertices[1], RotateXYZ({0, 2, 3}, P, 10, 20, 30), "first rim point");
  ExpectNear(Polygon.Vertices[5], RotateXYZ({1, 2, 4}, P, 10, 20, 30), "last rim point");
  // The bounds are turned along with the vertices: (0, 2, 4) is the corner at least x and greatest
  // z of the unturned square.
  ExpectNear(Polygon.BoundingCorners[1], RotateXYZ({0, 2, 4}, P, 10, 20, 30), "corner 2");
  EXPECT_EQ(Polygon.RotationY, 20);
  ExpectNear(Polygon.RotationCentre, P, "rotation centre");
  Circle.AddRotation(-10, 0, 5);
  EXPECT_EQ(Circle.XRot, 0);
  EXPECT_EQ(Circle.ZRot, 35);
}

TEST(Circle, RadiusReachesBoundsAndCollisionDisc) {
  TLevel_Circle Circle;
  Circle.SetPosition({1, 2, 3});
  Circle.SetRadius(2);
  Circle.UpdateCollision();
  const TLevel_Polygon& Polygon = PolygonOf(Circle);
  // The bounds are the square around the disc, so corners 1 and 3 lie at the position minus and
  // plus the radius in x and z.
  ExpectNear(Polygon.BoundingCorners[0], {-1, 2, 1}, "corner 1");
  ExpectNear(Polygon.BoundingCorners[2], {3, 2, 5}, "corner 3");
  const auto* Disc = dynamic_cast<const TQorvex_Collision_Circle*>(Circle.Collision.get());
  ASSERT_NE(Disc, nullptr);
  EXPECT_EQ(Disc->SizeX, 2);
  EXPECT_TRUE(Disc->Active);
  EXPECT_FALSE(Disc->TestChildren);
  // The disc takes its plane, normal and offset, from the polygon and does not compute one of its
  // own.
  ExpectNear(Disc->DiscNormal, Polygon.Normal, "disc normal");
  EXPECT_EQ(Disc->DiscOffset, Polygon.HesseDeterminate);
  // The polygon's flag decides whether the circle's collision is active, but only from the next
  // UpdateCollision on.
  PolygonOf(Circle).DoCollision = false;
  Circle.UpdateCollision();
  EXPECT_FALSE(Circle.Collision->Active);
}

TEST(Circle, SegmentHitsThroughTheDiscOnly) {
  TLevel_Circle Circle;
  // The segment crosses the plane about 0.28 from the centre, inside radius 1; the second crosses
  // the same plane at 3, outside the rim.
  EXPECT_TRUE(Circle.VectorCollide({0.2, -1, 0.2}, {0.2, 1, 0.2}));
  EXPECT_FALSE(Circle.VectorCollide({3, -1, 0}, {3, 1, 0}));
}

TEST(Circle, AssignKeepsTheTargetsScalesAndPoolsReachThePolygon) {
  TLevel_Circle Source;
  Source.SetRadius(3);
  Source.SetSegments(5);
  Source.SetAngle(180);
  Source.SetXRot(1);
  Source.SetYRot(2);
  Source.SetZRot(3);
  Source.SetTexture1Scale({9, 9, 9});
  TLevel_Circle Copy;
  Copy.Assign(&Source, false);
  EXPECT_EQ(Copy.Radius, 3);
  EXPECT_EQ(Copy.Segments, 5);
  EXPECT_EQ(Copy.Angle, 180);
  EXPECT_EQ(Copy.YRot, 2);
  EXPECT_EQ(Copy.Texture1Scale.x, 1);
  // Five segments plus two: Assign has rebuilt the target's polygon, not just copied the numbers.
  EXPECT_EQ(PolygonOf(Copy).Vertices.size(), 7u);

  TLevel_TexturePoolEntry Pool;
  Copy.Texture2Pool = &Pool;
  Copy.UpdateTextures(-1);
  EXPECT_EQ(PolygonOf(Copy).Texture2Pool, &Pool);
  // Pool is declared after Copy and so destroyed before it; clearing the field and pushing the
  // null down leaves neither circle nor polygon pointing at it.
  Copy.Texture2Pool = nullptr;
  Copy.UpdateTextures(-1);
}

TEST(Circle, SegmentsAreKeptInRange) {
  // Zero and negative counts become 1 and huge ones the maximum; a count already in range stays as
  // it is.
  for (const auto& [Asked, Kept] : {std::pair<int32_t, int32_t>{0, 1}, {-5, 1},
                                    {std::numeric_limits<int32_t>::max(), kMaxSegmentCount},
                                    {2, 2}}) {
    SCOPED_TRACE(Asked);
    TLevel_Circle Circle;
    Circle.SetSegments(Asked);
    EXPECT_EQ(Circle.Segments, Kept);
    EXPECT_EQ(PolygonOf(Circle).Vertices.size(), static_cast<size_t>(Kept) + 2);
    TLevel_Circle Source;
    // Writing the field bypasses the setter's limit, so the limit has to hold on reading as well.
    Source.Segments = Asked;  // as a record holds it
    TLevel_Circle Read;
    ASSERT_TRUE(LoadNode(Read, SaveNode(Source)));
    EXPECT_EQ(Read.Segments, Kept);
  }
}

TEST(CircleRecord, RoundTripKeepsFieldsAndStoredVertices) {
  TLevel_Circle Circle;
  Circle.SetPosition({1, 2, 3});
  Circle.SetRadius(2);
  Circle.SetSegments(6);
  Circle.SetAngle(270);
  Circle.SetXRot(10);
  Circle.SetYRot(20);
  Circle.SetZRot(30);
  Circle.SetTexture1Scale({2, 3, 4});
  Circle.SetTexture2Scale({5, 6, 7});
  Circle.SetLightmapScale({8, 9, 1});
  // No rebuild would yield this point, so finding it after loading proves that the stored vertices
  // were kept.
  PolygonOf(Circle).Vertices[3] = {7, 7, 7};  // reading must not rebuild
  const std::string Bytes = SaveNode(Circle);
  TLevel_Circle Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  EXPECT_EQ(Read.Radius, 2);
  EXPECT_EQ(Read.Segments, 6);
  EXPECT_EQ(Read.Angle, 270);
  EXPECT_EQ(Read.ZRot, 30);
  EXPECT_EQ(Read.Texture2Scale.y, 6);
  EXPECT_EQ(Read.LightmapScale.x, 8);
  ExpectNear(PolygonOf(Read).Vertices[3], {7, 7, 7}, "stored vertex");
  // Saving the loaded circle again must give the same bytes, which covers the fields not compared
  // one by one.
  EXPECT_EQ(SaveNode(Read), Bytes);
  // The polygon read from its own record gets the circle's bounds at first use.
  Read.SetRadius(3);
  // Radius 3 about (1, 2, 3) puts the unturned corner at (-2, 2, 0); the loaded angles still
  // apply.
  ExpectNear(PolygonOf(Read).BoundingCorners[0], RotateXYZ({-2, 2, 0}, {1, 2, 3}, 10, 20, 30),
             "bounds corner 1");
}

TEST(CircleRecord, OtherVersionReadsNothingMoreAndFails) {
  RecordBytes B = test::PlacedObjectRecordStart("circle", 1004);
  // The values 5 and 3 must not reach Radius and Segments, which keep their defaults 1 and 16 when
  // loading fails.
  B.Int32(2).Double(5).Int32(3);
  B.Int32(2).Int32(0);
  TLevel_Circle Circle;
  EXPECT_FALSE(LoadNode(Circle, B.Bytes()));
  EXPECT_EQ(Circle.Radius, 1);
  EXPECT_EQ(Circle.Segments, 16);
  FlushFreedNodes();
}

TEST(Circle, FactoryMakesCircles) {
  test::ExpectFactoryMakes<TLevel_Circle>(1004);
}

TEST(CircleBroken, ForeignChildSurvivesEveryOperation) {
  // The circle's child is a plain object instead of a polygon, so each call below has to cope with
  // a null GetPolygon.
  auto Circle = test::LoadWithPlainChild<TLevel_Circle>();
  EXPECT_EQ(Circle->GetPolygon(), nullptr);
  TLevel_TexturePoolEntry Pool;
  Circle->Texture1Pool = &Pool;
  Circle->UpdateTextures(-1);
  Circle->SetRadius(2);
  Circle->SetSegments(5);
  Circle->SetAngle(45);
  Circle->AddRotation(1, 2, 3);
  Circle->SetTexture1Scale({2, 2, 2});
  Circle->UpdateCollision();
  // Without a polygon there is no disc to hit, so the shape is switched off and segments miss.
  EXPECT_FALSE(Circle->Collision->Active);
  EXPECT_FALSE(Circle->Collision->TestChildren);
  EXPECT_FALSE(Circle->VectorCollide({0, -1, 0}, {0, 1, 0}));
  TLevel_Circle Copy;
  Copy.Assign(Circle.get(), false);
  TMemoryStream Stream;
  Circle->SaveToStream(Stream);
  // The pointer is dropped and the circle destroyed while Pool still exists.
  Circle->Texture1Pool = nullptr;
  Circle.reset();
  FlushFreedNodes();
}

TEST(CircleBroken, PolygonOutlivingItsCircleComputesItsOwnBounds) {
  TLevel_RootObject Other;
  auto Circle = std::make_unique<TLevel_Circle>();
  Circle->SetRadius(2);
  TLevel_Polygon* Polygon = Circle->GetPolygon();
  // Moving the polygon to another parent takes it out of the circle's ownership, so it survives
  // the reset below.
  Polygon->SetParent(&Other);
  Circle.reset();
  FlushFreedNodes();
  Polygon->Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
  Polygon->UpdateBoundingBox();
  bool Continue = true;
  // Called directly on a polygon whose parent is no circle, the handler must leave Continue true,
  // and the corners must match those a free polygon computes from the same vertices.
  TLevel_Circle::CircleBoundsHandler(*Polygon, Continue);
  EXPECT_TRUE(Continue);
  TLevel_Polygon Own;
  Own.Vertices = Polygon->Vertices;
  Own.UpdateBoundingBox();
  for (size_t Corner = 0; Corner < 4; ++Corner) {
    ExpectNear(Polygon->BoundingCorners[Corner], Own.BoundingCorners[Corner], "corner");
  }
}

}  // namespace
}  // namespace qorvex
