// The actor's body: sizes and where its volumes sit, moving without the volumes, the box against
// other shapes, and the fine test of the bounds cube against level polygons.
#include "engine/engine_actor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/walk_level.h"
#include "level/bounds_cube.h"
#include "level/plane.h"

namespace qorvex {
namespace {

constexpr double kEps = 1e-9;

void ExpectNear(const TVec3d& Actual, const TVec3d& Expected) {
  EXPECT_NEAR(Actual.x, Expected.x, kEps);
  EXPECT_NEAR(Actual.y, Expected.y, kEps);
  EXPECT_NEAR(Actual.z, Expected.z, kEps);
}

std::array<TLevel_Plane*, 6> Faces(const TEngine_Actor& Actor) {
  const TLevel_BoundsCube& Cube = *Actor.BoundsCube;
  return {Cube.GetBack(), Cube.GetRight(), Cube.GetFront(),
          Cube.GetLeft(), Cube.GetTop(),   Cube.GetBottom()};
}

using test::MakePlayerBody;

TEST(EngineActorTest, NewActorHasZeroSizesAndSideFacesOnlyCollide) {
  TEngine_Actor Actor;
  EXPECT_EQ(Actor.Width, 0);
  EXPECT_EQ(Actor.Height, 0);
  EXPECT_EQ(Actor.Depth, 0);
  EXPECT_EQ(Actor.PlayerSpeed, 0);
  EXPECT_EQ(Actor.WalkSpeed, 0);
  EXPECT_EQ(Actor.JumpSpeed, 0);
  EXPECT_EQ(Actor.SpeedUp, 0);
  EXPECT_FALSE(Actor.MoveForward || Actor.Run || Actor.RunToggle || Actor.InAir ||
               Actor.PrevWeapon || Actor.ServerPriority);
  EXPECT_EQ(Actor.BoundsCube->Width, 0);
  EXPECT_EQ(Actor.BoundsCube->Height, 0);
  EXPECT_EQ(Actor.BoundsCube->Parent(), nullptr);
  ExpectNear(Actor.CollisionBox->HalfSizes, {0, 0, 0});
  EXPECT_TRUE(Actor.CollisionBox->Active);
  const std::array<TLevel_Plane*, 6> All = Faces(Actor);
  for (int Index = 0; Index < 6; ++Index) {
    ASSERT_NE(All[Index], nullptr);
    EXPECT_EQ(All[Index]->DoCollision, Index < 4) << All[Index]->Name;
  }
}

TEST(EngineActorTest, PlayerSizesGiveBoxBelowTheEye) {
  TEngine_Actor Actor;
  MakePlayerBody(Actor, {1, 2, 3});
  ExpectNear(Actor.CollisionBox->HalfSizes, {0.3, 0.75, 0.3});
  EXPECT_NEAR(Actor.BoundsCube->Width, 0.3, kEps);
  EXPECT_NEAR(Actor.BoundsCube->Height, 0.75, kEps);
  EXPECT_NEAR(Actor.BoundsCube->Depth, 0.3, kEps);

  const TVec3d Centre{1, 2 - 0.7, 3};
  ExpectNear(Actor.BoundsCube->Position, Centre);
  ExpectNear(Actor.CollisionBox->Centre, Centre);
  // The corners (read by the disc test) surround the same centre.
  TVec3d Sum;
  for (const TVec3d& Corner : Actor.CollisionBox->Corners) {
    Sum = Vec3dAdd(Sum, Corner);
    EXPECT_NEAR(std::fabs(Corner.x - Centre.x), 0.3, kEps);
    EXPECT_NEAR(std::fabs(Corner.y - Centre.y), 0.75, kEps);
  }
  ExpectNear(Vec3dScale(Sum, 1.0 / 8), Centre);
  // Every face plane is 0.3 or 0.75 from the centre, the centre inside.
  for (const TLevel_Plane* Face : Faces(Actor)) {
    const double Distance = Face->DistanceFromPlane(Centre);
    EXPECT_LT(Distance, 0) << Face->Name;
    EXPECT_TRUE(std::fabs(Distance + 0.3) < kEps || std::fabs(Distance + 0.75) < kEps)
        << Face->Name << " " << Distance;
  }
}

TEST(EngineActorTest, TranslateAndRotateLeaveTheVolumesUntilCalculated) {
  TEngine_Actor Actor;
  MakePlayerBody(Actor, {0, 1.95, 0});
  const TVec3d Cube = Actor.BoundsCube->Position;
  const TVec3d Box = Actor.CollisionBox->Centre;
  const std::array<TVec3d, 8> Corners = Actor.CollisionBox->Corners;
  const TVec3d BackCorner = Actor.BoundsCube->GetBack()->GetCorner1();

  Actor.Translate(2, 0.5, -1);
  Actor.Rotate(10, 20, 30);
  ExpectNear(Actor.Position, {2, 2.45, -1});
  ExpectNear(Actor.ViewDirection, {10, 20, 30});
  ExpectNear(Actor.BoundsCube->Position, Cube);
  ExpectNear(Actor.CollisionBox->Centre, Box);
  for (size_t Index = 0; Index < Corners.size(); ++Index)
    ExpectNear(Actor.CollisionBox->Corners[Index], Corners[Index]);
  ExpectNear(Actor.BoundsCube->GetBack()->GetCorner1(), BackCorner);

  Actor.CalculateBoundsCube();
  const TVec3d Moved{2, 0.5, -1};
  ExpectNear(Actor.BoundsCube->Position, Vec3dAdd(Cube, Moved));
  ExpectNear(Actor.CollisionBox->Centre, Vec3dAdd(Box, Moved));
  ExpectNear(Actor.CollisionBox->Corners[0], Vec3dAdd(Corners[0], Moved));
  ExpectNear(Actor.BoundsCube->GetBack()->GetCorner1(), Vec3dAdd(BackCorner, Moved));
}

TEST(EngineActorTest, SkinName) {
  TEngine_Actor Actor;
  Actor.SetSkinName("Monkey");
  EXPECT_EQ(Actor.SkinName, "Monkey");
}

TEST(EngineActorTest, CollideShapeWithBoxesAndDiscs) {
  TEngine_Actor Actor;
  MakePlayerBody(Actor, {5, 1.95, 5});  // box x 4.7..5.3, y 0.5..2.0
  TQorvex_Collision_OOB Overlapping;
  Overlapping.SetPose({5.5, 1.25, 5}, 0.3, 0.3, 0.3, 0, 45, 0);
  EXPECT_TRUE(Actor.CollideShape(Overlapping));
  TQorvex_Collision_OOB Beside;
  Beside.SetPose({5.8, 1.25, 5}, 0.3, 0.3, 0.3, 0, 0, 0);
  EXPECT_FALSE(Actor.CollideShape(Beside));

  // A floor disc at y = 1 under the actor, then one at the origin, where the box was posed
  // while the actor was sized: the disc test follows the placed box.
  TQorvex_Collision_Circle Disc;
  Disc.SetPose({5, 1, 5}, 0.5, 0, 0, 0, 0, 0);
  Disc.DiscNormal = {0, 1, 0};
  Disc.DiscOffset = -1;
  EXPECT_TRUE(Actor.CollideShape(Disc));
  Disc.Position = {0, 0, 0};
  Disc.DiscOffset = 0;
  EXPECT_FALSE(Actor.CollideShape(Disc));
}

// The fine test. The body: half extents 0.5, 1.05, 0.5 about the origin (eye at y = 1), so the
// Back face's first diagonal runs from (-0.5, -1.05, -0.5) to (0.5, 1.05, -0.5).
enum class Shape { Plane, Triangle, Disc, DiscThroughBackDiagonal };

struct PolygonCase {
  std::string Name;
  Shape Kind;
  std::vector<TVec3d> Corners;  // the plane's or the polygon's vertices
  TVec3d DiscCentre;
  double DiscRadius;
  bool Contact;
};

// Wall corners in the plane x = X over Y0..Y1 and Z0..Z1.
std::vector<TVec3d> Wall(double X, double Y0, double Y1, double Z0, double Z1) {
  return {{X, Y0, Z0}, {X, Y1, Z0}, {X, Y1, Z1}, {X, Y0, Z1}};
}

const std::vector<TVec3d> kTriangleAtX02{{0.2, -5, -5}, {0.2, 5, -5}, {0.2, 0, 5}};

class TallBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Actor.SetWidth(0.5);
    Actor.SetHeight(2.5);
    Actor.SetDepth(0.5);
    Actor.Position = {0, 1, 0};
    Actor.CalculateBoundsCube();
  }
  TEngine_Actor Actor;
};

