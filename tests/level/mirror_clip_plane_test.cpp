// The clip plane and the eye of a mirror's reflection, without GL.
#include <gtest/gtest.h>

#include <string>

#include "level/mirror_render.h"

namespace qorvex {
namespace {

struct TClipCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold only letters
  // and digits.
  std::string Name;
  bool Inverse;
  bool TwoSided;
  double CameraZ;  // the mirror lies in z = 2 facing +z
  // Expected to be added to the normal's signed factor and not to w: 1 + 0.5 gives z = 1.5, and -1
  // + 0.5 gives -0.5 when flipped, with w at -2 or 2.
  double Offset;
  TVec4d Expected;
};

class MirrorClip : public ::testing::TestWithParam<TClipCase> {};

TEST_P(MirrorClip, ChoosesAndScalesThePlane) {
  const TClipCase& Case = GetParam();
  TLevel_Polygon Mirror;
  Mirror.Vertices = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}};
  Mirror.Normal = {0, 0, 1};
  // With the normal this gives a point the signed distance z - 2: 3 for the camera at z = 5, -2
  // for the one at z = 0.
  Mirror.HesseDeterminate = -2;
  Mirror.InverseClipPlane = Case.Inverse;
  Mirror.TwoSidedReflection = Case.TwoSided;
  Mirror.ReflectClipOffset = Case.Offset;
  const TVec4d Plane = MirrorClipPlane(Mirror, {0, 0, Case.CameraZ});
  // The comparison takes -0 as equal to 0, which matters where a flipped normal negates its zero
  // components.
  EXPECT_DOUBLE_EQ(Plane.x, Case.Expected.x);
  EXPECT_DOUBLE_EQ(Plane.y, Case.Expected.y);
  EXPECT_DOUBLE_EQ(Plane.z, Case.Expected.z);
  EXPECT_DOUBLE_EQ(Plane.w, Case.Expected.w);
}

// InverseClipPlane flips the plane wherever the camera is; TwoSidedReflection flips it only for a
// camera behind. In the last case both apply and cancel out.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorClip,
    ::testing::Values(TClipCase{"Plane", false, false, 5, 0, {0, 0, 1, -2}},
                      TClipCase{"PlaneWithOffset", false, false, 5, 0.5, {0, 0, 1.5, -2}},
                      TClipCase{"InvertedWithOffset", true, false, 5, 0.5, {0, 0, -0.5, 2}},
                      TClipCase{"TwoSidedInFront", false, true, 5, 0, {0, 0, 1, -2}},
                      TClipCase{"TwoSidedBehind", false, true, 0, 0, {0, 0, -1, 2}},
                      TClipCase{"InverseBehindOneSided", true, false, 0, 0, {0, 0, -1, 2}},
                      TClipCase{"InverseAndTwoSidedBehind", true, true, 0, 0, {0, 0, 1, -2}}),
    [](const ::testing::TestParamInfo<TClipCase>& Info) { return Info.param.Name; });

struct TEyeCase {
  std::string Name;
  bool ScaleReflection;
  // Picks reflection in the plane over scale and translation; without ScaleReflection it leaves
  // the eye at the camera.
  bool CalculatedMatrix;
  TVec3f Scale;
  TVec3d Expected;
};

class MirrorEyeCases : public ::testing::TestWithParam<TEyeCase> {};

// The mirror in z = 2 facing +z, its first vertex (0, 3, 2), the translation factors (0, 1, 1);
// the camera at (1, 2, 5).
TEST_P(MirrorEyeCases, IsWhereTheMirrorTransformTakesTheCamera) {
  const TEyeCase& Case = GetParam();
  TLevel_Polygon Mirror;
  Mirror.Vertices = {{0, 3, 2}, {1, 3, 2}, {1, 4, 2}};
  Mirror.Normal = {0, 0, 1};
  Mirror.HesseDeterminate = -2;
  Mirror.DoScaleReflection = Case.ScaleReflection;
  Mirror.UseCalReflectMatrix = Case.CalculatedMatrix;
  Mirror.MirrorMatrixScale = Case.Scale;
  // Factors on the first vertex, not distances: (0, 1, 1) times (0, 3, 2) gives the translation
  // (0, 3, 2).
  Mirror.MirrorMatrixTranslate = {0, 1, 1};
  const TVec3d Eye = MirrorEye(Mirror, {1, 2, 5});
  EXPECT_DOUBLE_EQ(Eye.x, Case.Expected.x);
  EXPECT_DOUBLE_EQ(Eye.y, Case.Expected.y);
  EXPECT_DOUBLE_EQ(Eye.z, Case.Expected.z);
}

// In the first case the camera is 5 - 2 = 3 in front, so its z becomes 5 - 2 * 3 = -1. A zero
// scale must not divide: x stays 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorEyeCases,
    ::testing::Values(TEyeCase{"ReflectedInThePlane", true, true, {1, -1, 1}, {1, 2, -1}},
                      TEyeCase{"NotMirrored", false, true, {1, -1, 1}, {1, 2, 5}},
                      // (1, 2 / -1, 5 / 2) less the translation (0, 3, 2).
                      TEyeCase{"ScaledAndTranslated", true, false, {1, -1, 2}, {1, -5, 0.5}},
                      TEyeCase{"ZeroScaleKeepsTheAxis", true, false, {0, 1, 1}, {1, -1, 3}},
                      TEyeCase{"TranslatedOnly", false, false, {0, 0, 0}, {1, -1, 3}}),
    [](const ::testing::TestParamInfo<TEyeCase>& Info) { return Info.param.Name; });

}  // namespace
}  // namespace qorvex
