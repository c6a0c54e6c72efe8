#include "core/vector_math.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qorvex {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The default tolerance suits results computed in double; results that went through single
// precision need about 1e-6. A tolerance of 0 asks for equal values, and a not-a-number component
// fails with any tolerance.
void ExpectNear(const TVec3d& actual, const TVec3d& expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Applies a matrix in OpenGL order to a point (w = 1).
TVec3d Transform(const TMatrix4d& m, const TVec3d& p) {
  // Element column * 4 + row, so 12 to 14 hold the translation. The bottom row (3, 7, 11, 15) is
  // not read and nothing is divided by w, so this fits rotations, translations and reflections but
  // not perspective matrices.
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Widening a float to a double is exact, so differences seen afterwards come from the routine
// under test and not from here.
TMatrix4d ToDouble(const TMatrix4f& m) {
  TMatrix4d r{};
  for (int i = 0; i < 16; ++i) r[i] = m[i];
  return r;
}

// Dividing a zero vector by its length would give not-a-number, so it is returned unchanged. (3,
// 0, 4) has length 5 and gives (0.6, 0, 0.8).
TEST(VectorMathTest, NormalizeKeepsZeroVectorAndScalesOthers) {
  EXPECT_EQ(Vec3dNormalize({0, 0, 0}), (TVec3d{0, 0, 0}));
  ExpectNear(Vec3dNormalize({3, 0, 4}), {0.6, 0, 0.8});
}

TEST(VectorMathTest, CrossProductIsRightHanded) {
  EXPECT_EQ(Vec3dCross({1, 0, 0}, {0, 1, 0}), (TVec3d{0, 0, 1}));
  EXPECT_EQ(Vec3dCross({0, 1, 0}, {1, 0, 0}), (TVec3d{0, 0, -1}));
}

TEST(VectorMathTest, SingleRoutinesComputeInDouble) {
  // The squares overflow a single but not a double; only the result is rounded.
  const float length = Vec3fLength({1e20f, 1e20f, 0});
  EXPECT_TRUE(std::isfinite(length));
  EXPECT_FLOAT_EQ(length, 1.41421356e20f);
  // The difference is (4e30, -3e30, 0); the squares add up to 2.5e61, far above the largest single
  // of about 3.4e38, yet the root 5e30 fits.
  EXPECT_FLOAT_EQ(Vec3fDistance({3e30f, 0, 0}, {-1e30f, 3e30f, 0}), 5e30f);
}

TEST(VectorMathTest, EqualityIsExactAndNaNNeverEqual) {
  EXPECT_TRUE(Vec3dEqual({1, 2, 3}, {1, 2, 3}));
  // The nearest double above 3 already counts as different, so there is no hidden tolerance.
  EXPECT_FALSE(Vec3dEqual({1, 2, 3}, {1, 2, std::nextafter(3.0, 4.0)}));
  EXPECT_FALSE(Vec3dEqual({kNaN, 0, 0}, {kNaN, 0, 0}));
  EXPECT_FALSE(Vec3fEqual({float(kNaN), 0, 0}, {float(kNaN), 0, 0}));
}

// The fourth plane value is added to the dot product, so (0, 1, 0, -2) is the plane y = 2. A point
// at y = 3 gives 3 - 2 = 1 on the normal's side, and one at y = 0 gives -2.
TEST(VectorMathTest, PlaneDistanceIsSignedTowardNormal) {
  EXPECT_DOUBLE_EQ(PlaneDistance({0, 1, 0, -2}, {5, 3, 7}), 1);
  EXPECT_DOUBLE_EQ(PlaneDistance({0, 1, 0, -2}, {5, 0, 7}), -2);
}

struct RotateCase {
  TVec3d point, centre;
  double degrees;
  // Each flag switches on a turn by the same angle about that axis through centre; with none set
  // the point comes back unchanged.
  bool aboutX, aboutY, aboutZ;
  TVec3d expected;
};

class RotateDegTest : public testing::TestWithParam<RotateCase> {};

TEST_P(RotateDegTest, TurnsCounterClockwiseInOrderXYZ) {
  const RotateCase& c = GetParam();
  ExpectNear(Vec3dRotateDeg(c.point, c.centre, c.degrees, c.aboutX, c.aboutY, c.aboutZ),
             c.expected);
  // The single-precision routine takes radians and agrees up to single rounding.
  const TVec3f single = Vec3fRotate(Vec3dToVec3f(c.point), Vec3dToVec3f(c.centre),
                                    c.degrees * 3.141592653589793 / 180, c.aboutX, c.aboutY,
                                    c.aboutZ);
  ExpectNear(Vec3fToVec3d(single), c.expected, 1e-6);
}

// The fourth case turns about a centre: the offset (1, 0, 0) becomes (0, 1, 0), and adding (1, 1,
// 0) back gives (1, 2, 0). With three axes, (0, 1, 0) goes to (0, 0, 1) about X, to (1, 0, 0)
// about Y and back to (0, 1, 0) about Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotateDegTest,
    testing::Values(RotateCase{{1, 0, 0}, {0, 0, 0}, 90, false, false, true, {0, 1, 0}},
                    RotateCase{{0, 1, 0}, {0, 0, 0}, 90, true, false, false, {0, 0, 1}},
                    RotateCase{{0, 0, 1}, {0, 0, 0}, 90, false, true, false, {1, 0, 0}},
                    RotateCase{{2, 1, 0}, {1, 1, 0}, 90, false, false, true, {1, 2, 0}},
                    // X first (no change), then Y takes x to -z, then Z leaves the z axis.
                    // Z-then-Y-then-X would give (0, 0, 1) here and (0, -1, 0) below.
                    RotateCase{{1, 0, 0}, {0, 0, 0}, 90, true, true, true, {0, 0, -1}},
                    RotateCase{{0, 1, 0}, {0, 0, 0}, 90, true, true, true, {0, 1, 0}},
                    RotateCase{{3, 4, 5}, {0, 0, 0}, 0, true, true, true, {3, 4, 5}},
                    RotateCase{{3, 4, 5}, {1, 1, 1}, 37, false, false, false, {3, 4, 5}}));

TEST(VectorMathTest, RotationMatricesTurnLikeThePointRotation) {
  // Three different components that are not zero, so a swapped axis or a wrong sign in a matrix
  // changes the result. Both sides take the angle in radians and turn about the origin.
  const TVec3d p{0.3, -1.2, 2.5};
  for (float angle : {0.0f, 0.7f, -2.1f, 3.0f}) {
    ExpectNear(Transform(ToDouble(Matrix4fRotationX(angle)), p),
               Vec3fToVec3d(Vec3fRotate(Vec3dToVec3f(p), {}, angle, true, false, false)), 1e-6);
    ExpectNear(Transform(ToDouble(Matrix4fRotationY(angle)), p),
               Vec3fToVec3d(Vec3fRotate(Vec3dToVec3f(p), {}, angle, false, true, false)), 1e-6);
    ExpectNear(Transform(ToDouble(Matrix4fRotationZ(angle)), p),
               Vec3fToVec3d(Vec3fRotate(Vec3dToVec3f(p), {}, angle, false, false, true)), 1e-6);
  }
}

TEST(VectorMathTest, MultiplyWithIdentityGivesTheMatrix) {
  TMatrix4f m;
  // Values from -7 to 15.5 in steps of 1.5, all different and exact in single precision, so a
  // transposed or misplaced element shows and the products can be compared without a tolerance.
  for (int i = 0; i < 16; ++i) m[i] = float(i * 1.5 - 7);
  EXPECT_EQ(Matrix4fMultiply(Matrix4fIdentity(), m), m);
  EXPECT_EQ(Matrix4fMultiply(m, Matrix4fIdentity()), m);
}

TEST(VectorMathTest, MultiplyAppliesSecondAfterFirst) {
  TMatrix4f translate = Matrix4fIdentity();
  translate[12] = 1;
  // Half of pi is rounded to a single, so the cosine is not quite 0 and the results below need the
  // wider tolerance.
  const TMatrix4f rotate = Matrix4fRotationZ(float(3.141592653589793 / 2));
  // Rotate (1, 0, 0) to (0, 1, 0), then move by (1, 0, 0).
  ExpectNear(Transform(ToDouble(Matrix4fMultiply(rotate, translate)), {1, 0, 0}), {1, 1, 0}, 1e-6);
  // The other order moves first to (2, 0, 0), then rotates to (0, 2, 0).
  ExpectNear(Transform(ToDouble(Matrix4fMultiply(translate, rotate)), {1, 0, 0}), {0, 2, 0}, 1e-6);
}

// The plane is y = 2, so y becomes 4 - y: 0 goes to 4 and 5 goes to -1, while x and z stay.
TEST(VectorMathTest, ReflectionMirrorsAboutThePlane) {
  const TMatrix4d m = Matrix4dReflection({0, 1, 0, -2});
  ExpectNear(Transform(m, {0, 0, 0}), {0, 4, 0});
  ExpectNear(Transform(m, {3, 5, -1}), {3, -1, -1});
  ExpectNear(Transform(m, {7, 2, 9}), {7, 2, 9});  // points on the plane stay
  // Checked on its own because Transform does not read this element.
  EXPECT_EQ(m[15], 1);
}

// The unit square in the plane z = 0.
const std::vector<TVec3d> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

struct SegmentCase {
  const char* name;
  TVec3d from, to;
  bool intersects;
  // Separate from intersects because the crossing is written as soon as the segment passes through
  // the plane, even when the point lies outside the polygon. When this is false, the caller's
  // variable must keep its old value.
  bool crossingDelivered;
  TVec3d crossing;
};

class SegmentPolygonTest : public testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentPolygonTest, ComputedPlane) {
  const SegmentCase& c = GetParam();
  // A value that no case produces, so a crossing that was not written can be told from one that
  // was.
  const TVec3d untouched{-99, -99, -99};
  TVec3d crossing = untouched;
  EXPECT_EQ(SegmentIntersectsPolygon(kSquare, {c.from, c.to}, 4, &crossing), c.intersects);
  ExpectNear(crossing, c.crossingDelivered ? c.crossing : untouched);
  // The crossing argument may be left out, and the answer must not depend on it.
  EXPECT_EQ(SegmentIntersectsPolygon(kSquare, {c.from, c.to}, 4), c.intersects);
}

