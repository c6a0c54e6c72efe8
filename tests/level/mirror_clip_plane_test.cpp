// The clip plane of a mirror's reflection, without GL.
#include <gtest/gtest.h>

#include <string>

#include "level/mirror_render.h"

namespace qorvex {
namespace {

struct TClipCase {
  std::string Name;
  bool Inverse;
  bool TwoSided;
  double CameraZ;  // the mirror lies in z = 2 facing +z
  double Offset;
  TVec4d Expected;
};

class MirrorClip : public ::testing::TestWithParam<TClipCase> {};

TEST_P(MirrorClip, ChoosesAndScalesThePlane) {
  const TClipCase& Case = GetParam();
  TLevel_Polygon Mirror;
  Mirror.Vertices = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}};
  Mirror.Normal = {0, 0, 1};
  Mirror.HesseDeterminate = -2;
  Mirror.InverseClipPlane = Case.Inverse;
  Mirror.TwoSidedReflection = Case.TwoSided;
  Mirror.ReflectClipOffset = Case.Offset;
  const TVec4d Plane = MirrorClipPlane(Mirror, {0, 0, Case.CameraZ});
  EXPECT_DOUBLE_EQ(Plane.x, Case.Expected.x);
  EXPECT_DOUBLE_EQ(Plane.y, Case.Expected.y);
  EXPECT_DOUBLE_EQ(Plane.z, Case.Expected.z);
  EXPECT_DOUBLE_EQ(Plane.w, Case.Expected.w);
}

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

}  // namespace
}  // namespace qorvex