class CollidePolygonTest : public TallBodyTest,
                           public ::testing::WithParamInterface<PolygonCase> {};

// A plane (four corners) or another polygon with its plane computed.
std::unique_ptr<TLevel_Polygon> MakePolygon(const std::vector<TVec3d>& Corners, bool AsPlane) {
  std::unique_ptr<TLevel_Polygon> Object;
  if (AsPlane)
    Object = std::make_unique<TLevel_Plane>();
  else
    Object = std::make_unique<TLevel_Polygon>();
  Object->Vertices = Corners;
  Object->UpdateBoundingBox();
  Object->CalcHesseNormal();
  return Object;
}

TEST_P(CollidePolygonTest, Contact) {
  const PolygonCase& Case = GetParam();
  const std::unique_ptr<TLevel_Polygon> Object =
      MakePolygon(Case.Corners, Case.Kind == Shape::Plane);
  if (Case.Kind == Shape::DiscThroughBackDiagonal) {
    // The plane through the Back face's first diagonal and the Z axis. The normal is left
    // unnormalized so that both ends of the diagonal lie exactly in the plane.
    const TVec3d C1 = Actor.BoundsCube->GetBack()->GetCorner1();
    const TVec3d C3 = Actor.BoundsCube->GetBack()->GetCorner3();
    Object->Normal = {C3.y - C1.y, C1.x - C3.x, 0};
    Object->HesseDeterminate = -Vec3dDot(Object->Normal, C1);
    ASSERT_EQ(Object->DistanceFromPlane(C1), 0);
    ASSERT_EQ(Object->DistanceFromPlane(C3), 0);
  }
  const bool IsDisc = Case.Kind == Shape::Disc || Case.Kind == Shape::DiscThroughBackDiagonal;
  EXPECT_EQ(Actor.CollidePolygon(*Object, IsDisc, Case.DiscCentre, Case.DiscRadius),
            Case.Contact);
}