TEST_P(SegmentPolygonTest, GivenPlaneWithUnnormalisedNormal) {
  const SegmentCase& c = GetParam();
  const TVec3d untouched{-99, -99, -99};
  TVec3d crossing = untouched;
  // The square's plane as the caller might hold it: normal of length 3, pointing the other way.
  EXPECT_EQ(SegmentIntersectsPolygonPlane(kSquare, {c.from, c.to}, {0, 0, 3, 0}, 4, &crossing),
            c.intersects);
  // The longer normal scales the values of both ends alike: for "Through" they are 3 and -3 where
  // a unit normal gives 1 and -1. The crossing must still be halfway, at (0.5, 0.5, 0).
  ExpectNear(crossing, c.crossingDelivered ? c.crossing : untouched);
}

// An end that lies in the plane does not count as passing through it, so "EndInPlane" and
// "BothEndsInPlane" deliver nothing. In "Slanted" the height falls from 1 to -1, so the crossing
// is halfway along: (0.5, 0.25, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentPolygonTest,
    testing::Values(
        SegmentCase{"Through", {0.5, 0.5, 1}, {0.5, 0.5, -1}, true, true, {0.5, 0.5, 0}},
        SegmentCase{"Slanted", {0, 0, 1}, {1, 0.5, -1}, true, true, {0.5, 0.25, 0}},
        SegmentCase{"OutsideCrossingStillDelivered", {2, 0.5, 1}, {2, 0.5, -1}, false, true,
                    {2, 0.5, 0}},
        SegmentCase{"EndInPlane", {0.5, 0.5, 1}, {0.5, 0.5, 0}, false, false, {}},
        SegmentCase{"BothEndsInPlane", {0.2, 0.5, 0}, {0.8, 0.5, 0}, false, false, {}},
        SegmentCase{"SameSide", {0.5, 0.5, 1}, {0.5, 0.5, 2}, false, false, {}},
        // On an edge the edge is seen under pi and the rest under pi: inside.
        SegmentCase{"OnEdge", {1, 0.5, 1}, {1, 0.5, -1}, true, true, {1, 0.5, 0}},
        // On a vertex two angles are not-a-number and add nothing: outside.
        SegmentCase{"OnVertex", {1, 1, 1}, {1, 1, -1}, false, true, {1, 1, 0}},
        SegmentCase{"JustOutsideBeyondTolerance", {1 + 1e-7, 0.5, 1}, {1 + 1e-7, 0.5, -1}, false,
                    true, {1 + 1e-7, 0.5, 0}}),
    [](const testing::TestParamInfo<SegmentCase>& caseInfo) { return caseInfo.param.name; });

