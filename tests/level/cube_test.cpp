// Cubes: faces from the corner table and the rotation order, the update bracket, collision
// modes and face boxes, textures, the record, and cubes with missing or foreign faces.
#include "level/cube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>

#include "composite_fixtures.h"
#include "core/memory_stream.h"
#include "core/stream.h"
#include "level/composite_object.h"
#include "level/node_factory.h"
#include "level/split_plane.h"
#include "polygon_records.h"
#include "support/allocation_tracker.h"
#include "support/record_bytes.h"
#include "support/vector_expect.h"

namespace qorvex {
namespace {

using test::ExpectNear;
using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

// Checks cubes through their six face children: setters change position, half extents, angles and
// facing, and the tests read the outcome from the faces, the collision shapes or the saved record.
// Shape and Place bring a cube into a known state inside one update bracket, and FaceOf fetches a
// face by its index. Expected corners come from a table kept here, so a mistake in the program's
// table cannot confirm itself. Record tests either build bytes by hand or save and reload a cube.
// The last group reloads cubes with too few or wrongly typed children and runs the operations on
// them.
constexpr double kTolerance = test::kVectorTolerance;

// The child at Index must be a split plane: the expectation only records a failure, and the return
// dereferences the pointer regardless.
TLevel_SplitPlane& FaceOf(const TLevel_Cube& Cube, int Index) {
  auto* Face = dynamic_cast<TLevel_SplitPlane*>(Cube.Children.ItemI(Index));
  EXPECT_NE(Face, nullptr);
  return *Face;
}

// The mean of the four corners, which is the middle of a rectangle however it is turned, so it
// serves for rotated faces too.
TVec3d FaceCentre(const TLevel_Plane& Face) {
  TVec3d Sum{};
  for (int Corner = 0; Corner < 4; ++Corner) Sum = Vec3dAdd(Sum, Face.Vertices[static_cast<size_t>(Corner)]);
  return {Sum.x / 4, Sum.y / 4, Sum.z / 4};
}

// Position, half extents, angles and facing, set inside one update bracket.
void Shape(TLevel_Cube& Cube, const TVec3d& Position, const TVec3d& Half, const TVec3d& Angles,
           bool Outward) {
  // Inside the bracket the setters leave the faces alone; the matching EndUpdate rebuilds them
  // from the complete set of values.
  Cube.BeginUpdate();
  Cube.SetPosition(Position);
  Cube.SetWidth(Half.x);
  Cube.SetHeight(Half.y);
  Cube.SetDepth(Half.z);
  Cube.SetXRot(Angles.x);
  Cube.SetYRot(Angles.y);
  Cube.SetZRot(Angles.z);
  Cube.SetFacesOutward(Outward);
  Cube.EndUpdate();
}

// A cube at (1, 2, 3) with half extents 2, 3, 4, unturned.
void Place(TLevel_Cube& Cube, bool Outward) { Shape(Cube, {1, 2, 3}, {2, 3, 4}, {0, 0, 0}, Outward); }

// Sizes, angles, wireframe and facing equal.
void ExpectSameShape(const TLevel_Cube& Actual, const TLevel_Cube& Expected) {
  ExpectNear({Actual.Width, Actual.Height, Actual.Depth}, {Expected.Width, Expected.Height, Expected.Depth}, "sizes");
  ExpectNear({Actual.XRot, Actual.YRot, Actual.ZRot}, {Expected.XRot, Expected.YRot, Expected.ZRot}, "angles");
  EXPECT_EQ(Actual.WireframeFaces, Expected.WireframeFaces);
  EXPECT_EQ(Actual.FacesOutward, Expected.FacesOutward);
}

// The corner signs along X, Y, Z of the face table, written out apart from the program's table.
struct TFaceRow {
  int Face;
  bool Outward;
  // One row per corner in corner order, with a sign for X, Y and Z: -1 takes the low side of the
  // cube and 1 the high side.
  int Signs[4][3];
};
// The outward row of a face names the same four corners as its inward row but runs round them the
// other way, which is what turns the normal over.
constexpr TFaceRow kFaceTable[] = {
    {0, false, {{-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}}},
    {1, false, {{1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {1, 1, 1}}},
    {2, false, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}}},
    {3, false, {{-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}}},
    {4, false, {{-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}}},
    {5, false, {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}}},
    {0, true, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
    {1, true, {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}},
    {2, true, {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}}},
    {3, true, {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}}},
    {4, true, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {5, true, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}},
};

class CubeFaceTable : public ::testing::TestWithParam<TFaceRow> {};

