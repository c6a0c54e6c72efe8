#include "level/reflection_area.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qorvex {

namespace {

// The texels [first, last] that linear samples at texture coordinates Low to High touch on a
// side of Texels texels clamped to its edges, a texel wider on each side for rounding.
std::pair<int32_t, int32_t> SampledTexels(double Low, double High, int32_t Texels) {
  // Held near the texture before the conversion: a vertex close to the eye's plane projects
  // far outside.
  const auto Texel = [Texels](double Coordinate) {
    const double Position = std::clamp(Coordinate * Texels - 0.5, -4.0, Texels + 4.0);
    return static_cast<int32_t>(std::floor(Position));
  };
  const int32_t First = std::clamp(Texel(Low) - 1, 0, Texels - 1);
  const int32_t Last = std::clamp(Texel(High) + 2, 0, Texels - 1);
  return {First, Last};
}

}  // namespace

std::optional<TTexelArea> SampledReflectionArea(const TLevel_Polygon& Mirror, const TRenderView& View,
                                                const TReflectionTextureSize& Size) {
  // A shader may be linked only when the mirror is drawn (ShaderActive).
  if (Mirror.ShaderActive || Mirror.LinkedShaderObject != nullptr || (Mirror.ReflectGenFlags & 0x0F) != 0 ||
      Mirror.Vertices.empty() ||
      Size.Width <= 0 || Size.Height <= 0)
    return std::nullopt;
  const std::optional<double> Top = ProjectionTop(View);
  if (!Top) return std::nullopt;
  // The projection of polygon_shader_render.cpp's LoadReflectionTextureMatrix: the camera matrix
  // (column major), the view's frustum, then -1..1 to 0..1.
  const TMatrix4f& M = View.Matrix;
  const double ScaleX = View.Near / (*Top * View.Aspect);
  const double ScaleY = View.Near / *Top;
  double LowS = INFINITY, HighS = -INFINITY, LowT = INFINITY, HighT = -INFINITY;
  for (const TVec3d& V : Mirror.Vertices) {
    const double EyeX = M[0] * V.x + M[4] * V.y + M[8] * V.z + M[12];
    const double EyeY = M[1] * V.x + M[5] * V.y + M[9] * V.z + M[13];
    const double Depth = -(M[2] * V.x + M[6] * V.y + M[10] * V.z + M[14]);
    if (!(Depth > 0)) return std::nullopt;  // also for NaN
    const double S = 0.5 + 0.5 * ScaleX * EyeX / Depth;
    const double T = 0.5 + 0.5 * ScaleY * EyeY / Depth;
    if (!std::isfinite(S) || !std::isfinite(T)) return std::nullopt;
    LowS = std::min(LowS, S);
    HighS = std::max(HighS, S);
    LowT = std::min(LowT, T);
    HighT = std::max(HighT, T);
  }
  const auto [Left, Right] = SampledTexels(LowS, HighS, Size.Width);
  const auto [Bottom, TopRow] = SampledTexels(LowT, HighT, Size.Height);
  return TTexelArea{Left, Bottom, Right - Left + 1, TopRow - Bottom + 1};
}

}  // namespace qorvex