// From a small distance d outside the middle of an edge, that edge is seen under about pi - 4d and
// the other three together under the same, so the sum falls 8d short of 2*pi. That is 8e-12 for
// the accepted point and 8e-8 for the refused one.
TEST(VectorMathTest, SegmentPolygonToleranceAcceptsRoundingOutsideTheEdge) {
  // Seen from just outside an edge the angles sum to a hair under 2*pi; the tolerance takes
  // points within about 1e-10 of the edge as inside.
  EXPECT_TRUE(SegmentIntersectsPolygon(kSquare, {TVec3d{1 + 1e-12, 0.5, 1}, {1 + 1e-12, 0.5, -1}}, 4));
  EXPECT_FALSE(SegmentIntersectsPolygon(kSquare, {TVec3d{1 + 1e-8, 0.5, 1}, {1 + 1e-8, 0.5, -1}}, 4));
}

TEST(VectorMathTest, SegmentPolygonUsesOnlyCountPoints) {
  // With Count 3 only the triangle (0,0), (1,0), (1,1) is tested.
  const std::array<TVec3d, 2> upperLeft{TVec3d{0.2, 0.8, 1}, {0.2, 0.8, -1}};
  // This point lies below the diagonal from (0, 0) to (1, 1) and so inside the triangle, while
  // (0.2, 0.8) lies above it and is inside the full square only.
  const std::array<TVec3d, 2> lowerRight{TVec3d{0.8, 0.2, 1}, {0.8, 0.2, -1}};
  EXPECT_TRUE(SegmentIntersectsPolygon(kSquare, upperLeft, 4));
  EXPECT_FALSE(SegmentIntersectsPolygon(kSquare, upperLeft, 3));
  EXPECT_TRUE(SegmentIntersectsPolygon(kSquare, lowerRight, 3));
}

