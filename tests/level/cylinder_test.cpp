// Cylinders: caps and elements from the segment count, corners, normals and coordinates of
// both facings, the caps' final rotation, visibility, pools, counts from records and Assign,
// the record, and cylinders whose children do not match their count.
#include "level/cylinder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "composite_fixtures.h"
#include "level/circle.h"
#include "level/composite_object.h"
#include "level/cube.h"
#include "level/node_ref.h"
#include "level/polygon.h"
#include "level/split_plane.h"
#include "level/stairs.h"
#include "polygon_records.h"
#include "support/record_bytes.h"
#include "support/vector_expect.h"

namespace qorvex {
namespace {

using test::ExpectNear;
using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

// Builds cylinders, changes their fields, calls ApplyPosition or a setter that places the parts,
// and then reads the results from the child list. Child 0 is the top cap, child 1 the bottom cap
// and element E sits at index E + 1, so the helpers below depend on that order. Other tests pass
// through SaveNode and LoadNode, where the stored children stay as read until the next placing, or
// through Assign, which rebuilds at once. Removed nodes wait in a shared list until
// FlushFreedNodes, and the fixture empties that list after each test.
constexpr double kTolerance = test::kVectorTolerance;
// Stored as a segment count to show that it is cut down before use; adding the two caps to this
// value would overflow an int32_t.
constexpr int32_t kLargestCount = std::numeric_limits<int32_t>::max();

// The expectation only records a failure and the dereference follows regardless, so pass 0 or 1 on
// a cylinder whose caps are known to be circles. The test with foreign caps must not look up its
// cube this way.
TLevel_Circle& CapOf(const TLevel_Cylinder& Cylinder, int Index) {
  auto* Cap = dynamic_cast<TLevel_Circle*>(Cylinder.Children.ItemI(Index));
  EXPECT_NE(Cap, nullptr) << Index;
  return *Cap;
}

// The rim starts at Vertices[1], and element E spans Vertices[E] to Vertices[E + 1]. With 16
// segments the tests therefore read up to Vertices[17].
TLevel_Polygon& CapPolygon(const TLevel_Cylinder& Cylinder, int Index) {
  TLevel_Polygon* Polygon = CapOf(Cylinder, Index).GetPolygon();
  EXPECT_NE(Polygon, nullptr);
  return *Polygon;
}

// E counts from 1, as the element names do: element 1 is child 2, after both caps, and element 16
// is child 17.
TLevel_SplitPlane& ElementOf(const TLevel_Cylinder& Cylinder, int E) {
  auto* Element = dynamic_cast<TLevel_SplitPlane*>(Cylinder.Children.ItemI(E + 1));
  EXPECT_NE(Element, nullptr) << E;
  return *Element;
}

// The coordinates are stored as floats while the expected values are computed as doubles, so s and
// t need a tolerance: 3.0 / 15 has no exact float form. The unused z must be exactly 0.
void ExpectCoord(const TVec3f& Actual, double S, double T, const std::string& What) {
  EXPECT_NEAR(Actual.x, S, 1e-6) << What;
  EXPECT_NEAR(Actual.y, T, 1e-6) << What;
  EXPECT_EQ(Actual.z, 0) << What;
}

// Every operation that needs no GL, for trees a map may hold.
void RunEveryOperation(TLevel_Cylinder& Cylinder) {
  // Both pool pointers will refer to this local, which dies before the caller's cylinder does.
  // That is why they are set back to null at the end.
  TLevel_TexturePoolEntry Pool;
  Cylinder.SetTexture1Pool(&Pool);
  Cylinder.SetLightmapPool(&Pool);
  Cylinder.UpdateTextures(-1);
  Cylinder.SetPosition({1, 2, 3});
  Cylinder.AddRotation(10, 20, 30);
  Cylinder.ApplyPosition();
  Cylinder.UpdateCollision();
  Cylinder.VectorCollide({0, -5, 0}, {0, 5, 0});
  // Assign runs in both directions so that a cylinder with an odd child list is tried first as the
  // source and then as the target.
  TLevel_Cylinder Copy;
  Copy.Assign(&Cylinder, false);
  Cylinder.Assign(&Copy, false);
  SaveNode(Cylinder);
  Cylinder.SetTexture1Pool(nullptr);
  Cylinder.SetLightmapPool(nullptr);
  Copy.SetTexture1Pool(nullptr);
  Copy.SetLightmapPool(nullptr);
}

class CylinderTest : public ::testing::Test {
 protected:
  // Runs after the test body's own cylinders are destroyed, so their nodes are released here and
  // cannot add to the number that a later test gets from FlushFreedNodes.
  ~CylinderTest() override { FlushFreedNodes(); }
};

TEST_F(CylinderTest, NewCylinderHasTwoCapsAndSixteenElements) {
  TLevel_Cylinder Cylinder;
  EXPECT_EQ(Cylinder.TypeID, 1005);
  EXPECT_EQ(Cylinder.BuiltSegmentCount, 16);
  ASSERT_EQ(Cylinder.Children.Count(), 18);
  EXPECT_EQ(CapOf(Cylinder, 0).Name, "Cylinder_Top");
  EXPECT_EQ(CapOf(Cylinder, 1).Name, "Cylinder_Bottom");
  for (int E = 1; E <= 16; ++E) EXPECT_EQ(ElementOf(Cylinder, E).Name, "Cylinder_Element_" + std::to_string(E));
}

TEST_F(CylinderTest, FewerSegmentsFreeOnlyTheLastElements) {
  TLevel_Cylinder Cylinder;
  // Empties the list first, so that the count of 6 checked below comes from the shrinking alone.
  FlushFreedNodes();
  std::vector<TNodeRef<TLevel_RootObject>> Before;
  // Node references are held instead of raw pointers because they turn empty when their node is
  // deleted, which lets the test ask about removed elements without touching freed memory.
  for (int Index = 0; Index < 18; ++Index) Before.emplace_back(Cylinder.Children.ItemI(Index));
  Cylinder.Segments = 10;
  Cylinder.ApplyPosition();
  ASSERT_EQ(Cylinder.Children.Count(), 12);
  for (int Index = 0; Index < 12; ++Index) {
    EXPECT_EQ(Before[static_cast<size_t>(Index)].Get(), Cylinder.Children.ItemI(Index));
  }
  // Going from 16 to 10 segments leaves 10 + 2 = 12 children, so indices 12 to 17, which are
  // elements 11 to 16, must be gone. The references are already empty before the flush releases
  // the nodes.
  for (int Index = 12; Index < 18; ++Index) EXPECT_FALSE(Before[static_cast<size_t>(Index)]);
  EXPECT_EQ(FlushFreedNodes(), 6u);
  Cylinder.Segments = 12;
  Cylinder.ApplyPosition();
  EXPECT_EQ(ElementOf(Cylinder, 12).Name, "Cylinder_Element_12");
}

TEST_F(CylinderTest, OutwardElementTakesItsCornersFromTheRims) {
  TLevel_Cylinder Cylinder;
  // With the default radius and half height of 1, the first element starts at x = -1 on the rim.
  // Corners 1 and 2 share that edge, top and bottom, so both carry the radial normal {-1, 0, 0}
  // rather than the normal of the flat face between two edges.
  const TLevel_SplitPlane& First = ElementOf(Cylinder, 1);
  ExpectNear(First.GetCorner1(), {-1, 1, 0}, "corner 1");
  ExpectNear(First.GetCorner2(), {-1, -1, 0}, "corner 2");
  EXPECT_TRUE(First.UseNormalArray);
  for (size_t Corner : {0u, 1u}) {
    EXPECT_NEAR(First.Normals[Corner].x, -1, 1e-6);
    EXPECT_NEAR(First.Normals[Corner].y, 0, 1e-6);
    EXPECT_NEAR(First.Normals[Corner].z, 0, 1e-6);
  }
  const TLevel_Polygon& Top = CapPolygon(Cylinder, 0);
  for (int E = 1; E <= 16; ++E) {
    const TLevel_SplitPlane& Element = ElementOf(Cylinder, E);
    ExpectNear(Element.GetCorner1(), Top.Vertices[static_cast<size_t>(E)], "corner 1 on the top rim");
    ExpectNear(Element.GetCorner4(), Top.Vertices[static_cast<size_t>(E) + 1], "corner 4 on the top rim");
  }
}

TEST_F(CylinderTest, BothFacingsTakeBottomCornersStraightBelowTheTop) {
  for (bool Outward : {true, false}) {
    SCOPED_TRACE(Outward);
    TLevel_Cylinder Cylinder;
    Cylinder.FacesOutward = Outward;
    // A partial turn makes the check strict: the bottom cap is turned over relative to the top
    // one, so its rim points must be matched to the right ends of each element. The offset of 2 is
    // twice the half height.
    Cylinder.Angle = 270;
    Cylinder.ApplyPosition();
    const TVec3d T = CapOf(Cylinder, 0).Position;
    const TVec3d B = CapOf(Cylinder, 1).Position;
    for (int E = 1; E <= 16; ++E) {
      const TLevel_SplitPlane& Element = ElementOf(Cylinder, E);
      ExpectNear(Element.GetCorner2(), Vec3dSub(Element.GetCorner1(), {0, 2, 0}), "corner 2 below corner 1");
      ExpectNear(Element.GetCorner3(), Vec3dSub(Element.GetCorner4(), {0, 2, 0}), "corner 3 below corner 4");
      for (int Corner = 0; Corner < 4; ++Corner) {
        const TVec3d& V = Element.Vertices[static_cast<size_t>(Corner)];
        // Catches a corner taken from a cap's centre instead of its rim. A top corner is 1 from
        // the top centre and about 2.24 from the bottom centre, while a centre point would give 0.
        EXPECT_GT(Vec3dDistance(V, T), 0.5);
        EXPECT_GT(Vec3dDistance(V, B), 0.5);
      }
    }
  }
}

TEST_F(CylinderTest, InwardElementsTakeTheRimSegmentsInReverseOrderFromTheirOtherEnd) {
  TLevel_Cylinder Cylinder;
  Cylinder.FacesOutward = false;
  Cylinder.Angle = 180;
  Cylinder.ApplyPosition();
  EXPECT_EQ(CapOf(Cylinder, 0).XRot, -180);
  const TLevel_Polygon& Top = CapPolygon(Cylinder, 0);
  for (int E = 1; E <= 16; ++E) {
    const TLevel_SplitPlane& Element = ElementOf(Cylinder, E);
    // Element 1 uses rim vertices 16 and 17, and element 16 uses 1 and 2. Corner 1 to corner 4
    // still runs forward along the rim, but the cap is turned over by its XRot of -180, which
    // reverses that direction in space and makes the element face the axis.
    ExpectNear(Element.GetCorner1(), Top.Vertices[static_cast<size_t>(17 - E)], "corner 1");
    ExpectNear(Element.GetCorner4(), Top.Vertices[static_cast<size_t>(18 - E)], "corner 4");
    // Normals point towards the axis.
    EXPECT_NEAR(Element.Normals[0].x, -Element.GetCorner1().x, 1e-6);
    EXPECT_NEAR(Element.Normals[0].z, -Element.GetCorner1().z, 1e-6);
  }
}

TEST_F(CylinderTest, TextureCoordinatesRunOverSegmentsLessOne) {
  for (bool Outward : {true, false}) {
    SCOPED_TRACE(Outward);
    TLevel_Cylinder Cylinder;
    Cylinder.FacesOutward = Outward;
    Cylinder.Texture1Scale = {2, 3, 0};
    Cylinder.Texture2Scale = {5, 7, 0};
    Cylinder.ApplyPosition();
    const TLevel_SplitPlane& Element = ElementOf(Cylinder, 4);
    // Element E runs from (E - 1) / (Segments - 1) to E / (Segments - 1), before scaling. For
    // element 4 of 16 that is 0.2 to about 0.267; by the same rule element 16 ends at 16 / 15, a
    // little past 1.
    const double S0 = 3.0 / 15, S1 = 4.0 / 15;
    // Corners 1 to 4 in both facings (inward corners run round the other way).
    ExpectCoord(Element.TexCoords1[0], S0 * 2, 0, "texture 1 first");
    ExpectCoord(Element.TexCoords1[1], S0 * 2, 3, "texture 1 second");
    ExpectCoord(Element.TexCoords1[2], S1 * 2, 3, "texture 1 third");
    ExpectCoord(Element.TexCoords1[3], S1 * 2, 0, "texture 1 fourth");
    // The scales differ on purpose: s is multiplied by 5 from Texture2Scale, but t is 3 from
    // Texture1Scale. A result of 7 would mean that the second texture's own y scale had been used.
    ExpectCoord(Element.TexCoords2[1], S0 * 5, 3, "texture 2 takes t from texture 1");
    ExpectCoord(Element.TexCoords2[3], S1 * 5, 0, "texture 2 fourth");
  }
}

TEST_F(CylinderTest, ElementsStoreTheirTurn) {
  TLevel_Cylinder Cylinder;
  Cylinder.Angle = 180;
  Cylinder.SetPosition({1, 2, 3});
  // There is no ApplyPosition call here, so the rotation setters themselves have to place the caps
  // and elements again.
  Cylinder.SetCylinderXRot(4);
  Cylinder.SetCylinderYRot(10);
  Cylinder.SetCylinderZRot(6);
  for (int E = 1; E <= 16; ++E) {
    const TLevel_SplitPlane& Element = ElementOf(Cylinder, E);
    // Each element is turned by its share of the angle plus the cylinder's YRot: 11.25 degrees per
    // step, so element 1 stores 10 and element 16 stores 178.75.
    EXPECT_NEAR(Element.RotationY, 180.0 / 16 * (E - 1) + 10, kTolerance);
    EXPECT_EQ(Element.RotationX, 4);
    EXPECT_EQ(Element.RotationZ, 6);
    ExpectNear(Element.RotationCentre, {1, 2, 3}, "rotation centre");
  }
  // The cap centres lie one half height above and below the position, at y = 3 and y = 1, and are
  // then turned about the position by the cylinder's three angles.
  ExpectNear(CapOf(Cylinder, 0).Position, RotateXYZ({1, 3, 3}, {1, 2, 3}, 4, 10, 6), "top centre");
  ExpectNear(CapOf(Cylinder, 1).Position, RotateXYZ({1, 1, 3}, {1, 2, 3}, 4, 10, 6), "bottom centre");
}

TEST_F(CylinderTest, BottomCapEndsWithItsFinalRotation) {
  for (bool Outward : {true, false}) {
    SCOPED_TRACE(Outward);
    TLevel_Cylinder Cylinder;
    Cylinder.FacesOutward = Outward;
    Cylinder.Angle = 90;
    Cylinder.ApplyPosition();
    const TLevel_Circle& Bottom = CapOf(Cylinder, 1);
    // The bottom cap's XRot is the reverse of the top's, which is -180 when facing inward. The two
    // cap normals therefore oppose each other in both facings.
    EXPECT_EQ(Bottom.XRot, Outward ? -180 : 0);
    EXPECT_EQ(Bottom.YRot, 90);
    ExpectNear(CapPolygon(Cylinder, 1).Normal, {0, Outward ? -1.0 : 1.0, 0}, "bottom normal");
    ExpectNear(CapPolygon(Cylinder, 0).Normal, {0, Outward ? 1.0 : -1.0, 0}, "top normal");
  }
}

// A switched-off cap stays in the child list with its polygon hidden and not colliding. Deleting
// it would shift the bottom cap and the elements to other indices.
TEST_F(CylinderTest, TopCapFlagHidesOnlyTheTop) {
  TLevel_Cylinder Cylinder;
  Cylinder.TopCap = false;
  Cylinder.ApplyPosition();
  EXPECT_FALSE(CapPolygon(Cylinder, 0).IsVisible);
  EXPECT_FALSE(CapPolygon(Cylinder, 0).DoCollision);
  EXPECT_TRUE(CapPolygon(Cylinder, 1).IsVisible);
  EXPECT_TRUE(CapPolygon(Cylinder, 1).DoCollision);
  Cylinder.TopCap = true;
  Cylinder.BottomCap = false;
  Cylinder.ApplyPosition();
  EXPECT_TRUE(CapPolygon(Cylinder, 0).IsVisible);
  EXPECT_FALSE(CapPolygon(Cylinder, 1).DoCollision);
}

TEST_F(CylinderTest, CollidesThroughItsChildrenOnly) {
  TLevel_Cylinder Cylinder;
  // Both flags are set to the wrong values first, to show that UpdateCollision writes them itself.
  Cylinder.Collision->Active = true;
  Cylinder.Collision->TestChildren = false;
  Cylinder.UpdateCollision();
  EXPECT_FALSE(Cylinder.Collision->Active);
  EXPECT_TRUE(Cylinder.Collision->TestChildren);
  // The segment passes right through the wall, yet the cylinder reports no hit of its own; the hit
  // is left to the children's tests.
  EXPECT_FALSE(Cylinder.VectorCollide({-5, 0, 0}, {5, 0, 0}));
  EXPECT_TRUE(Cylinder.IsInFrustum(nullptr));
}

TEST_F(CylinderTest, PoolsReachElementsAndCaps) {
  TLevel_Cylinder Cylinder;
  TLevel_TexturePoolEntry Texture1, Lightmap;
  Cylinder.Texture1Pool = &Texture1;
  Cylinder.LightmapPool = &Lightmap;
  Cylinder.UpdateTextures(-1);
  EXPECT_EQ(ElementOf(Cylinder, 16).Texture1Pool, &Texture1);
  EXPECT_EQ(ElementOf(Cylinder, 16).LightmapPool, &Lightmap);
  EXPECT_EQ(CapOf(Cylinder, 0).Texture1Pool, &Texture1);
  EXPECT_EQ(CapPolygon(Cylinder, 1).LightmapPool, &Lightmap);
  // Elements added later get the pools at once.
  Cylinder.Segments = 20;
  Cylinder.ApplyPosition();
  EXPECT_EQ(ElementOf(Cylinder, 20).Texture1Pool, &Texture1);
  // The pools are declared after the cylinder and so are destroyed before it. Clearing the fields
  // and passing the nulls down keeps the caps and elements from holding dead pointers during their
  // destruction.
  Cylinder.Texture1Pool = Cylinder.LightmapPool = nullptr;
  Cylinder.UpdateTextures(-1);
}

TEST_F(CylinderTest, TurningRefreshesNormalsAndOpenings) {
  TLevel_Cylinder Cylinder;
  Cylinder.SetPosition({1, 0, 2});
  TLevel_SplitPlane& Door = ElementOf(Cylinder, 3);
  // AddOpening returns a reference to the new opening, which is filled in place; the pieces around
  // it are checked after the next placing.
  Door.AddOpening() = {0.1, 0.5, 0.15, 0.6};
  Cylinder.ApplyPosition();
  ASSERT_FALSE(Door.Pieces.empty());
  Cylinder.SetCylinderYRot(40);
  for (int E = 1; E <= 16; ++E) {
    const TLevel_SplitPlane& Element = ElementOf(Cylinder, E);
    TVec3d Centre{};
    for (size_t Corner = 0; Corner < 4; ++Corner) Centre = Vec3dAdd(Centre, Vec3dScale(Element.Vertices[Corner], 0.25));
    const TVec3d Radial{Centre.x - 1, 0, Centre.z - 2};
    // The element's centre, seen from the axis at x = 1, z = 2, gives the expected direction. A
    // factor of 0.9 allows about 26 degrees, so a normal left over from before the 40 degree turn
    // fails, since cos 40 is about 0.77.
    EXPECT_GT(Vec3dDot(Element.Normal, Radial), 0.9 * Vec3dLength(Radial)) << E;
    EXPECT_NEAR(Element.DistanceFromPlane(Element.GetCorner4()), 0, 1e-9) << E;
  }
  ASSERT_FALSE(Door.Pieces.empty());
  // The pieces have vertices of their own, so each must lie on the turned plane; pieces cut before
  // the turn would stand off it.
  for (const auto& Piece : Door.Pieces) {
    for (const TVec3d& V : Piece->Vertices) EXPECT_NEAR(Door.DistanceFromPlane(V), 0, 1e-9);
  }
}

TEST_F(CylinderTest, AssignCopiesEveryFieldButTheBuiltCount) {
  TLevel_Cylinder Source;
  Source.SetPosition({1, 2, 3});
  Source.BottomCap = false;
  Source.TopCap = false;
  Source.ZRot = 7;
  Source.Radius = 2;
  Source.YRot = 5;
  Source.XRot = 6;
  Source.SpareValue = 9;
  Source.Angle = 180;
  Source.Segments = 6;
  Source.Texture2Scale = {2, 2, 2};
  Source.LightmapScale = {3, 3, 3};
  Source.Texture1Scale = {4, 4, 4};
  Source.FacesOutward = false;
  Source.HalfHeight = 3;
  // This count matches no child list. The copy must end with 6, the count that its own rebuild
  // made, or later placings would start from a false number.
  Source.BuiltSegmentCount = 99;
  TLevel_Cylinder Copy;
  Copy.Assign(&Source, false);
  EXPECT_FALSE(Copy.BottomCap);
  EXPECT_FALSE(Copy.TopCap);
  EXPECT_EQ(Copy.ZRot, 7);
  EXPECT_EQ(Copy.Radius, 2);
  EXPECT_EQ(Copy.YRot, 5);
  EXPECT_EQ(Copy.XRot, 6);
  EXPECT_EQ(Copy.SpareValue, 9);
  EXPECT_EQ(Copy.Angle, 180);
  EXPECT_EQ(Copy.Segments, 6);
  EXPECT_EQ(Copy.Texture2Scale.z, 2);
  EXPECT_EQ(Copy.LightmapScale.x, 3);
  EXPECT_EQ(Copy.Texture1Scale.y, 4);
  EXPECT_FALSE(Copy.FacesOutward);
  EXPECT_EQ(Copy.HalfHeight, 3);
  EXPECT_EQ(Copy.BuiltSegmentCount, 6);
  ASSERT_EQ(Copy.Children.Count(), 8);
  EXPECT_EQ(CapOf(Copy, 0).Radius, 2);
  EXPECT_FALSE(CapPolygon(Copy, 0).IsVisible);
  // The y of 5 is the position's 2 plus the half height of 3. Assign has placed the parts as well,
  // as no ApplyPosition call follows it.
  ExpectNear(CapOf(Copy, 0).Position, RotateXYZ({1, 5, 3}, {1, 2, 3}, 6, 5, 7), "top centre");
}

TEST_F(CylinderTest, FactoryMakesCylinders) { test::ExpectFactoryMakes<TLevel_Cylinder>(1005); }

TEST_F(CylinderTest, RecordRoundTripKeepsFieldsAndStoredChildren) {
  TLevel_Cylinder Cylinder;
  Cylinder.SetPosition({1, 2, 3});
  Cylinder.TopCap = false;
  Cylinder.Radius = 2;
  Cylinder.SpareValue = 4;
  Cylinder.Angle = 270;
  Cylinder.Segments = 5;
  Cylinder.FacesOutward = false;
  Cylinder.HalfHeight = 0.5;
  Cylinder.ZRot = 30;
  Cylinder.YRot = 20;
  Cylinder.XRot = 10;
  Cylinder.Texture2Scale = {1, 2, 3};
  Cylinder.LightmapScale = {4, 5, 6};
  Cylinder.Texture1Scale = {7, 8, 9};
  Cylinder.ApplyPosition();
  ElementOf(Cylinder, 2).SetCorner1({7, 7, 7});  // reading must not rebuild
  const std::string Bytes = SaveNode(Cylinder);
  TLevel_Cylinder Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  EXPECT_FALSE(Read.TopCap);
  EXPECT_TRUE(Read.BottomCap);
  EXPECT_EQ(Read.Segments, 5);
  EXPECT_EQ(Read.BuiltSegmentCount, 5);
  EXPECT_EQ(Read.SpareValue, 4);
  EXPECT_FALSE(Read.FacesOutward);
  EXPECT_EQ(Read.Texture1Scale.z, 9);
  ASSERT_EQ(Read.Children.Count(), 7);
  ExpectNear(ElementOf(Read, 2).GetCorner1(), {7, 7, 7}, "stored corner");
  EXPECT_EQ(SaveNode(Read), Bytes);
}

TEST_F(CylinderTest, RecordHasTheFieldsInStoredOrder) {
  RecordBytes B = test::PlacedObjectRecordStart("column", 1005);
  // The leading 1 is the version. The two cap flags differ and the numbers rise one by one, so any
  // two swapped fields show up; note that the rotations are stored as Z, Y, X and the texture 2
  // scale comes before the texture 1 scale.
  B.Int32(1).Int8(0).Int8(1).Double(2).Double(3).Double(90).Int32(4).Int8(0);
  B.Double(5).Double(6).Double(7).Double(8);
  for (int Value = 9; Value < 18; ++Value) B.Double(Value);
  B.Int32(2).Int32(0);
  TLevel_Cylinder Cylinder;
  ASSERT_TRUE(LoadNode(Cylinder, B.Bytes()));
  EXPECT_FALSE(Cylinder.TopCap);
  EXPECT_TRUE(Cylinder.BottomCap);
  EXPECT_EQ(Cylinder.Radius, 2);
  EXPECT_EQ(Cylinder.SpareValue, 3);
  EXPECT_EQ(Cylinder.Angle, 90);
  EXPECT_EQ(Cylinder.Segments, 4);
  EXPECT_FALSE(Cylinder.FacesOutward);
  EXPECT_EQ(Cylinder.HalfHeight, 5);
  EXPECT_EQ(Cylinder.ZRot, 6);
  EXPECT_EQ(Cylinder.YRot, 7);
  EXPECT_EQ(Cylinder.XRot, 8);
  ExpectNear(Cylinder.Texture2Scale, {9, 10, 11}, "texture 2 scale");
  ExpectNear(Cylinder.LightmapScale, {12, 13, 14}, "lightmap scale");
  ExpectNear(Cylinder.Texture1Scale, {15, 16, 17}, "texture 1 scale");
  // Equal bytes also show that reading built no caps or elements, as those would lengthen the
  // saved record.
  EXPECT_EQ(SaveNode(Cylinder), B.Bytes());
}

TEST_F(CylinderTest, OtherVersionReadsNothingMoreAndFails) {
  RecordBytes B = test::PlacedObjectRecordStart("column", 1005);
  // The stored flag and radius differ from the constructor's values, so the checks below would
  // notice if either had been read despite the version.
  B.Int32(2).Int8(0).Int8(0).Double(2);
  B.Int32(2).Int32(0);
  TLevel_Cylinder Cylinder;
  EXPECT_FALSE(LoadNode(Cylinder, B.Bytes()));
  EXPECT_TRUE(Cylinder.TopCap);
  EXPECT_EQ(Cylinder.Radius, 1);
}

// Counts are kept from 2 to kMaxSegmentCount. The lower limit matters because texture coordinates
// divide by Segments - 1, which would be zero for a single segment.
TEST_F(CylinderTest, CountsFromRecordsAndAssignAreKeptInRange) {
  for (const auto& [Stored, Kept] :
       {std::pair<int32_t, int32_t>{0, 2}, {1, 2}, {-3, 2}, {kLargestCount, kMaxSegmentCount}, {7, 7}}) {
    SCOPED_TRACE(Stored);
    TLevel_Cylinder Source;
    Source.Segments = Stored;  // as a record holds it
    TLevel_Cylinder Read;
    ASSERT_TRUE(LoadNode(Read, SaveNode(Source)));
    EXPECT_EQ(Read.Segments, Kept);
    EXPECT_EQ(Read.BuiltSegmentCount, Kept);
    Read.ApplyPosition();
    EXPECT_EQ(Read.Children.Count(), Kept + 2);
    TLevel_Cylinder Copy;
    Copy.Assign(&Source, false);
    EXPECT_EQ(Copy.Segments, Kept);
    EXPECT_EQ(Copy.Children.Count(), Kept + 2);
    // Releases the nodes dropped by loading and rebuilding in this round, so they do not pile up
    // over the rows, one of which builds kMaxSegmentCount elements twice.
    FlushFreedNodes();
  }
}

TEST_F(CylinderTest, CapsWithoutElementsGetThemAtTheNextPlacing) {
  TLevel_Cylinder Written;
  while (Written.Children.Count() > 2) Written.Children.DeleteI(2, true);
  TLevel_Cylinder Cylinder;
  ASSERT_TRUE(LoadNode(Cylinder, SaveNode(Written)));
  ASSERT_EQ(Cylinder.Children.Count(), 2);
  // The built count follows the record's segment count, not the children that were read. Both
  // counts are 16 here while no element exists, so placing has to look at the child list itself to
  // see what is missing.
  EXPECT_EQ(Cylinder.BuiltSegmentCount, 16);
  Cylinder.ApplyPosition();
  ASSERT_EQ(Cylinder.Children.Count(), 18);
  EXPECT_EQ(ElementOf(Cylinder, 1).Name, "Cylinder_Element_1");
  EXPECT_EQ(ElementOf(Cylinder, 16).Name, "Cylinder_Element_16");
  ExpectNear(ElementOf(Cylinder, 1).GetCorner1(), {-1, 1, 0}, "corner 1");
  RunEveryOperation(Cylinder);
}

TEST_F(CylinderTest, SurplusElementsAreTrimmedAndTheCapsKept) {
  TLevel_Cylinder Written;
  // Created nodes go to the end of the list, giving 18 + 14 = 32 children. Trimming must therefore
  // work from the end to keep the caps.
  for (int Extra = 0; Extra < 14; ++Extra) TLevel_RootObject::Create<TLevel_SplitPlane>(Written);
  TLevel_Cylinder Cylinder;
  ASSERT_TRUE(LoadNode(Cylinder, SaveNode(Written)));
  ASSERT_EQ(Cylinder.Children.Count(), 32);
  const TNodeRef<TLevel_RootObject> Top = Cylinder.Children.ItemI(0);
  const TNodeRef<TLevel_RootObject> Bottom = Cylinder.Children.ItemI(1);
  Cylinder.ApplyPosition();
  ASSERT_EQ(Cylinder.Children.Count(), 18);
  EXPECT_EQ(Cylinder.Children.ItemI(0), Top.Get());
  EXPECT_EQ(Cylinder.Children.ItemI(1), Bottom.Get());
  RunEveryOperation(Cylinder);
  EXPECT_EQ(Cylinder.Children.Count(), 18);
}

TEST_F(CylinderTest, ForeignCapsAndElementsSurviveEveryOperation) {
  TLevel_Cylinder Written;
  Written.Children.Clear(true);
  // A cube stands in the top cap's place, a circle in the bottom's and a plain node in element
  // 1's; with 15 more elements that makes 18. The number is right, so nothing is added or trimmed
  // and every operation meets the wrong types.
  TLevel_RootObject::Create<TLevel_Cube>(Written);
  TLevel_RootObject::Create<TLevel_Circle>(Written);
  TLevel_RootObject::Create(Written);
  for (int E = 2; E <= 16; ++E) TLevel_RootObject::Create<TLevel_SplitPlane>(Written);
  TLevel_Cylinder Cylinder;
  ASSERT_TRUE(LoadNode(Cylinder, SaveNode(Written)));
  ASSERT_EQ(Cylinder.Children.Count(), 18);
  RunEveryOperation(Cylinder);
  EXPECT_EQ(Cylinder.Children.Count(), 18);
  // Without a top circle the elements get no corners.
  ExpectNear(ElementOf(Cylinder, 2).GetCorner1(), {0, 0, 0}, "element without corners");

  // A circle cap whose polygon was replaced by a plain node.
  TLevel_Cylinder Broken;
  Broken.Children.ItemI(0)->Children.Clear(true);
  TLevel_RootObject::Create(*Broken.Children.ItemI(0));
  // There is nothing to compare here; the test passes if each operation copes with a cap that has
  // no polygon.
  RunEveryOperation(Broken);
}

// Subtree moves leave a flight's steps and a cylinder's caps where the objects' own placing puts
// them: moved once, angles added once.
TEST_F(CylinderTest, SubtreeMovesPlaceStepsAndCapsOnce) {
  TLevel_RootObject Group;
  auto* Flight = TLevel_RootObject::Create<TLevel_Stairs>(Group);
  auto* Column = TLevel_RootObject::Create<TLevel_Cylinder>(Group);
  Flight->SetPosition({2, 0, 0});
  Column->SetPosition({0, 1, 3});
  // The column goes from {0, 1, 3} to {1, 1, 3} and the flight from x = 2 to x = 3, before both
  // are turned 90 degrees about the origin.
  Group.TranslateChildren(1, 0, 0);
  Group.RotateChildren({0, 0, 0}, 0, 90, 0);

  // A separate flight placed directly at the final position and angle serves as the reference. If
  // the group's move reached the steps in addition to the flight's own placing, they would be
  // shifted twice and their YRot would be 180 instead of 90.
  TLevel_Stairs Flight2;
  Flight2.SetPosition(RotateXYZ({3, 0, 0}, {0, 0, 0}, 0, 90, 0));
  Flight2.SetYRot(90);
  ExpectNear(Flight->Position, Flight2.Position, "flight");
  for (int Index = 0; Index < 8; ++Index) {
    const auto* Step = dynamic_cast<const TLevel_Cube*>(Flight->Children.ItemI(Index));
    const auto* Expected = dynamic_cast<const TLevel_Cube*>(Flight2.Children.ItemI(Index));
    ASSERT_NE(Step, nullptr);
    ExpectNear(Step->Position, Expected->Position, "step " + std::to_string(Index));
    EXPECT_EQ(Step->YRot, 90);
  }

  TLevel_Cylinder Column2;
  Column2.SetPosition(RotateXYZ({1, 1, 3}, {0, 0, 0}, 0, 90, 0));
  Column2.SetCylinderYRot(90);
  for (int Index = 0; Index < 2; ++Index) {
    ExpectNear(CapOf(*Column, Index).Position, CapOf(Column2, Index).Position, "cap");
    EXPECT_EQ(CapOf(*Column, Index).YRot, CapOf(Column2, Index).YRot);
    EXPECT_EQ(CapOf(*Column, Index).XRot, CapOf(Column2, Index).XRot);
  }
  // A bottom corner away from the first element depends on the position, the turn and the rims
  // together, so one comparison covers all three.
  ExpectNear(ElementOf(*Column, 5).GetCorner3(), ElementOf(Column2, 5).GetCorner3(), "element corner");
}

}  // namespace
}  // namespace qorvex
