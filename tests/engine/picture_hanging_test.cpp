// The view straight at a picture place (ViewFacingPlace), for places standing upright in two
// directions and one tilted back: the place's centre in the middle of the view, at the distance
// where its height fills half the view's height, its first corner at the top left; and no view
// of a place without area.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "engine/picture_hanging.h"
#include "engine/walk_level.h"
#include "level/level.h"
#include "level/plane.h"

namespace qorvex {
namespace {

constexpr double kFieldOfView = 60;

// Where the camera matrix puts Point (the camera looks along -z, y up).
TVec3d InView(const TMatrix4f& M, const TVec3d& P) {
  return {M[0] * P.x + M[4] * P.y + M[8] * P.z + M[12], M[1] * P.x + M[5] * P.y + M[9] * P.z + M[13],
          M[2] * P.x + M[6] * P.y + M[10] * P.z + M[14]};
}

struct FacingCase {
  std::string Name;
  TVec3d Centre, Right, Up;  // the viewer's right and up along the place, seen from its front
  double Width, Height;
};

class ViewFacingPlaceTest : public testing::TestWithParam<FacingCase> {};

const double kTilt = 30 * std::numbers::pi / 180;

INSTANTIATE_TEST_SUITE_P(
    Places, ViewFacingPlaceTest,
    testing::Values(FacingCase{"FacingPlusZ", {1, 1.7, -3}, {1, 0, 0}, {0, 1, 0}, 1.6, 1.2},
                    FacingCase{"FacingMinusX", {10, 1.7, 3}, {0, 0, -1}, {0, 1, 0}, 1.2, 1.6},
                    FacingCase{"TiltedBack", {0, 1, 0}, {1, 0, 0}, {0, std::cos(kTilt), -std::sin(kTilt)}, 2, 1}),
    [](const testing::TestParamInfo<FacingCase>& Info) { return Info.param.Name; });

TEST_P(ViewFacingPlaceTest, TheCentreIsInTheMiddleAndTheHeightFillsHalfTheView) {
  const FacingCase& C = GetParam();
  TLevel Level;
  TLevelRoom& Room = *Level.AddRoom();
  const TVec3d HalfRight = Vec3dScale(C.Right, C.Width / 2), HalfUp = Vec3dScale(C.Up, C.Height / 2);
  const TVec3d Left = Vec3dSub(C.Centre, HalfRight), RightSide = Vec3dAdd(C.Centre, HalfRight);
  TLevel_Plane* Place = test::AddPlane(*Room.Geometry, "Place", Vec3dAdd(Left, HalfUp), Vec3dSub(Left, HalfUp),
                                       Vec3dSub(RightSide, HalfUp), Vec3dAdd(RightSide, HalfUp));
  TVec3d Eye, Angles;
  ASSERT_TRUE(ViewFacingPlace(*Place, kFieldOfView, Eye, Angles));
  const TMatrix4f View = CameraViewMatrix(Eye, Angles);

  const TVec3d Centre = InView(View, C.Centre);
  const double Distance = C.Height / std::tan(kFieldOfView / 2 * std::numbers::pi / 180);
  EXPECT_NEAR(Centre.x, 0, 1e-5);
  EXPECT_NEAR(Centre.y, 0, 1e-5);
  EXPECT_NEAR(Centre.z, -Distance, 1e-5);
  // Corner 1 at the top left, corner 3 at the bottom right, both in the place's plane.
  const TVec3d TopLeft = InView(View, Place->GetCorner1()), BottomRight = InView(View, Place->GetCorner3());
  EXPECT_NEAR(TopLeft.x, -C.Width / 2, 1e-5);
  EXPECT_NEAR(TopLeft.y, C.Height / 2, 1e-5);
  EXPECT_NEAR(BottomRight.x, C.Width / 2, 1e-5);
  EXPECT_NEAR(BottomRight.y, -C.Height / 2, 1e-5);
  EXPECT_NEAR(TopLeft.z, -Distance, 1e-5);
}

TEST(ViewFacingPlace, APlaceWithoutAreaHasNoView) {
  TLevel Level;
  TLevelRoom& Room = *Level.AddRoom();
  const TVec3d P{1, 2, 3};
  TLevel_Plane* Point = test::AddPlane(*Room.Geometry, "Point", P, P, P, P);
  TVec3d Eye{7, 7, 7}, Angles{7, 7, 7};
  EXPECT_FALSE(ViewFacingPlace(*Point, kFieldOfView, Eye, Angles));
}

}  // namespace
}  // namespace qorvex