TEST(VectorMathTest, SegmentPolygonRejectsBadCountsWithoutReading) {
  const std::array<TVec3d, 2> through{TVec3d{0.5, 0.5, 1}, {0.5, 0.5, -1}};
  const TVec4d plane{0, 0, 1, 0};
  const std::vector<TVec3d> two(kSquare.begin(), kSquare.begin() + 2);
  // Fewer than three points make no polygon, and 5 and 1 << 30 exceed the four points that exist.
  // Each must be refused before a point is read, with the crossing left as it was.
  for (int32_t count : {-1, 0, 2, 5, 1 << 30}) {
    TVec3d crossing{-99, -99, -99};
    EXPECT_FALSE(SegmentIntersectsPolygon(kSquare, through, count, &crossing)) << count;
    EXPECT_FALSE(SegmentIntersectsPolygonPlane(kSquare, through, plane, count, &crossing)) << count;
    EXPECT_EQ(crossing, (TVec3d{-99, -99, -99}));
  }
  EXPECT_FALSE(SegmentIntersectsPolygon(two, through, 2));
  // The count is checked against the size of the vector as well: 3 would be enough for a polygon,
  // but only two points are there.
  EXPECT_FALSE(SegmentIntersectsPolygon(two, through, 3));
  EXPECT_FALSE(SegmentIntersectsPolygonPlane({}, through, plane, 3));
}

struct PointCase {
  TVec2f point;
  bool inside;
};

// The left and bottom edges belong to the square, the right and top ones do not. Squares laid side
// by side thus share no point: (1, 0.5) is outside this one and would be inside its right
// neighbour.
TEST(VectorMathTest, PointInPolygonHalfOpenEdges) {
  const std::vector<TVec2f> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const PointCase cases[] = {
      {{0.5f, 0.5f}, true},  {{1.5f, 0.5f}, false}, {{-0.5f, 0.5f}, false},
      {{0.5f, 1.5f}, false}, {{0.0f, 0.5f}, true},  {{0.5f, 0.0f}, true},
      {{1.0f, 0.5f}, false}, {{0.5f, 1.0f}, false}, {{0.0f, 0.0f}, true},
      {{1.0f, 1.0f}, false},
  };
  for (const PointCase& c : cases)
    EXPECT_EQ(PointInPolygon2f(square, c.point), c.inside) << c.point.x << ", " << c.point.y;
  EXPECT_FALSE(PointInPolygon2f({}, {0, 0}));
  // A concave polygon: the notch between the two prongs is outside.
  const std::vector<TVec2f> u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  // To the right of (1.5, 2) lie the edges at x = 2 and x = 3, an even number, so it is outside.
  // From (0.5, 2) there are three, at 1, 2 and 3, and from (1.5, 0.5) only the one at 3, so both
  // are inside.
  EXPECT_FALSE(PointInPolygon2f(u, {1.5f, 2}));
  EXPECT_TRUE(PointInPolygon2f(u, {0.5f, 2}));
  EXPECT_TRUE(PointInPolygon2f(u, {1.5f, 0.5f}));
}