// Crossings of the Back face's diagonals with x = 0.2: (0.2, 0.42, -0.5) and (0.2, -0.42, -0.5).
INSTANTIATE_TEST_SUITE_P(
    Cases, CollidePolygonTest,
    ::testing::Values(
        PolygonCase{"WallCrossedBySideDiagonals", Shape::Plane, Wall(0.2, -2, 2, -2, 2), {}, 0,
                    true},
        // Side diagonals cross x = 0 at y = 0, below the plane; only the Top face reaches it.
        PolygonCase{"StripAtTopFaceHeight", Shape::Plane, Wall(0, 1.0, 1.1, -1, 1), {}, 0, false},
        PolygonCase{"WallBesideTheDiagonals", Shape::Plane, Wall(0.2, -2, 2, 2, 3), {}, 0, false},
        PolygonCase{"TriangleIsNoPlane", Shape::Triangle, kTriangleAtX02, {}, 0, false},
        PolygonCase{"DiscCrossingInsideRadius", Shape::Disc, kTriangleAtX02, {0.2, 0.42, -0.7},
                    0.3, true},
        PolygonCase{"DiscCrossingOutsideRadius", Shape::Disc, kTriangleAtX02, {0.2, 0.42, -0.7},
                    0.1, false},
        // The first diagonal lies in the disc's plane: the second, crossing at (0, 0, -0.5),
        // decides.
        PolygonCase{"DiscInDiagonalPlaneHitByOtherDiagonal", Shape::DiscThroughBackDiagonal,
                    kTriangleAtX02, {0, 0, -0.5}, 0.2, true},
        PolygonCase{"DiscInDiagonalPlaneOnlyOnThatDiagonal", Shape::DiscThroughBackDiagonal,
                    kTriangleAtX02, {-0.25, -0.525, -0.5}, 0.2, false}),
    [](const ::testing::TestParamInfo<PolygonCase>& Info) { return Info.param.Name; });

TEST_F(TallBodyTest, TopFaceCollidesOnlyWhenFlagged) {
  const std::unique_ptr<TLevel_Polygon> Strip = MakePolygon(Wall(0, 1.0, 1.1, -1, 1), true);
  EXPECT_FALSE(Actor.CollidePolygon(*Strip, false, {}, 0));
  Actor.BoundsCube->GetTop()->DoCollision = true;
  EXPECT_TRUE(Actor.CollidePolygon(*Strip, false, {}, 0));
}

TEST(EngineActorTest, PlaneFartherThanLimitNeverCollides) {
  // A tall body (half height 1.8 about y = 0) whose side diagonals reach a floor 1.3 below.
  TEngine_Actor Actor;
  Actor.SetWidth(0.3);
  Actor.SetHeight(4);
  Actor.SetDepth(0.3);
  Actor.Position = {0, 1.75, 0};
  Actor.CalculateBoundsCube();
  for (const auto& [Depth, Contact] : {std::pair{1.1, true}, std::pair{1.3, false}}) {
    const std::unique_ptr<TLevel_Polygon> Floor = MakePolygon(  // 2000 x 2000
        {{-1000, -Depth, -1000}, {-1000, -Depth, 1000}, {1000, -Depth, 1000}, {1000, -Depth, -1000}},
        true);
    EXPECT_EQ(Actor.CollidePolygon(*Floor, false, {}, 0), Contact) << Depth;
  }
}

}  // namespace
}  // namespace qorvex