TEST_P(CubeFaceTable, CornersAndNormalsFollowTheFacing) {
  const TFaceRow& Row = GetParam();
  TLevel_Cube Cube;
  Place(Cube, Row.Outward);
  const TLevel_SplitPlane& Face = FaceOf(Cube, Row.Face);
  for (int Corner = 0; Corner < 4; ++Corner) {
    const int* S = Row.Signs[Corner];
    // A corner is the centre plus sign times half extent. Corner 1 of the inward face 0 has signs
    // (-1, 1, -1), giving (1 - 2, 2 + 3, 3 - 4) = (-1, 5, -1).
    ExpectNear(Face.Vertices[static_cast<size_t>(Corner)], {1 + S[0] * 2.0, 2 + S[1] * 3.0, 3 + S[2] * 4.0},
               Face.Name + " corner " + std::to_string(Corner + 1));
  }
  // The sign of the dot product tells the facing. For face 0 the vector to the centre is (1, 2, 3)
  // - (1, 2, -1) = (0, 0, 4), so an inward normal along +Z gives a positive value and an outward
  // one a negative value.
  const TVec3d ToCentre = Vec3dSub(TVec3d{1, 2, 3}, FaceCentre(Face));
  const double Facing = Vec3dDot(Face.Normal, ToCentre);
  if (Row.Outward) {
    EXPECT_LT(Facing, 0) << Face.Name;
  } else {
    EXPECT_GT(Facing, 0) << Face.Name;
  }
  EXPECT_NEAR(Vec3dLength(Face.Normal), 1.0, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(BothColumns, CubeFaceTable, ::testing::ValuesIn(kFaceTable));

TEST(Cube, PointInCubeNeedsInwardFacesAndRejectsNaN) {
  // The cube spans -1 to 3 in x, -1 to 5 in y and -1 to 7 in z. Points on the boundary count as
  // inside.
  TLevel_Cube Inward;
  Place(Inward, false);
  TLevel_Cube Outward;
  Place(Outward, true);
  EXPECT_TRUE(Inward.IsPointInCube({1, 2, 3}));
  EXPECT_FALSE(Outward.IsPointInCube({1, 2, 3}));
  EXPECT_TRUE(Inward.IsPointInCube({3, 2, 3}));          // on the right face
  EXPECT_TRUE(Inward.IsPointInCube({-1, -1, -1}));       // a corner
  EXPECT_FALSE(Inward.IsPointInCube({3.001, 2, 3}));     // just beyond it
  EXPECT_FALSE(Inward.IsPointInCube({1, 5.001, 3}));
  // Ordered comparisons with NaN are false, so a check that only looked for a coordinate being too
  // small or too large would let this point in.
  EXPECT_FALSE(Inward.IsPointInCube({1, std::numeric_limits<double>::quiet_NaN(), 3}));
}

TEST(Cube, NegativeSizeIsStoredAbsolute) {
  TLevel_Cube Cube;
  Cube.SetWidth(-2);
  EXPECT_EQ(Cube.Width, 2);
  // Faces 1 and 3 are left out because each lies at a single x; their corners are checked after
  // the loop.
  for (int Index : {0, 2, 4, 5}) {
    const TLevel_SplitPlane& Face = FaceOf(Cube, Index);
    double MinX = 1e9, MaxX = -1e9;
    for (const TVec3d& V : Face.Vertices) {
      MinX = std::min(MinX, V.x);
      MaxX = std::max(MaxX, V.x);
    }
    EXPECT_EQ(MinX, -2) << Face.Name;
    EXPECT_EQ(MaxX, 2) << Face.Name;
  }
  EXPECT_EQ(FaceOf(Cube, 1).GetCorner1().x, 2);
  EXPECT_EQ(FaceOf(Cube, 3).GetCorner1().x, -2);
}

TEST(Cube, RotatesAboutXThenYThenZ) {
  TLevel_Cube Cube;
  Shape(Cube, {1, 1, 1}, {1, 2, 3}, {90, 90, 0}, false);
  const TVec3d Centre{1, 1, 1};
  // Centre (1, 1, 1) with half extents (1, 2, 3) and signs (-1, 1, -1) gives (0, 3, -2).
  const TVec3d Unturned{0, 3, -2};  // Back, corner 1, inward
  const TVec3d XThenY = Vec3dRotateDeg(Vec3dRotateDeg(Unturned, Centre, 90, true, false, false),
                                       Centre, 90, false, true, false);
  const TVec3d YThenX = Vec3dRotateDeg(Vec3dRotateDeg(Unturned, Centre, 90, false, true, false),
                                       Centre, 90, true, false, false);
  const TLevel_SplitPlane& Back = FaceOf(Cube, 0);
  ExpectNear(Back.GetCorner1(), XThenY, "X then Y");
  // Makes sure the two orders lead to clearly different points; if they agreed, the check before
  // this one would say nothing about the order.
  EXPECT_GT(Vec3dLength(Vec3dSub(XThenY, YThenX)), 1.0);
  EXPECT_EQ(Back.RotationX, 90);
  EXPECT_EQ(Back.RotationY, 90);
  ExpectNear(Back.RotationCentre, Centre, "rotation centre");
}

TEST(Cube, AddRotationTurnsEachAxis) {
  TLevel_Cube Cube;
  Cube.SetXRot(10);
  // The angles are added to those already set, so X becomes 10 + 5 = 15, while Y and Z start from
  // 0.
  Cube.AddRotation(5, 20, 30);
  EXPECT_EQ(Cube.XRot, 15);
  EXPECT_EQ(Cube.YRot, 20);
  EXPECT_EQ(Cube.ZRot, 30);
  EXPECT_EQ(FaceOf(Cube, 4).RotationZ, 30);
}

TEST(Cube, RotateChildrenTurnsPositionAndFaces) {
  TLevel_RootObject Root;
  auto* Cube = TLevel_RootObject::Create<TLevel_Cube>(Root);
  Shape(*Cube, {2, 0, 0}, {1, 1, 1}, {0, 0, 0}, true);
  // Turning about a point outside the cube has two effects: the position swings round that point,
  // and the cube's own angle grows by the same 90 degrees.
  Root.RotateChildren({0, 0, 0}, 0, 90, 0);
  const TVec3d Expected = Vec3dRotateDeg({2, 0, 0}, {0, 0, 0}, 90, false, true, false);
  ExpectNear(Cube->Position, Expected, "position");
  EXPECT_EQ(Cube->YRot, 90);
  // The faces must have been rebuilt around the new position, not merely had their angle changed.
  ExpectNear(FaceOf(*Cube, 0).RotationCentre, Expected, "faces follow");
  EXPECT_EQ(FaceOf(*Cube, 0).RotationY, 90);
  FlushFreedNodes();
}

TEST(Cube, UpdateBracketsNestAndRebuildAtTheEnd) {
  TLevel_Cube Cube;
  Place(Cube, false);
  const TVec3d Before = FaceOf(Cube, 0).GetCorner1();
  TLevel_TexturePoolEntry Pool;
  for (int Depth = 0; Depth < 3; ++Depth) {
    Cube.BeginUpdate();
    // Sets widths 5, 6 and 7 in turn; only the last one is left when the outermost bracket closes.
    Cube.SetWidth(5 + Depth);
  }
  Cube.SetTexture1Pool(&Pool);
  // Two of the three brackets close here. One is still open, so both the corners and the texture
  // pool must remain as they were.
  for (int Depth = 0; Depth < 2; ++Depth) {
    Cube.EndUpdate();
    ExpectNear(FaceOf(Cube, 0).GetCorner1(), Before, "inside the bracket");
    EXPECT_EQ(FaceOf(Cube, 0).Texture1Pool, nullptr);
  }
  Cube.EndUpdate();
  EXPECT_EQ(Cube.UpdateCount, 0);
  // Corner 1 of face 0 is on the low x side: centre 1 minus the final half width 7 is -6.
  EXPECT_EQ(FaceOf(Cube, 0).GetCorner1().x, 1 - 7);
  for (int Index = 0; Index < 6; ++Index) EXPECT_EQ(FaceOf(Cube, Index).Texture1Pool, &Pool);

  // Displaces a corner by hand to make a rebuild visible. The EndUpdate that follows has no
  // matching BeginUpdate: the count must stay at 0 instead of going negative, and the faces are
  // still rebuilt.
  FaceOf(Cube, 0).SetCorner1({100, 100, 100});
  Cube.EndUpdate();
  EXPECT_EQ(Cube.UpdateCount, 0);
  ExpectNear(FaceOf(Cube, 0).GetCorner1(), {-6, 5, -1}, "restored");
}

// Collision classification.
enum class TChange { None, OneFaceOff, OneOpening, Inward, AllOff };
struct TCollisionCase {
  TChange Change;
  // In the cases below, 0 gives the cube one active box, 1 leaves the cube inactive and has its
  // children tested, and 2 turns off both.
  int Mode;
  bool Active;
  bool TestChildren;
};

class CubeCollision : public ::testing::TestWithParam<TCollisionCase> {};

TEST_P(CubeCollision, ModeFollowsFacesAndFacing) {
  const TCollisionCase& Case = GetParam();
  TLevel_Cube Cube;
  Shape(Cube, {1, 2, 3}, {2, 3, 4}, {10, 20, 30}, Case.Change != TChange::Inward);
  // One face that does not collide, or one opening, is enough to make the single box wrong for the
  // whole cube, so collision moves to the faces.
  if (Case.Change == TChange::OneFaceOff) FaceOf(Cube, 3).DoCollision = false;
  if (Case.Change == TChange::OneOpening) FaceOf(Cube, 4).AddOpening();
  if (Case.Change == TChange::AllOff) {
    for (int Index = 0; Index < 6; ++Index) FaceOf(Cube, Index).DoCollision = false;
  }
  EXPECT_EQ(Cube.GetCollisionMode(), Case.Mode);
  Cube.UpdateCollision();
  EXPECT_EQ(Cube.Collision->Active, Case.Active);
  EXPECT_EQ(Cube.Collision->TestChildren, Case.TestChildren);
  // Only mode 0 gives the cube a box of its own to examine.
  if (Case.Mode != 0) return;
  const auto* Box = Cube.Collision->AsBox();
  ASSERT_NE(Box, nullptr);
  ExpectNear(Box->Position, {1, 2, 3}, "box position");
  ExpectNear({Box->SizeX, Box->SizeY, Box->SizeZ}, {2, 3, 4}, "box sizes");
  ExpectNear({Box->AngleX, Box->AngleY, Box->AngleZ}, {10, 20, 30}, "box angles");
  // Corners are computed: one of them is the turned corner of the box.
  ExpectNear(Box->Corners[0], RotateXYZ(Vec3dAdd({1, 2, 3}, Vec3dSub(Box->Corners[0], {1, 2, 3})), {1, 2, 3}, 0, 0, 0),
             "corner");
  // Turning keeps a corner's distance from the centre, so this holds for any angles: the root of
  // 2² + 3² + 4² = 29, about 5.39.
  EXPECT_NEAR(Vec3dLength(Vec3dSub(Box->Corners[0], {1, 2, 3})), std::sqrt(4.0 + 9 + 16), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CubeCollision,
    ::testing::Values(TCollisionCase{TChange::None, 0, true, false},
                      TCollisionCase{TChange::OneFaceOff, 1, false, true},
                      TCollisionCase{TChange::OneOpening, 1, false, true},
                      TCollisionCase{TChange::Inward, 1, false, true},
                      TCollisionCase{TChange::AllOff, 2, false, false}));

TEST(Cube, FaceCollisionBoxesFollowTheRotatedFaces) {
  TLevel_Cube Cube;
  Shape(Cube, {1, 2, 3}, {2, 3, 4}, {30, 45, 60}, false);
  TLevel_SplitPlane& Left = FaceOf(Cube, 3);
  Left.DoCollision = false;
  // Remembers the shape object itself, to show later that building the face boxes does not replace
  // the shape of a face that does not collide.
  const TQorvex_Collision_Base* LeftShape = Left.Collision.get();
  Cube.BuildFaceCollision();

  struct TExpected {
    int Face;
    TVec3d Size;
    TVec3d Offset;
  };
  // Each box is flat, with size 0 along the axis its face looks along, and its offset is the half
  // extent on that axis. Face 0 thus has sizes (2, 3, 0) and sits at (0, 0, -4) from the centre.
  // Face 3 is absent because its collision is off.
  const TExpected Table[] = {{0, {2, 3, 0}, {0, 0, -4}}, {1, {0, 3, 4}, {2, 0, 0}},
                             {2, {2, 3, 0}, {0, 0, 4}},  {4, {2, 0, 4}, {0, 3, 0}},
                             {5, {2, 0, 4}, {0, -3, 0}}};
  for (const TExpected& Row : Table) {
    const TLevel_SplitPlane& Face = FaceOf(Cube, Row.Face);
    const auto* Box = Face.Collision->AsBox();
    ASSERT_NE(Box, nullptr) << Face.Name;
    EXPECT_TRUE(Box->Active);
    ExpectNear({Box->SizeX, Box->SizeY, Box->SizeZ}, Row.Size, Face.Name + " sizes");
    ExpectNear({Box->AngleX, Box->AngleY, Box->AngleZ}, {30, 45, 60}, Face.Name + " angles");
    // The box centre is the centre of the turned face.
    ExpectNear(Box->Position, FaceCentre(Face), Face.Name + " centre");
    // The offset is added while the cube is unturned and then swung about the cube's centre, so
    // the expected place does not depend on the face corners used in the check before.
    ExpectNear(Box->Position, RotateXYZ(Vec3dAdd({1, 2, 3}, Row.Offset), {1, 2, 3}, 30, 45, 60),
               Face.Name + " offset");
  }
  EXPECT_EQ(Left.Collision.get(), LeftShape);
  EXPECT_FALSE(Left.Collision->Active);
  EXPECT_FALSE(Left.Collision->TestChildren);
}

TEST(Cube, GridSizeAndColourReachEveryFace) {
  TLevel_Cube Cube;
  EXPECT_EQ(Cube.FaceGridSize, 32);
  // A corner moved by hand would be put back by a rebuild, so finding it unmoved later shows that
  // grid size and colour changes leave the geometry alone.
  FaceOf(Cube, 0).SetCorner1({9, 9, 9});
  Cube.SetFaceGridSize(3);
  // The requested 3 is raised to 5, while 40 further down is stored as given.
  EXPECT_EQ(Cube.FaceGridSize, 5);
  Cube.SetFacesColor({0.25, 0.5, 0.75, 1});
  for (int Index = 0; Index < 6; ++Index) {
    const TLevel_SplitPlane& Face = FaceOf(Cube, Index);
    EXPECT_EQ(Face.GridSizeU, 5);
    EXPECT_EQ(Face.GridSizeV, 5);
    EXPECT_EQ(Face.Color.y, 0.5);
    EXPECT_EQ(Face.Color.z, 0.75);
  }
  ExpectNear(FaceOf(Cube, 0).GetCorner1(), {9, 9, 9}, "no rebuild");
  Cube.SetFaceGridSize(40);
  EXPECT_EQ(FaceOf(Cube, 5).GridSizeV, 40);
}

TEST(Cube, WireframeClearsTexturedOnEveryFace) {
  TLevel_Cube Cube;
  Cube.SetWireframeFaces(true);
  for (int Index = 0; Index < 6; ++Index) EXPECT_FALSE(FaceOf(Cube, Index).Textured);
  Cube.SetWireframeFaces(false);
  for (int Index = 0; Index < 6; ++Index) EXPECT_TRUE(FaceOf(Cube, Index).Textured);
}

TEST(Cube, SegmentHitsThroughAFaceOnly) {
  TLevel_Cube Cube;
  Place(Cube, true);
  // Runs from z = -10 to the centre at z = 3 and so crosses face 0 at z = -1.
  EXPECT_TRUE(Cube.VectorCollide({1, 2, -10}, {1, 2, 3}));
  EXPECT_TRUE(Cube.VectorCollide({-10, 2, 3}, {10, 2, 3}));
  EXPECT_FALSE(Cube.VectorCollide({5, 2, -10}, {5, 2, 10}));   // beside the cube
  // The cube reaches from -1 to 7 in z, so this segment ends before either face. Lying inside the
  // volume is not a hit; crossing a face is.
  EXPECT_FALSE(Cube.VectorCollide({1, 2, 2}, {1, 2, 4}));      // inside, touching nothing
}

TEST(Cube, PoolsAreHandedDownByCode) {
  TLevel_Cube Cube;
  TLevel_TexturePoolEntry Texture3, Lightmap;
  Cube.SetTexture3Pool(&Texture3);
  Cube.SetLightmapPool(&Lightmap);
  for (int Index = 0; Index < 6; ++Index) {
    EXPECT_EQ(FaceOf(Cube, Index).LightmapPool, &Lightmap);
    EXPECT_EQ(FaceOf(Cube, Index).Texture3Pool, &Texture3);
    EXPECT_EQ(FaceOf(Cube, Index).Texture1Pool, nullptr);
  }
  // Writing the fields directly bypasses the setters, so nothing reaches the faces until
  // UpdateTextures is called.
  Cube.Texture1Pool = &Lightmap;
  Cube.LightmapPool = nullptr;
  // Code 7 passes on neither of the two changed pools; -1 below passes on both, including the null
  // one, which clears the faces' lightmap.
  Cube.UpdateTextures(7);
  EXPECT_EQ(FaceOf(Cube, 2).Texture1Pool, nullptr);
  EXPECT_EQ(FaceOf(Cube, 2).LightmapPool, &Lightmap);
  Cube.UpdateTextures(-1);
  EXPECT_EQ(FaceOf(Cube, 2).Texture1Pool, &Lightmap);
  EXPECT_EQ(FaceOf(Cube, 2).LightmapPool, nullptr);
}

TEST(Cube, AssignCopiesShapeButNotTexts) {
  TLevel_Cube Source;
  Shape(Source, {4, 5, 6}, {1, 2, 3}, {10, 20, 30}, true);
  Source.SetWireframeFaces(true);
  Source.SetFaceGridSize(9);
  Source.ReservedText1 = "r1";
  Source.ReservedText2 = "r2";
  Source.BeforeRenderScript = "Before";
  Source.AfterRenderScript = "After";

  TLevel_Cube Copy;
  Copy.Assign(&Source, false);
  ExpectSameShape(Copy, Source);
  EXPECT_EQ(Copy.FaceGridSize, 9);
  EXPECT_TRUE(Copy.ReservedText1.empty());
  EXPECT_TRUE(Copy.ReservedText2.empty());
  EXPECT_TRUE(Copy.BeforeRenderScript.empty());
  EXPECT_TRUE(Copy.AfterRenderScript.empty());
  // Equal sizes and angles would not show that the copy's faces match them, so the corners are
  // compared as well.
  for (int Index = 0; Index < 6; ++Index) {
    for (size_t Corner = 0; Corner < 4; ++Corner) {
      ExpectNear(FaceOf(Copy, Index).Vertices[Corner], FaceOf(Source, Index).Vertices[Corner], "corner");
    }
  }
}

TEST(Cube, FactoryMakesCubesWithSixNamedFaces) {
  TLevel_RootObject Root;
  TLevel_RootObject* Node = CreateNodeOfType(1001, Root);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(typeid(*Node), typeid(TLevel_Cube));
  EXPECT_EQ(Node->TypeID, 1001);
  auto* Cube = static_cast<TLevel_Cube*>(Node);
  // This order is the face index used throughout these tests, for example 3 for Left and 4 for
  // Top.
  const char* Names[] = {"Back", "Right", "Front", "Left", "Top", "Bottom"};
  TLevel_RootObject* Faces[] = {Cube->GetBack(), Cube->GetRight(), Cube->GetFront(),
                                Cube->GetLeft(),  Cube->GetTop(),   Cube->GetBottom()};
  for (int Index = 0; Index < 6; ++Index) {
    ASSERT_NE(Faces[Index], nullptr);
    EXPECT_EQ(Faces[Index]->Name, Names[Index]);
    EXPECT_EQ(typeid(*Faces[Index]), typeid(TLevel_SplitPlane));
  }
  const std::unique_ptr<TLevel_RootObject> Like = Cube->CreateLike();
  // Binding a reference first keeps the smart pointer's operator out of typeid, which still
  // reports the dynamic type of the node.
  const TLevel_RootObject& LikeNode = *Like;
  EXPECT_EQ(typeid(LikeNode), typeid(TLevel_Cube));
  EXPECT_STREQ(Cube->ScriptClass().Name, "TLevel_Cube");
  EXPECT_EQ(Cube->ScriptClass().Parent, &TLevel_Object::StaticScriptClass());
  FlushFreedNodes();
}

// Records. A cube record without children: header, object part, cube part, empty child list.
RecordBytes CubeRecordStart() {
  return test::PlacedObjectRecordStart("cube", 1001);
}

// Writes a 16-bit byte count and then the bytes. The count goes through an unsigned type, so 65535
// is stored as the bit pattern of -1; a longer text would lose the upper bits of its length.
RecordBytes& String16(RecordBytes& B, const std::string& Text) {
  return B.Int16(static_cast<int16_t>(static_cast<uint16_t>(Text.size()))).Raw(Text);
}

// Writes the version, the half extents, the angles and two flags. The width is negative on
// purpose, so that a reader has to take its absolute value. Version 1 records continue with the
// child list, while version 2 records need four texts first.
RecordBytes& CubeFields(RecordBytes& B, int32_t Version) {
  B.Int32(Version).Double(-2).Double(3).Double(4).Double(10).Double(20).Double(30).Int8(1).Int8(1);
  return B;
}

TEST(CubeRecord, Version2RoundTripKeepsEveryField) {
  TLevel_Cube Cube;
  Shape(Cube, {1, 2, 3}, {2, 3, 4}, {10, 20, 30}, true);
  Cube.SetWireframeFaces(true);
  Cube.ReservedText1 = "one";
  Cube.ReservedText2 = "";
  // 65535 bytes is the longest text a 16-bit count can describe.
  Cube.BeforeRenderScript = std::string(65535, 'b');
  Cube.AfterRenderScript = "Room.After";
  // Shows that data belonging to a face travels with the cube's record.
  FaceOf(Cube, 2).AddOpening();
  Cube.ApplyPosition();
  const std::string Bytes = SaveNode(Cube);

  TLevel_Cube Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  ExpectSameShape(Read, Cube);
  EXPECT_EQ(Read.ReservedText1, "one");
  EXPECT_EQ(Read.ReservedText2, "");
  EXPECT_EQ(Read.BeforeRenderScript, Cube.BeforeRenderScript);
  EXPECT_EQ(Read.AfterRenderScript, "Room.After");
  ASSERT_EQ(Read.Children.Count(), 6);
  EXPECT_EQ(FaceOf(Read, 2).Openings.size(), 1u);
  const std::string Rewritten = SaveNode(Read);
  // Compares the offset of the first difference with the saved length, so a failure reports a
  // position instead of printing two texts of more than 65000 bytes.
  EXPECT_EQ(std::mismatch(Rewritten.begin(), Rewritten.end(), Bytes.begin(), Bytes.end()).first - Rewritten.begin(),
            static_cast<std::ptrdiff_t>(Bytes.size()));
  FlushFreedNodes();
}

TEST(CubeRecord, ReadingKeepsStoredFaceCorners) {
  TLevel_Cube Cube;
  Place(Cube, false);
  // Puts the corner where the cube's shape would never place it. Finding it again after loading
  // shows that reading takes the corners from the record and does not rebuild the faces.
  FaceOf(Cube, 1).SetCorner2({7, 7, 7});
  TLevel_Cube Read;
  ASSERT_TRUE(LoadNode(Read, SaveNode(Cube)));
  ExpectNear(FaceOf(Read, 1).GetCorner2(), {7, 7, 7}, "stored corner");
  FlushFreedNodes();
}

TEST(CubeRecord, Version1HasNoTextsAndSizesReadAbsolute) {
  RecordBytes B = CubeRecordStart();
  // The child list follows the flags directly, with no texts between them.
  CubeFields(B, 1).Int32(2).Int32(0);
  TLevel_Cube Cube;
  ASSERT_TRUE(LoadNode(Cube, B.Bytes()));
  EXPECT_EQ(Cube.Width, 2);
  EXPECT_EQ(Cube.ZRot, 30);
  EXPECT_TRUE(Cube.FacesOutward);
  // A new cube starts with six faces; the record's empty child list replaces them.
  EXPECT_EQ(Cube.Children.Count(), 0);
  EXPECT_TRUE(Cube.ReservedText1.empty());
  EXPECT_TRUE(Cube.ReservedText2.empty());
  EXPECT_TRUE(Cube.BeforeRenderScript.empty());
  EXPECT_TRUE(Cube.AfterRenderScript.empty());
  FlushFreedNodes();
}

TEST(CubeRecord, UnknownVersionAndShortRecordsFail) {
  {
    // Apart from its version this record is laid out like version 2, so the number 3 alone must
    // make the load fail, and the cube's fields must keep their initial values.
    RecordBytes B = CubeRecordStart();
    CubeFields(B, 3);
    for (int Text = 0; Text < 4; ++Text) String16(B, "x");
    B.Int32(2).Int32(0);
    TLevel_Cube Cube;
    EXPECT_FALSE(LoadNode(Cube, B.Bytes()));
    EXPECT_EQ(Cube.Width, 0);
    EXPECT_EQ(Cube.XRot, 0);
    EXPECT_FALSE(Cube.FacesOutward);
    EXPECT_TRUE(Cube.ReservedText1.empty());
  }
  {
    RecordBytes B = CubeRecordStart();
    // Three bytes are too few even for the 32-bit version number.
    B.Raw(std::string(3, '\2'));
    TLevel_Cube Cube;
    EXPECT_FALSE(LoadNode(Cube, B.Bytes()));
    EXPECT_EQ(Cube.Width, 0);
  }
  FlushFreedNodes();
}

TEST(CubeRecord, TextCountPastTheEndReadsEmptyWithoutAllocating) {
  RecordBytes B = CubeRecordStart();
  CubeFields(B, 2);
  String16(B, "first");
  B.Int16(-1).Raw("short");  // 65535 claimed, 5 there
  TLevel_Cube Cube;
  size_t Largest = 0;
  {
    // Lives only around the load, so the largest allocation it reports belongs to reading and not
    // to building the record.
    test::AllocationTracker Tracker;
    EXPECT_FALSE(LoadNode(Cube, B.Bytes()));
    Largest = Tracker.largest();
  }
  // The claimed count must be checked against the bytes left before a buffer is sized from it. The
  // text read before the bad count is kept.
  EXPECT_LT(Largest, 65535u);
  EXPECT_EQ(Cube.ReservedText1, "first");
  EXPECT_TRUE(Cube.ReservedText2.empty());
  EXPECT_TRUE(Cube.BeforeRenderScript.empty());
  FlushFreedNodes();
}

TEST(CubeRecord, WritingTooLongATextRaises) {
  TLevel_Cube Cube;
  // One byte more than a 16-bit count can hold, so saving has to raise instead of writing a
  // shortened count.
  Cube.AfterRenderScript = std::string(65536, 'a');
  TMemoryStream Stream;
  EXPECT_THROW(Cube.SaveToStream(Stream), EStreamError);
}

// Cubes whose children are not the six split planes.
std::unique_ptr<TLevel_Cube> ThreeFaceCube() {
  TLevel_Cube Written;
  Written.SetFacesOutward(true);
  // Deletes from the highest index down, so that no removal shifts an index still to be deleted.
  // Faces 0, 1 and 2 remain.
  for (int Index = 5; Index >= 3; --Index) Written.Children.DeleteI(Index, true);
  auto Cube = std::make_unique<TLevel_Cube>();
  EXPECT_TRUE(LoadNode(*Cube, SaveNode(Written)));
  EXPECT_EQ(Cube->Children.Count(), 3);
  return Cube;
}

// Face 2 a plain node and face 4 another cube, as a record holds them.
std::unique_ptr<TLevel_Cube> ForeignFaceCube() {
  TLevel_Cube Written;
  Written.SetFacesOutward(true);
  TLevel_RootObject* Faces[6];
  // Keeps the pointers, because the list is emptied and refilled below to put the foreign nodes at
  // the right indices.
  for (int Index = 0; Index < 6; ++Index) Faces[Index] = Written.Children.ItemI(Index);
  Faces[2] = TLevel_RootObject::Create(Written);
  Faces[4] = TLevel_RootObject::Create<TLevel_Cube>(Written);
  // Passes false, unlike the Clear(true) used to discard children, because the collected nodes are
  // added again on the next line and must outlive the clearing.
  Written.Children.Clear(false);
  for (TLevel_RootObject* Face : Faces) Written.Children.Add(Face);
  auto Cube = std::make_unique<TLevel_Cube>();
  EXPECT_TRUE(LoadNode(*Cube, SaveNode(Written)));
  const TLevel_RootObject* Front = Cube->GetFront();
  const TLevel_RootObject* Top = Cube->GetTop();
  EXPECT_EQ(typeid(*Front), typeid(TLevel_RootObject));
  EXPECT_EQ(typeid(*Top), typeid(TLevel_Cube));
  return Cube;
}

// Every operation that needs no GL.
void RunEveryOperation(TLevel_Cube& Cube) {
  TLevel_TexturePoolEntry Pool;
  // Shape opens a bracket of its own, so this outer one also exercises nesting, and the rebuild
  // happens with the pool already set.
  Cube.BeginUpdate();
  Cube.SetTexture1Pool(&Pool);
  Shape(Cube, {1, 1, 1}, {1, 2, 3}, {10, 20, 30}, false);
  Cube.EndUpdate();
  Cube.SetWireframeFaces(true);
  Cube.SetFacesOutward(true);
  Cube.SetFaceGridSize(7);
  Cube.SetFacesColor({1, 0, 0, 1});
  Cube.SetLightmapPool(&Pool);
  Cube.UpdateTextures(-1);
  Cube.UpdateCollision();
  Cube.BuildFaceCollision();
  Cube.VectorCollide({1, 1, -10}, {1, 1, 10});
  Cube.AddRotation(5, 5, 5);
  TLevel_Cube Copy;
  // Assigns in both directions, so that the cube under test serves once as source and once as
  // target.
  Copy.Assign(&Cube, false);
  Cube.Assign(&Copy, false);
  TMemoryStream Stream;
  Cube.SaveToStream(Stream);
  // Pool is a local variable and the cube outlives this function, so its pointers have to be
  // cleared before returning.
  Cube.SetTexture1Pool(nullptr);
  Cube.SetLightmapPool(nullptr);
}

TEST(CubeBroken, ThreeFacesSurviveEveryOperation) {
  auto Cube = ThreeFaceCube();
  EXPECT_EQ(Cube->GetTop(), nullptr);
  EXPECT_EQ(Cube->GetBottom(), nullptr);
  EXPECT_NE(Cube->GetFront(), nullptr);
  RunEveryOperation(*Cube);
  Cube->SetFacesOutward(false);
  // RunEveryOperation left the cube centred on this point, which an intact inward cube would
  // contain; with faces missing, no point is reported as inside.
  EXPECT_FALSE(Cube->IsPointInCube({1, 1, 1}));
  Cube->SetFacesOutward(true);
  // The cube faces outward, so the missing faces are what rules out the single box.
  EXPECT_EQ(Cube->GetCollisionMode(), 1);
  Cube->UpdateCollision();
  EXPECT_FALSE(Cube->Collision->Active);
  EXPECT_TRUE(Cube->Collision->TestChildren);
  Cube.reset();
  FlushFreedNodes();
}

TEST(CubeBroken, ForeignChildrenSurviveEveryOperation) {
  auto Cube = ForeignFaceCube();
  RunEveryOperation(*Cube);
  Cube->SetFacesOutward(false);
  // A child of the wrong type counts like a missing face here, although all six places are filled.
  EXPECT_FALSE(Cube->IsPointInCube({1, 1, 1}));
  Cube->SetFacesOutward(true);
  EXPECT_EQ(Cube->GetCollisionMode(), 1);
  Cube.reset();
  FlushFreedNodes();
}

}  // namespace
}  // namespace qorvex