TEST(VectorMathTest, BytePackingRoundsTiesToEvenAndKeepsLowBits) {
  // 0.5 * 255 = 127.5 lies between 127 and 128 and goes to the even 128.
  EXPECT_EQ(Vec3dToColorBytes({1, 0.5, 0}), (TVec3b{255, 128, 0}));
  // 1.5 * 255 = 382.5 ties to 382, low byte 126; 2 * 255 = 510, low byte 254; -1/255 gives 0xFF.
  ASSERT_EQ(1.5 * 255, 382.5);
  EXPECT_EQ(Vec3dToColorBytes({1.5, 2, -1.0 / 255}), (TVec3b{126, 254, 255}));
  // A component v packs as Round(v * 127) + 127, so -1, 0 and 1 become 0, 127 and 254, and 255 is
  // not reached from within that range. Zero has a byte of its own, which is why the way back
  // below is exact.
  EXPECT_EQ(Vec3dToNormalBytes({1, 0, -1}), (TVec3b{254, 127, 0}));
  ExpectNear(NormalBytesToVec3d({254, 127, 0}), {1, 0, -1}, 0);
  // 1.5 * 127 = 190.5 ties to 190: 190 + 127 = 317, low byte 61 (rounding half up gives 62).
  ASSERT_EQ(1.5 * 127, 190.5);
  // -190 + 127 = -63 keeps the low byte 193.
  EXPECT_EQ(Vec3dToNormalBytes({1.5, -1.5, 0}), (TVec3b{61, 193, 127}));
  ExpectNear(ColorBytesToVec3d({255, 0, 51}), {1, 0, 0.2});
  // Not-a-number and values beyond 64 bits pack as Round's overflow value, whose low byte is 0.
  EXPECT_EQ(Vec3dToColorBytes({kNaN, 1e300, -1e300}), (TVec3b{0, 0, 0}));
  // The low byte 0 of the overflow value plus the offset 127 gives 127, the same byte as for a
  // zero component.
  EXPECT_EQ(Vec3dToNormalBytes({kNaN, 0, 0}).x, 127);
}

TEST(VectorMathTest, ClampAbsLimitsZOnlyWhenAsked) {
  // The limits apply to the size of a component and keep its sign, so -5 with limit 3 becomes -3.
  // With the flag off, z stays 9 although its limit is 4.
  EXPECT_EQ(Vec3dClampAbs({5, -5, 9}, false, 2, 3, 4), (TVec3d{2, -3, 9}));
  EXPECT_EQ(Vec3dClampAbs({5, -5, -9}, true, 2, 3, 4), (TVec3d{2, -3, -4}));
  EXPECT_EQ(Vec3dClampAbs({1, -1, 1}, true, 2, 3, 4), (TVec3d{1, -1, 1}));
}

TEST(VectorMathTest, ClampOrderAndNaN) {
  // The lower limit is applied first and the upper one last, so with crossed limits the upper one
  // wins: 5 rises to 10 and then drops to 3.
  EXPECT_EQ(ClampInt(5, 10, 3), 3);
  EXPECT_EQ(ClampInt(-7, -5, 5), -5);
  EXPECT_EQ(ClampDouble(-1, 0, 1), 0);
  EXPECT_EQ(ClampDouble(0.25, 0, 1), 0.25);
  EXPECT_EQ(ClampDouble(kNaN, 0, 1), 0);
  EXPECT_EQ(ClampSingle(float(kNaN), 2, 1), 1);  // NaN -> Min, then limited by Max
  EXPECT_EQ(ClampSingle(7, 2, 1), 1);
}

