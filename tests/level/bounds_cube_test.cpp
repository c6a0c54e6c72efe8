// Bounds cubes: faces from centre and half extents, outward normals without help from the
// caller, the turn about the centre, the segment test, and that the faces stay plain planes.
#include "level/bounds_cube.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

#include "level/plane.h"

namespace qorvex {
namespace {

// Checks a box made of six plane children, reached both by child index and by named getters. The
// cube's setters carry size, position and turn over to the faces, so the tests set the cube and
// then read vertices, normals and rotation fields from the faces. FaceAt also checks that a child
// really is a plane. The child order Back, Right, Front, Left, Top, Bottom is shared by the name,
// getter and normal tables, which must change together.
TLevel_Plane& FaceAt(const TLevel_BoundsCube& Cube, int Index) {
  auto* Face = dynamic_cast<TLevel_Plane*>(Cube.Children.ItemI(Index));
  EXPECT_NE(Face, nullptr);
  return *Face;
}

class BoundsCubeTest : public ::testing::Test {
 protected:
  // Half extents 0.5, 1, 0.5 about (1, 2, 3).
  void Place() {
    Cube.SetWidth(0.5);
    Cube.SetHeight(1);
    Cube.SetDepth(0.5);
    Cube.SetPosition({1, 2, 3});
  }
  TLevel_BoundsCube Cube;
};

TEST_F(BoundsCubeTest, SixPlainPlanesInOrder) {
  EXPECT_EQ(Cube.TypeID, 1000);
  ASSERT_EQ(Cube.Children.Count(), 6);
  const char* Names[] = {"Back", "Right", "Front", "Left", "Top", "Bottom"};
  TLevel_Plane* Getters[] = {Cube.GetBack(), Cube.GetRight(), Cube.GetFront(),
                             Cube.GetLeft(), Cube.GetTop(),   Cube.GetBottom()};
  for (int Index = 0; Index < 6; ++Index) {
    TLevel_Plane& Face = FaceAt(Cube, Index);
    // Compares the exact type, because the cast in FaceAt would also accept a class derived from
    // the plane.
    EXPECT_EQ(typeid(Face), typeid(TLevel_Plane));
    EXPECT_EQ(Face.Name, Names[Index]);
    EXPECT_EQ(Getters[Index], &Face);
  }
  const std::unique_ptr<TLevel_RootObject> Like = Cube.CreateLike();
  // Taken by reference so that typeid reports the dynamic type behind the base class.
  const TLevel_RootObject& LikeNode = *Like;
  EXPECT_EQ(typeid(LikeNode), typeid(TLevel_BoundsCube));
}

TEST_F(BoundsCubeTest, NegativeWidthIsStoredAbsolute) {
  Cube.SetWidth(-0.3);
  EXPECT_EQ(Cube.Width, 0.3);
  for (int Index = 0; Index < 6; ++Index) {
    // The cube still sits at the origin, so every corner's distance from zero in x is the half
    // width itself.
    for (const TVec3d& Corner : FaceAt(Cube, Index).Vertices) EXPECT_EQ(std::fabs(Corner.x), 0.3);
  }
  Cube.SetHeight(-2);
  Cube.SetDepth(-1);
  EXPECT_EQ(Cube.Height, 2);
  EXPECT_EQ(Cube.Depth, 1);
}

TEST_F(BoundsCubeTest, FacesLieAroundThePositionAndFaceOutward) {
  Place();
  // Centre height 2 plus and minus the half height 1 gives 3 and 1.
  for (const TVec3d& Corner : Cube.GetTop()->Vertices) EXPECT_EQ(Corner.y, 3);
  for (const TVec3d& Corner : Cube.GetBottom()->Vertices) EXPECT_EQ(Corner.y, 1);
  EXPECT_EQ(Cube.GetBack()->Normal, (TVec3d{0, 0, -1}));
  const TVec3d Outward[] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int Index = 0; Index < 6; ++Index) {
    TLevel_Plane& Face = FaceAt(Cube, Index);
    EXPECT_EQ(Face.Normal, Outward[Index]) << Face.Name;
    // The point lies two units out from the centre, beyond every half extent, so it must be on the
    // positive side; for Right it is x = 3 against a face at 1.5.
    EXPECT_GT(Face.DistanceFromPlane(Vec3dAdd(Cube.Position, Vec3dScale(Outward[Index], 2))), 0) << Face.Name;
    EXPECT_EQ(Face.BoundingCorners[0], Face.GetCorner1()) << Face.Name;
    // Computing the plane again, as the bodies do, changes nothing.
    const TVec3d Normal = Face.Normal;
    const double Determinate = Face.HesseDeterminate;
    Face.CalcHesseNormal();
    EXPECT_EQ(Face.Normal, Normal);
    EXPECT_EQ(Face.HesseDeterminate, Determinate);
  }
}

TEST_F(BoundsCubeTest, SegmentsThroughAndInside) {
  Place();
  EXPECT_TRUE(Cube.VectorCollide({-1, 2, 3}, {3, 2, 3}));    // Left and Right
  EXPECT_TRUE(Cube.VectorCollide({1, 5, 3}, {1, -1, 3}));    // Top and Bottom
  EXPECT_TRUE(Cube.VectorCollide({1, 2, 3}, {1, 2, 5}));     // from the centre out through Front
  // Both ends lie within 0.5..1.5, 1..3 and 2.5..3.5, so no face is crossed: the test reports hits
  // on the surface, not points in the volume.
  EXPECT_FALSE(Cube.VectorCollide({0.8, 1.5, 2.8}, {1.2, 2.5, 3.2}));  // inside
  EXPECT_FALSE(Cube.VectorCollide({3, 2, 3}, {5, 2, 3}));    // beside
}

TEST_F(BoundsCubeTest, TurnAboutTheCentreIsStoredOnEveryFace) {
  // Width and depth differ so that a quarter turn visibly swaps the extents along X and Z.
  Cube.SetWidth(1);
  Cube.SetHeight(1);
  Cube.SetDepth(0.5);
  Cube.SetPosition({1, 2, 3});
  Cube.SetYRot(90);
  EXPECT_EQ(Cube.YRot, 90);
  for (int Index = 0; Index < 6; ++Index) {
    const TLevel_Plane& Face = FaceAt(Cube, Index);
    EXPECT_EQ(Face.RotationX, 0);
    EXPECT_EQ(Face.RotationY, 90);
    EXPECT_EQ(Face.RotationZ, 0);
    EXPECT_EQ(Face.RotationCentre, (TVec3d{1, 2, 3}));
  }
  // The Right face (x = +Width) now lies across Z at distance Width, spanning X by Depth.
  const TLevel_Plane& Right = *Cube.GetRight();
  for (const TVec3d& Corner : Right.Vertices) {
    // Either side of the centre is accepted here; the next check then requires all corners to be
    // on the same side.
    EXPECT_NEAR(std::fabs(Corner.z - 3), 1, 1e-12);
    EXPECT_NEAR(Corner.z, Right.GetCorner1().z, 1e-12);
    EXPECT_NEAR(std::fabs(Corner.x - 1), 0.5, 1e-12);
  }
  EXPECT_NEAR(std::fabs(Right.Normal.z), 1, 1e-12);
  EXPECT_NEAR(Right.DistanceFromPlane(Cube.Position), -1, 1e-12);  // still facing away
}

TEST_F(BoundsCubeTest, PushesNoTextures) {
  Place();
  TLevel_TexturePoolEntry Pool;
  Cube.SetTexture1Pool(&Pool);
  Cube.SetLightmapPool(&Pool);
  EXPECT_EQ(Cube.Texture1Pool, &Pool);
  // The pool stays with the cube: its setters do not hand it down to the faces.
  for (int Index = 0; Index < 6; ++Index) {
    EXPECT_EQ(FaceAt(Cube, Index).Texture1Pool, nullptr);
    EXPECT_EQ(FaceAt(Cube, Index).LightmapPool, nullptr);
  }
}

}  // namespace
}  // namespace qorvex
