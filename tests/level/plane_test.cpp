// Planes: the four-corner invariant on creation, reading and Assign, the accessors, the stored
// plane in the segment test, and the diagonal test.
#include "level/plane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/node_factory.h"
#include "polygon_records.h"

namespace qorvex {
namespace {

using test::LoadNode;
using test::PolygonNodeRecord;
using test::PolygonPart;
using test::SaveNode;

// The unit square's corners in order, which are also the coordinates a new plane starts with in
// all four sets: U runs along x and V along y.
const std::vector<TVec3f> kCornerCoords{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};

// Sets just the corners; the stored plane is left alone until CalcHesseNormal. Corner 1 to 2 is
// (0,1,0) and 2 to 3 is (1,0,0), whose cross product (0,0,-1) makes the square face -z.
void SetSquare(TLevel_Plane& P, double Z) {
  P.SetCorner1({0, 0, Z});
  P.SetCorner2({0, 1, Z});
  P.SetCorner3({1, 1, Z});
  P.SetCorner4({1, 0, Z});
}

TEST(PlaneTest, NewPlaneHasFourOfEverything) {
  TLevel_Plane P;
  EXPECT_EQ(P.TypeID, 4);
  EXPECT_TRUE(P.Textured);
  EXPECT_EQ(P.Vertices, std::vector<TVec3d>(4, TVec3d{}));
  EXPECT_EQ(P.Normals, std::vector<TVec3f>(4, TVec3f{}));
  EXPECT_EQ(P.Colors, std::vector<TVec4f>(4, TVec4f{1, 1, 1, 1}));
  for (const auto* Set : {&P.TexCoords1, &P.TexCoords2, &P.LightmapCoords, &P.TexCoords3}) {
    EXPECT_EQ(*Set, kCornerCoords);
  }
  EXPECT_EQ(P.CreateLike()->TypeID, 4);
  TLevel_RootObject Parent;
  EXPECT_NE(dynamic_cast<TLevel_Plane*>(CreateNodeOfType(4, Parent)), nullptr);
}

TEST(PlaneTest, NormalStaysZeroUntilCornersAreSetAndComputed) {
  TLevel_Plane P;
  // All four corners are still at the origin, so the cross product has no length; the normal stays
  // zero instead of being divided by it.
  P.CalcHesseNormal();
  EXPECT_EQ(P.Normal, TVec3d{});
  EXPECT_EQ(P.GetPlaneNormal(true), TVec3d{});
  SetSquare(P, 0);
  EXPECT_EQ(P.Normal, TVec3d{});
  P.CalcHesseNormal();
  EXPECT_EQ(P.Normal, (TVec3d{0, 0, -1}));
  EXPECT_EQ(P.GetPlaneNormal(true), (TVec3d{0, 0, -1}));
  SetSquare(P, 0);
  // The edge from corner 1 to 2 is now (0,3,0), and crossed with (1,-2,0) it gives (0,0,-3). With
  // false the length is kept, so the result is not a unit vector.
  P.SetCorner2({0, 3, 0});
  EXPECT_EQ(P.GetPlaneNormal(false), (TVec3d{0, 0, -3}));
}

TEST(PlaneTest, SegmentTestUsesTheStoredPlane) {
  TLevel_Plane P;
  SetSquare(P, 0);
  P.CalcHesseNormal();
  TVec3d Crossing;
  EXPECT_TRUE(P.SegmentHitsPolygon({0.5, 0.5, -1}, {0.5, 0.5, 1}, &Crossing));
  EXPECT_EQ(Crossing, (TVec3d{0.5, 0.5, 0}));
  SetSquare(P, 5);  // moved without CalcHesseNormal: the plane is still z = 0, not crossed here
  EXPECT_FALSE(P.SegmentHitsPolygon({0.5, 0.5, 4}, {0.5, 0.5, 6}));
  P.CalcHesseNormal();
  EXPECT_TRUE(P.SegmentHitsPolygon({0.5, 0.5, 4}, {0.5, 0.5, 6}));
  EXPECT_FALSE(TLevel_Plane().SegmentHitsPolygon({0, 0, -1}, {0, 0, 1}));  // zero normal
}

TEST(PlaneTest, UpdateCollisionSwitchesTheShapeOff) {
  TLevel_Plane P;
  P.Collision->Active = true;
  P.Collision->TestChildren = true;
  P.UpdateCollision();
  EXPECT_FALSE(P.Collision->Active);
  EXPECT_FALSE(P.Collision->TestChildren);
}

TEST(PlaneTest, BoundingCornersAreTheCorners) {
  TLevel_Plane P;
  SetSquare(P, 2);
  P.RotationY = 90;  // no rotation applied
  int Events = 0;
  // The handler must not run at all: for a plane the update just copies the four corners, in
  // order.
  P.OnUpdateBoundingBox = [&Events](TLevel_Polygon&, bool& Continue) {
    ++Events;
    Continue = false;
  };
  P.UpdateBoundingBox();
  EXPECT_EQ(Events, 0);
  for (int Corner = 0; Corner < 4; ++Corner) EXPECT_EQ(P.BoundingCorners[Corner], P.Vertices[Corner]);
}

TEST(PlaneTest, DiagonalsCrossingAPlane) {
  TLevel_Plane Wall;  // upright in x = 0.5
  Wall.SetCorner1({0.5, 0, -1});
  Wall.SetCorner2({0.5, 1, -1});
  Wall.SetCorner3({0.5, 1, 1});
  Wall.SetCorner4({0.5, 0, 1});
  Wall.CalcHesseNormal();
  TLevel_Plane Floor;  // in z = 0, crossing the wall
  SetSquare(Floor, 0);
  Floor.CalcHesseNormal();
  // The floor's diagonal from (0,0,0) to (1,1,0) meets x = 0.5 at (0.5,0.5,0), inside the wall,
  // and the wall's diagonal from (0.5,0,-1) to (0.5,1,1) meets z = 0 at the same point. So the
  // answer holds in either order.
  EXPECT_TRUE(TLevel_Plane::IntersectPlaneDiagonals(Floor, Wall));
  EXPECT_TRUE(TLevel_Plane::IntersectPlaneDiagonals(Wall, Floor));

  TLevel_Plane Above;  // parallel to the floor
  SetSquare(Above, 1);
  Above.CalcHesseNormal();
  EXPECT_FALSE(TLevel_Plane::IntersectPlaneDiagonals(Floor, Above));
  EXPECT_FALSE(TLevel_Plane::IntersectPlaneDiagonals(Above, Floor));
  TLevel_Plane Beside;  // the wall moved past the floor's edge
  Beside.Assign(&Wall, false);
  // Written straight into Vertices, which updates no plane, so CalcHesseNormal has to follow. The
  // floor ends at x = 1 and no longer reaches the wall.
  for (TVec3d& Corner : Beside.Vertices) Corner.x = 3;
  Beside.CalcHesseNormal();
  EXPECT_FALSE(TLevel_Plane::IntersectPlaneDiagonals(Floor, Beside));
}

// Every getter and setter reaches its own entry of its own set and nothing else.
TEST(PlaneTest, CoordinateAccessorsReachTheirEntry) {
  using Getter = TVec3f (TLevel_Plane::*)() const;
  using Setter = void (TLevel_Plane::*)(const TVec3f&);
  // One coordinate set with its accessors, all as member pointers; Get and Put are indexed by the
  // corner number less one.
  struct Set {
    std::vector<TVec3f> TLevel_Polygon::*Array;
    Getter Get[4];
    Setter Put[4];
  } Sets[] = {
      {&TLevel_Polygon::TexCoords1,
       {&TLevel_Plane::GetTexture1Coord1, &TLevel_Plane::GetTexture1Coord2,
        &TLevel_Plane::GetTexture1Coord3, &TLevel_Plane::GetTexture1Coord4},
       {&TLevel_Plane::SetTexture1Coord1, &TLevel_Plane::SetTexture1Coord2,
        &TLevel_Plane::SetTexture1Coord3, &TLevel_Plane::SetTexture1Coord4}},
      {&TLevel_Polygon::TexCoords2,
       {&TLevel_Plane::GetTexture2Coord1, &TLevel_Plane::GetTexture2Coord2,
        &TLevel_Plane::GetTexture2Coord3, &TLevel_Plane::GetTexture2Coord4},
       {&TLevel_Plane::SetTexture2Coord1, &TLevel_Plane::SetTexture2Coord2,
        &TLevel_Plane::SetTexture2Coord3, &TLevel_Plane::SetTexture2Coord4}},
      {&TLevel_Polygon::LightmapCoords,
       {&TLevel_Plane::GetLightmapCoord1, &TLevel_Plane::GetLightmapCoord2,
        &TLevel_Plane::GetLightmapCoord3, &TLevel_Plane::GetLightmapCoord4},
       {&TLevel_Plane::SetLightmapCoord1, &TLevel_Plane::SetLightmapCoord2,
        &TLevel_Plane::SetLightmapCoord3, &TLevel_Plane::SetLightmapCoord4}},
      {&TLevel_Polygon::TexCoords3,
       {&TLevel_Plane::GetTexture3Coord1, &TLevel_Plane::GetTexture3Coord2,
        &TLevel_Plane::GetTexture3Coord3, &TLevel_Plane::GetTexture3Coord4},
       {&TLevel_Plane::SetTexture3Coord1, &TLevel_Plane::SetTexture3Coord2,
        &TLevel_Plane::SetTexture3Coord3, &TLevel_Plane::SetTexture3Coord4}},
  };
  for (size_t S = 0; S < std::size(Sets); ++S) {
    for (int Corner = 0; Corner < 4; ++Corner) {
      SCOPED_TRACE(testing::Message() << "set " << S << " corner " << Corner);
      TLevel_Plane P;
      // The last component differs for each of the 16 pairs: set 2, corner index 3 gives 2 * 4 + 3
      // = 11.
      const TVec3f Value{7, 8, float(S * 4 + Corner)};
      (P.*Sets[S].Put[Corner])(Value);
      EXPECT_EQ((P.*Sets[S].Get[Corner])(), Value);
      for (size_t Other = 0; Other < std::size(Sets); ++Other) {
        std::vector<TVec3f> Expected = kCornerCoords;
        if (Other == S) Expected[Corner] = Value;
        EXPECT_EQ(P.*Sets[Other].Array, Expected);
      }
    }
  }
  TLevel_Plane P;
  SetSquare(P, 4);
  EXPECT_EQ(P.GetCorner1(), (TVec3d{0, 0, 4}));
  EXPECT_EQ(P.GetCorner2(), (TVec3d{0, 1, 4}));
  EXPECT_EQ(P.GetCorner3(), (TVec3d{1, 1, 4}));
  EXPECT_EQ(P.GetCorner4(), (TVec3d{1, 0, 4}));
}

// A plane record is a polygon part under type 4. It holds no field of the plane's own, so Textured
// does not travel through the stream.
std::string PlaneRecord(const TLevel_Polygon& P) { return PolygonNodeRecord(4, PolygonPart(P, 16)); }

TEST(PlaneTest, StoredTriangleReadsAsFourCorners) {
  TLevel_Polygon Stored;
  // Three corners, so reading has to add a fourth: it repeats the last one, (1,1,0), which adds no
  // area. The other arrays are filled up to four with zero, and the colours with white.
  Stored.Vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  Stored.Normals = {{0, 0, 1}};
  Stored.TexCoords1 = {{0.5f, 0.5f, 0}, {1, 1, 0}, {1, 0, 0}};
  Stored.Colors = {{0.5f, 0.5f, 0.5f, 0.5f}};
  TLevel_Plane Read;
  ASSERT_TRUE(LoadNode(Read, PlaneRecord(Stored)));
  EXPECT_EQ(Read.Vertices, (std::vector<TVec3d>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(Read.Normals, (std::vector<TVec3f>{{0, 0, 1}, {}, {}, {}}));
  EXPECT_EQ(Read.TexCoords1, (std::vector<TVec3f>{{0.5f, 0.5f, 0}, {1, 1, 0}, {1, 0, 0}, {}}));
  // The record holds no entries here, and four zeros come out: the start values 0,0 to 1,1 of a
  // new plane do not survive reading.
  EXPECT_EQ(Read.TexCoords2, std::vector<TVec3f>(4, TVec3f{}));
  EXPECT_EQ(Read.LightmapCoords.size(), 4u);
  EXPECT_EQ(Read.TexCoords3.size(), 4u);
  EXPECT_EQ(Read.Colors, (std::vector<TVec4f>{{0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1},
                                              {1, 1, 1, 1}, {1, 1, 1, 1}}));
  // Computed from the corners while loading, not taken from the stored Normals entry (0,0,1),
  // which points the other way.
  EXPECT_EQ(Read.Normal, (TVec3d{0, 0, -1}));
  EXPECT_EQ(Read.BoundingCorners[3], (TVec3d{1, 1, 0}));

  TLevel_Plane Empty;
  ASSERT_TRUE(LoadNode(Empty, PlaneRecord(TLevel_Polygon())));
  EXPECT_EQ(Empty.Vertices, std::vector<TVec3d>(4, TVec3d{}));
}

TEST(PlaneTest, StoredHexagonKeepsItsSixCornersAndBytes) {
  TLevel_Polygon Stored;
  // The outline reaches down to (1,-1). At x = 1.5 its lower edge is at y = -0.5, so the point at
  // y = -0.2 used below is inside, while the first four corners alone end at y = 0.75 there.
  Stored.Vertices = {{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 0, 0}, {1, -1, 0}};
  Stored.Normals.assign(6, TVec3f{0, 0, -1});
  Stored.TexCoords1.assign(6, TVec3f{0.25f, 0, 0});
  // Each array gets at least four entries. A shorter one would be filled up on reading, and the
  // saved bytes would no longer equal Golden.
  Stored.TexCoords2.assign(4, TVec3f{});
  Stored.LightmapCoords.assign(5, TVec3f{});
  Stored.TexCoords3.assign(4, TVec3f{});
  Stored.Colors.assign(6, TVec4f{1, 0, 0, 1});
  const std::string Golden = PlaneRecord(Stored);
  TLevel_Plane Read;
  ASSERT_TRUE(LoadNode(Read, Golden));
  EXPECT_EQ(Read.Vertices, Stored.Vertices);
  EXPECT_EQ(Read.LightmapCoords.size(), 5u);
  EXPECT_EQ(SaveNode(Read), Golden);
  // A point the first four corners do not cover: the test uses all six.
  EXPECT_TRUE(Read.SegmentHitsPolygon({1.5, -0.2, 1}, {1.5, -0.2, -1}));
}

TEST(PlaneTest, AssignPadsTheCopiedArraysAndKeepsTextured) {
  TLevel_Polygon Source;
  Source.Vertices = {{1, 2, 3}, {4, 5, 6}};
  Source.Colors = {{0, 0, 0, 0}};
  TLevel_Plane Target;
  // Set away from the default true, so a reset during Assign would show.
  Target.Textured = false;
  Target.Assign(&Source, false);
  EXPECT_EQ(Target.Vertices, (std::vector<TVec3d>{{1, 2, 3}, {4, 5, 6}, {4, 5, 6}, {4, 5, 6}}));
  // Source has no texture coordinates, so the empty array replaces the start values and is then
  // filled with zeros.
  EXPECT_EQ(Target.TexCoords1, std::vector<TVec3f>(4, TVec3f{}));
  EXPECT_EQ(Target.Colors, (std::vector<TVec4f>{{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1},
                                                {1, 1, 1, 1}}));
  EXPECT_FALSE(Target.Textured);
  EXPECT_EQ(Target.GetCorner4(), (TVec3d{4, 5, 6}));
}

}  // namespace
}  // namespace qorvex
