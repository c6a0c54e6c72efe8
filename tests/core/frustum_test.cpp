#include "core/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qorvex {
namespace {

void ExpectPlane(const TVec4f& actual, const TVec4f& expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

TFrustum IdentityFrustum() {
  TFrustum frustum;
  frustum.CalculateFromMatrices(Matrix4fIdentity(), Matrix4fIdentity());
  return frustum;
}

// A perspective projection as glFrustum builds it, OpenGL order.
TMatrix4f Perspective(double fovYDegrees, double aspect, double zNear, double zFar) {
  const double f = 1 / std::tan(fovYDegrees * 3.141592653589793 / 360);
  TMatrix4f m = Matrix4fZero();
  m[0] = float(f / aspect);
  m[5] = float(f);
  m[10] = float((zFar + zNear) / (zNear - zFar));
  m[11] = -1;
  m[14] = float(2 * zFar * zNear / (zNear - zFar));
  return m;
}

TEST(FrustumTest, CreateLeavesBothPlaneSetsZero) {
  const TFrustum frustum;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(frustum.Planes[i], TVec4f{});
    EXPECT_EQ(frustum.SavedPlanes[i], TVec4f{});
  }
}

TEST(FrustumTest, IdentityMatricesGiveTheUnitCube) {
  const TFrustum frustum = IdentityFrustum();
  const TVec4f expected[6] = {{-1, 0, 0, 1}, {1, 0, 0, 1},  {0, 1, 0, 1},
                              {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(frustum.Planes[i], expected[i]) << "plane " << i;
}

struct BoxCase {
  const char* name;
  float x, y, z, half;
  bool visible;
};

TEST(FrustumTest, BoxesAgainstTheUnitCube) {
  const TFrustum frustum = IdentityFrustum();
  const BoxCase cases[] = {
      {"centre", 0, 0, 0, 0.5f, true},
      {"far outside", 3, 0, 0, 0.5f, false},
      // Its nearest corners lie exactly on the right plane, which counts as outside.
      {"touching right plane", 1.5f, 0, 0, 0.5f, false},
      {"overlapping right plane", 1.4f, 0, 0, 0.5f, true},
      // Clip space: the near plane is z = -1, the far plane z = +1.
      {"beyond near plane", 0, 0, -1.5f, 0.5f, false},
      {"beyond far plane", 0, 0, 3, 0.5f, false},
      {"touching far plane", 0, 0, 1.5f, 0.5f, false},
      {"crossing far plane", 0, 0, 1.25f, 0.5f, true},
      {"enclosing everything", 0, 0, 0, 100, true},
  };
  for (const BoxCase& c : cases) {
    EXPECT_EQ(frustum.IsBoxVisibleXYZ(c.x, c.y, c.z, c.half, c.half, c.half), c.visible) << c.name;
    EXPECT_EQ(frustum.IsBoxVisible({c.x, c.y, c.z}, c.half, c.half, c.half), c.visible) << c.name;
  }
}

TEST(FrustumTest, CornerRegionIsAcceptedConservatively) {
  // A diamond outside the cube's +x/+y edge: behind neither plane completely, so it stays.
  const TFrustum frustum = IdentityFrustum();
  std::array<TVec3d, 8> corners;
  const TVec3d ring[4] = {{0.8, 1.6, 0}, {2.4, 1.6, 0}, {1.6, 0.8, 0}, {1.6, 2.4, 0}};
  for (int i = 0; i < 4; ++i) {
    corners[i] = Vec3dAdd(ring[i], {0, 0, -0.5});
    corners[i + 4] = Vec3dAdd(ring[i], {0, 0, 0.5});
  }
  EXPECT_TRUE(frustum.AreCornersVisible(corners));
  // Moved further out, all corners are behind the right plane.
  for (TVec3d& c : corners) c.x += 0.3;
  EXPECT_FALSE(frustum.AreCornersVisible(corners));
}

TEST(FrustumTest, PerspectiveViewPlanesAreNormalisedAndCullByDistance) {
  TMatrix4f modelView = Matrix4fIdentity();
  modelView[12] = -10;  // the world moved 10 to the left: the camera stands at x = 10
  TFrustum frustum;
  frustum.CalculateFromMatrices(Perspective(90, 1, 0.1, 100), modelView);
  for (int i = 0; i < 6; ++i) {
    const TVec4f& p = frustum.Planes[i];
    EXPECT_NEAR(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z), 1, 1e-6);
  }
  // The far plane faces the camera, 100 away along -z.
  ExpectPlane(frustum.Planes[4], {0, 0, 1, 100}, 1e-3f);
  EXPECT_TRUE(frustum.IsBoxVisibleXYZ(10, 0, -50, 1, 1, 1));
  EXPECT_FALSE(frustum.IsBoxVisibleXYZ(10, 0, -102, 1, 1, 1));  // beyond the far plane
  EXPECT_FALSE(frustum.IsBoxVisibleXYZ(10, 0, 5, 1, 1, 1));     // behind the camera
  EXPECT_FALSE(frustum.IsBoxVisibleXYZ(0, 0, -5, 1, 1, 1));      // left of a 90 degree view
  EXPECT_TRUE(frustum.IsBoxVisibleXYZ(6, 0, -5, 1, 1, 1));
}

TEST(FrustumTest, NormalizePlaneLeavesZeroNormal) {
  TFrustum frustum;
  frustum.Planes[2] = {0, 3, 4, 10};
  frustum.NormalizePlane(2);
  ExpectPlane(frustum.Planes[2], {0, 0.6f, 0.8f, 2});
  frustum.Planes[3] = {0, 0, 0, 5};
  frustum.NormalizePlane(3);
  EXPECT_EQ(frustum.Planes[3], (TVec4f{0, 0, 0, 5}));
}

TEST(FrustumTest, NotANumberPlaneRejectsNothing) {
  TFrustum frustum = IdentityFrustum();
  frustum.Planes[0] = {std::nanf(""), 0, 0, 1};
  EXPECT_TRUE(frustum.IsBoxVisibleXYZ(0, 0, 0, 0.5f, 0.5f, 0.5f));
}

// Eye at the origin looking down -z at an opening 2 x 2 wide, 5 away; the corners in the order
// that puts the inside on the positive side of every plane.
const TVec3d kEye{0, 0, 0};
const TVec3d kC1{1, 1, -5}, kC2{-1, 1, -5}, kC3{1, -1, -5}, kC4{-1, -1, -5};

TEST(FrustumTest, PortalPyramidReachesTo128TimesTheOpening) {
  TFrustum frustum;
  frustum.CalculateFromPortal(kEye, kC1, kC2, kC3, kC4);
  ExpectPlane(frustum.Planes[4], {0, 0, 1, 640}, 1e-4f);  // far plane 640 from the eye
  ExpectPlane(frustum.Planes[5], {0, 0, -1, 0});          // near plane at the eye
  const float side = float(5 / std::sqrt(26.0)), depth = float(-1 / std::sqrt(26.0));
  ExpectPlane(frustum.Planes[0], {0, side, depth, 0});   // through the edge C3-C4
  ExpectPlane(frustum.Planes[1], {0, -side, depth, 0});  // C1-C2
  ExpectPlane(frustum.Planes[2], {side, 0, depth, 0});   // C2-C4
  ExpectPlane(frustum.Planes[3], {-side, 0, depth, 0});  // C1-C3

  EXPECT_TRUE(frustum.IsBoxVisibleXYZ(0, 0, -100, 1, 1, 1));
  EXPECT_TRUE(frustum.IsBoxVisibleXYZ(0, 0, -639, 0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(frustum.IsBoxVisibleXYZ(0, 0, -642, 1, 1, 1));  // beyond the far plane
  EXPECT_FALSE(frustum.IsBoxVisibleXYZ(0, 0, 3, 1, 1, 1));     // behind the eye
  EXPECT_FALSE(frustum.IsBoxVisibleXYZ(3, 0, -5, 1, 1, 1));    // beside the opening
  EXPECT_TRUE(frustum.IsBoxVisibleXYZ(30, 0, -200, 1, 1, 1));  // seen through it, further away
}

TEST(FrustumTest, PortalPyramidFromAnOffsetEye) {
  const TVec3d eye{10, 20, 30};
  TFrustum frustum;
  frustum.CalculateFromPortal(eye, Vec3dAdd(eye, kC1), Vec3dAdd(eye, kC2), Vec3dAdd(eye, kC3),
                              Vec3dAdd(eye, kC4));
  EXPECT_NEAR(PlaneDistance(Vec4fToVec4d(frustum.Planes[4]), eye), 640, 1e-3);
  EXPECT_TRUE(frustum.IsBoxVisibleXYZ(10, 20, -70, 1, 1, 1));
  EXPECT_FALSE(frustum.IsBoxVisibleXYZ(10, 20, 40, 1, 1, 1));
}

TEST(FrustumTest, SaveNarrowRestoreGivesThePlanesBackExactly) {
  TFrustum frustum;
  frustum.CalculateFromMatrices(Perspective(65, 4.0 / 3, 0.1, 128), Matrix4fRotationY(0.3f));
  const std::array<TVec4f, 6> wide = frustum.Planes;
  frustum.SavePlanes();
  frustum.CalculateFromPortal(kEye, kC1, kC2, kC3, kC4);
  EXPECT_NE(frustum.Planes, wide);
  frustum.RestorePlanes();
  EXPECT_EQ(frustum.Planes, wide);
  EXPECT_EQ(frustum.SavedPlanes, wide);
}

}  // namespace
}  // namespace qorvex
