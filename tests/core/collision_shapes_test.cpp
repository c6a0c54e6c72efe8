#include "core/collision_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qorvex {
namespace {

std::unique_ptr<TQorvex_Collision_OOB> Box(const TVec3d& position, double size,
                                           const TVec3d& angles = {}) {
  auto box = std::make_unique<TQorvex_Collision_OOB>();
  box->SetPoseVec({size, size, size}, angles, position);
  box->UpdateCorners();
  return box;
}

// A disc in the plane y = height, facing up.
std::unique_ptr<TQorvex_Collision_Circle> HorizontalDisc(const TVec3d& centre, double radius) {
  auto disc = std::make_unique<TQorvex_Collision_Circle>();
  disc->SetPose(centre, radius, 0, 0, 0, 0, 0);
  disc->DiscNormal = {0, 1, 0};
  disc->DiscOffset = -centre.y;
  return disc;
}

void ExpectNear(const TVec3d& actual, const TVec3d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(CollisionShapesTest, CreateSetsOnlyActive) {
  const TQorvex_Collision_OOB box;
  EXPECT_TRUE(box.Active);
  EXPECT_FALSE(box.TestSurface);
  EXPECT_FALSE(box.TestChildren);
  EXPECT_EQ(box.SizeX, 0);
  EXPECT_EQ(box.AngleZ, 0);
  EXPECT_EQ(box.Position, TVec3d{});
}

TEST(CollisionShapesTest, SetPoseTurnsAxesXThenYThenZ) {
  TQorvex_Collision_OOB box;
  box.SetPose({1, 2, 3}, 4, 5, 6, 90, 90, 0);
  EXPECT_EQ(box.Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(box.HalfSizes, (TVec3d{4, 5, 6}));
  EXPECT_EQ(box.Centre, (TVec3d{1, 2, 3}));
  // x: unchanged by X, then to -z by Y. y: to z by X, then to x by Y. z: to -y by X.
  ExpectNear(box.Axes[0], {0, 0, -1});
  ExpectNear(box.Axes[1], {1, 0, 0});
  ExpectNear(box.Axes[2], {0, -1, 0});
  // SetPose leaves the corners alone.
  for (const TVec3d& c : box.Corners) EXPECT_EQ(c, TVec3d{});
}

TEST(CollisionShapesTest, UpdateCornersTurnsAboutPosition) {
  TQorvex_Collision_OOB box;
  box.SetPose({10, 0, 0}, 1, 2, 3, 0, 0, 0);
  box.UpdateCorners();
  ExpectNear(box.Corners[0], {9, -2, 3});
  ExpectNear(box.Corners[6], {11, 2, -3});
  box.SetPose({10, 0, 0}, 1, 2, 3, 0, 90, 0);
  box.UpdateCorners();
  // Offset (+1, +2, -3) turned 90 degrees about Y: x' = x c + z s = -3, z' = z c - x s = -1.
  ExpectNear(box.Corners[6], {7, 2, -1});
}

struct BoxPairCase {
  const char* name;
  TVec3d positionA, anglesA;
  TVec3d positionB, anglesB;
  bool overlap;
};

class BoxPairTest : public testing::TestWithParam<BoxPairCase> {};

TEST_P(BoxPairTest, SeparatingAxes) {
  const BoxPairCase& c = GetParam();
  const auto a = Box(c.positionA, 1, c.anglesA);
  const auto b = Box(c.positionB, 1, c.anglesB);
  EXPECT_EQ(a->Collide(*b), c.overlap);
  EXPECT_EQ(b->Collide(*a), c.overlap);
  EXPECT_EQ(a->CollideOOB(*b), c.overlap);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxPairTest,
    testing::Values(
        BoxPairCase{"EqualPose", {1, 2, 3}, {10, 20, 30}, {1, 2, 3}, {10, 20, 30}, true},
        BoxPairCase{"TouchingFaces", {0, 0, 0}, {}, {2, 0, 0}, {}, true},
        BoxPairCase{"ApartAlongX", {0, 0, 0}, {}, {2.001, 0, 0}, {}, false},
        BoxPairCase{"ApartAlongY", {0, 0, 0}, {}, {0, -2.001, 0}, {}, false},
        BoxPairCase{"ApartAlongZ", {0, 0, 0}, {}, {0, 0, 2.001}, {}, false},
        BoxPairCase{"TouchingEdges", {0, 0, 0}, {}, {2, 2, 0}, {}, true},
        // Turned 45 degrees about Y its corner reaches x = 2.3 - sqrt(2) = 0.886.
        BoxPairCase{"TurnedCornerReaches", {0, 0, 0}, {}, {2.3, 0, 0}, {0, 45, 0}, true},
        BoxPairCase{"TurnedCornerShort", {0, 0, 0}, {}, {2.5, 0, 0}, {0, 45, 0}, false},
        // A turned about Z has an edge along z at height sqrt(2); B above it turned about X has
        // an edge along x. Between heights 2*sqrt(2) and 3.83 only the edge-edge axis
        // z cross x = y separates them; the face axes do not.
        BoxPairCase{"EdgeEdgeSeparated", {0, 0, 0}, {0, 0, 45}, {0, 3.2, 0}, {45, 0, 0}, false},
        BoxPairCase{"EdgeEdgeCrossing", {0, 0, 0}, {0, 0, 45}, {0, 2.7, 0}, {45, 0, 0}, true}),
    [](const testing::TestParamInfo<BoxPairCase>& caseInfo) { return caseInfo.param.name; });

TEST(CollisionShapesTest, SizesAreHalfExtentsPerAxis) {
  TQorvex_Collision_OOB wide, unit;
  wide.SetPose({0, 0, 0}, 3, 0.5, 0.5, 0, 0, 0);
  unit.SetPose({3.9, 0, 0}, 1, 1, 1, 0, 0, 0);
  EXPECT_TRUE(wide.Collide(unit));
  unit.SetPose({0, 1.6, 0}, 1, 1, 1, 0, 0, 0);
  EXPECT_FALSE(wide.Collide(unit));
}

TEST(CollisionShapesTest, DiscsAndBaseShapesNeverPairUp) {
  const auto discA = HorizontalDisc({0, 0, 0}, 2);
  const auto discB = HorizontalDisc({0, 0, 0}, 2);
  const auto box = Box({0, 0, 0}, 1);
  TQorvex_Collision_Base base;
  base.SetPose({0, 0, 0}, 5, 5, 5, 0, 0, 0);
  EXPECT_FALSE(discA->Collide(*discB));
  EXPECT_FALSE(box->Collide(base));
  EXPECT_FALSE(base.Collide(*box));
  EXPECT_FALSE(base.Collide(*discA));
  EXPECT_FALSE(discA->Collide(base));
  EXPECT_FALSE(base.Collide(base));
}

struct DiscCase {
  const char* name;
  TVec3d discCentre;
  double radius;
  TVec3d boxPosition;
  TVec3d boxAngles;
  bool touches;
};

class DiscBoxTest : public testing::TestWithParam<DiscCase> {};

TEST_P(DiscBoxTest, FaceDiagonals) {
  const DiscCase& c = GetParam();
  const auto disc = HorizontalDisc(c.discCentre, c.radius);
  const auto box = Box(c.boxPosition, 1, c.boxAngles);
  EXPECT_EQ(box->Collide(*disc), c.touches);
  EXPECT_EQ(disc->Collide(*box), c.touches);
  EXPECT_FALSE(disc->CollideCircle(*box));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscBoxTest,
    testing::Values(
        // The side faces' diagonals cross the plane 1 from the centre.
        DiscCase{"BoxAtCentre", {0, 0, 0}, 2, {0, 0, 0}, {}, true},
        DiscCase{"RadiusExactlyToTheCrossing", {0, 0, 0}, 1, {0, 0, 0}, {}, true},
        DiscCase{"RadiusSmallerThanTheCrossings", {0, 0, 0}, 0.5, {0, 0, 0}, {}, false},
        DiscCase{"BoxBesideDiscCrossesThePlane", {0, 0, 0}, 2, {3.5, 0, 0}, {}, false},
        DiscCase{"BoxAboveThePlane", {0, 0, 0}, 2, {0, 1.5, 0}, {}, false},
        // The bottom face lies in the plane: its corners end the side diagonals exactly on it.
        DiscCase{"BottomFaceOnThePlane", {0, 0, 0}, 2, {0, 1, 0}, {}, true},
        // Both ends of the top face's diagonals lie in the plane: touching, however far the disc.
        DiscCase{"DiagonalInThePlaneFarAway", {50, 1, 0}, 0.1, {0, 0, 0}, {}, true},
        DiscCase{"TurnedBoxCrossesWithin", {0, 0, 0}, 1.2, {0, 0, 0}, {0, 45, 0}, true}),
    [](const testing::TestParamInfo<DiscCase>& caseInfo) { return caseInfo.param.name; });

TEST(CollisionShapesTest, TiltedDiscPlane) {
  auto disc = std::make_unique<TQorvex_Collision_Circle>();
  disc->SetPose({5, 0, 0}, 1.5, 0, 0, 0, 0, 0);
  disc->DiscNormal = Vec3dNormalize({1, 1, 0});
  disc->DiscOffset = -Vec3dDot(disc->DiscNormal, {5, 0, 0});
  EXPECT_TRUE(Box({5, 0, 0}, 1)->Collide(*disc));
  EXPECT_FALSE(Box({-5, 0, 0}, 1)->Collide(*disc));  // crosses the plane far from the centre
}

TEST(CollisionShapesTest, SetCenterWithoutUpdateCornersMovesOnlyTheBoxTest) {
  auto mover = Box({0, 0, 0}, 1);
  const auto other = Box({10, 0, 0}, 1);
  const auto disc = HorizontalDisc({0, 0, 0}, 2);
  mover->Position = {10, 0, 0};
  mover->SetCenter({10, 0, 0});
  // Against boxes it is at the new place; against discs still at the old corners.
  EXPECT_TRUE(mover->Collide(*other));
  EXPECT_TRUE(mover->Collide(*disc));
  mover->UpdateCorners();
  EXPECT_FALSE(mover->Collide(*disc));
}

}  // namespace
}  // namespace qorvex