struct ApproachCase {
  double current, target, step, expected;
};

TEST(VectorMathTest, ApproachNeverPassesTarget) {
  // The step is a positive amount in either direction and is cut short at the target: 4 towards 5
  // by 2 stops at 5, not 6, and 2 towards 1 by 5 stops at 1, not -3.
  const ApproachCase cases[] = {{1, 5, 2, 3}, {4, 5, 2, 5}, {5, 1, 2, 3},
                                {2, 2, 1, 2}, {2, 1, 5, 1}, {-3, -1, 0.5, -2.5}};
  for (const ApproachCase& c : cases) {
    EXPECT_EQ(ApproachDouble(c.current, c.target, c.step), c.expected)
        << c.current << " -> " << c.target << " by " << c.step;
    // These numbers are exact in single precision, so the results can be compared without a
    // tolerance.
    EXPECT_EQ(ApproachSingle(float(c.current), float(c.target), float(c.step)), float(c.expected));
  }
}

TEST(VectorMathTest, ConversionsKeepComponentOrder) {
  EXPECT_EQ(Vec3dToVec4d({1, 2, 3}, 4), (TVec4d{1, 2, 3, 4}));
  EXPECT_EQ(Vec4fToVec3f({1, 2, 3, 4}), (TVec3f{1, 2, 3}));
  EXPECT_EQ(Vec3dToVec4f({1, 2, 3}, 4), (TVec4f{1, 2, 3, 4}));
  EXPECT_EQ(Vec4dToVec4f({0.1, 2, 3, 4}).x, 0.1f);
}

TEST(VectorMathTest, ProjectToWindowMapsClipSpaceIntoTheViewport) {
  const TMatrix4d identity = ToDouble(Matrix4fIdentity());
  // The viewport is x, y, width, height. Clip coordinates from -1 to 1 map to 0 to 1 and are then
  // scaled: the centre gives 10 + 0.5 * 64 = 42, 20 + 0.5 * 32 = 36 and depth 0.5. Window y grows
  // with clip y, so y = 1 lands at 52.
  const std::array<int32_t, 4> viewport{10, 20, 64, 32};
  TVec3d window;
  ASSERT_TRUE(ProjectToWindow({0, 0, 0}, identity, identity, viewport, window));
  EXPECT_EQ(window, (TVec3d{42, 36, 0.5}));
  ASSERT_TRUE(ProjectToWindow({-1, 1, 1}, identity, identity, viewport, window));
  EXPECT_EQ(window, (TVec3d{10, 52, 1}));
  // The model-view applies first: a translation the projection then scales.
  TMatrix4d moved = identity;
  moved[12] = 0.5;
  TMatrix4d halved = identity;
  halved[0] = 0.5;
  ASSERT_TRUE(ProjectToWindow({0, 0, 0}, moved, halved, viewport, window));
  // The point moves to 0.5 and is then halved to 0.25, giving 10 + 0.625 * 64 = 50. In the other
  // order it would stay at 0.5 and give 58.
  EXPECT_EQ(window.x, 10 + (0.25 * 0.5 + 0.5) * 64);
  // The perspective divide: clip w = -z.
  TMatrix4d perspective = identity;
  perspective[11] = -1;
  perspective[15] = 0;
  ASSERT_TRUE(ProjectToWindow({1, 0, -4}, identity, perspective, viewport, window));
  // With z = -4 the clip w is 4, so x = 1 becomes 0.25 after the divide and lands at 50 again.
  EXPECT_EQ(window.x, 10 + (0.25 * 0.5 + 0.5) * 64);
}

TEST(VectorMathTest, ProjectToWindowRefusesAPointInTheCameraPlane) {
  const TMatrix4d identity = ToDouble(Matrix4fIdentity());
  TMatrix4d perspective = identity;
  perspective[11] = -1;
  perspective[15] = 0;
  TVec3d window{7, 8, 9};
  // With z = 0 the clip w is 0 and the divide is impossible, so the call returns false and window
  // keeps its old values.
  EXPECT_FALSE(ProjectToWindow({3, 2, 0}, identity, perspective, {0, 0, 64, 64}, window));
  EXPECT_EQ(window, (TVec3d{7, 8, 9}));
}

}  // namespace
}  // namespace qorvex
