// The texels of a mirror's reflection texture that drawing the mirror samples: the projected
// box with the linear filter's neighbour and a texel for rounding, held to the texture, or none
// where the drawing can sample anywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "level/reflection_area.h"

namespace qorvex {
namespace {

constexpr TReflectionTextureSize kSize{100, 80};

// A camera at the origin looking along -z with a square projection of 90 degrees: (x, y, -d)
// lands at texture coordinates (0.5 + 0.5 x / d, 0.5 + 0.5 y / d).
TRenderView SquareView() {
  TRenderView View;
  View.Matrix = CameraViewMatrix({0, 0, 0}, {0, 0, 0});
  View.FieldOfView = 90;
  View.Aspect = 1;
  View.Near = 1;
  View.Far = 100;
  return View;
}

struct TAreaCase {
  std::string Name;
  std::vector<TVec3d> Vertices;
  uint8_t GenFlags;
  bool ShaderActive;
  double Near;
  std::optional<TTexelArea> Expected;
};

class SampledArea : public ::testing::TestWithParam<TAreaCase> {};

TEST_P(SampledArea, IsTheProjectedBoxWidenedForTheFilter) {
  TLevel_Polygon Mirror;
  Mirror.Vertices = GetParam().Vertices;
  Mirror.ReflectGenFlags = GetParam().GenFlags;
  Mirror.ShaderActive = GetParam().ShaderActive;
  TRenderView View = SquareView();
  View.Near = GetParam().Near;
  EXPECT_EQ(SampledReflectionArea(Mirror, View, kSize), GetParam().Expected);
}

const std::vector<TVec3d> kCentred{{-0.5, -0.5, -1}, {0.5, -0.5, -1}, {0.5, 0.5, -1}, {-0.5, 0.5, -1}};

INSTANTIATE_TEST_SUITE_P(
    Cases, SampledArea,
    ::testing::Values(
        // s from 0.25 to 0.75: texels 25 - 0.5 = 24 to 74 and its neighbour 75, one more on each
        // side; t over 80 texels: 19 to 60, widened.
        TAreaCase{"Centred", kCentred, 0, false, 1, TTexelArea{23, 18, 54, 44}},
        // s from 0.75 to 2: held at the last column.
        TAreaCase{"PartlyOutside", {{0.5, -0.5, -1}, {2, -0.5, -1}, {2, 0.5, -1}}, 0, false, 1, TTexelArea{73, 18, 27, 44}},
        // Wholly right of the texture: clamping samples the last column only.
        TAreaCase{"WhollyOutside", {{3, -0.5, -1}, {4, -0.5, -1}, {4, 0.5, -1}}, 0, false, 1, TTexelArea{99, 18, 1, 44}},
        TAreaCase{"VertexBehindTheEye", {{-0.5, -0.5, -1}, {0.5, -0.5, 1}, {0.5, 0.5, -1}}, 0, false, 1, std::nullopt},
        TAreaCase{"VertexInTheEyesPlane", {{-0.5, -0.5, -1}, {0.5, -0.5, 0}, {0.5, 0.5, -1}}, 0, false, 1, std::nullopt},
        TAreaCase{"GeneratedCoordinates", kCentred, 0x01, false, 1, std::nullopt},
        TAreaCase{"ShaderOnTheMirror", kCentred, 0, true, 1, std::nullopt},
        TAreaCase{"NoProjection", kCentred, 0, false, 0, std::nullopt},
        // All vertices in one point: the filter's four texels around it and the rounding texel.
        TAreaCase{"Degenerate", {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, 0, false, 1, TTexelArea{48, 38, 4, 4}},
        TAreaCase{"NotANumber", {{-0.5, -0.5, -1}, {std::nan(""), 0, -1}, {0.5, 0.5, -1}}, 0, false, 1, std::nullopt},
        TAreaCase{"NoVertices", {}, 0, false, 1, std::nullopt}),
    [](const ::testing::TestParamInfo<TAreaCase>& Info) { return Info.param.Name; });

}  // namespace
}  // namespace qorvex
