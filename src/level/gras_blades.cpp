// TLevel_Gras's per-frame blade pass: ordering the blades and turning each into a quad that faces
// the camera. No OpenGL here; DoRender sends what this produces.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <cmath>
#include <numbers>

#include "core/engine_options.h"
#include "core/vector_math.h"
#include "level/gras.h"

namespace qorvex {

namespace {

// Blades tilt by this part of the camera's pitch.
constexpr double kPitchFollow = 0.3;

bool Finite(const TVec3d& V) { return std::isfinite(V.x) && std::isfinite(V.y) && std::isfinite(V.z); }

// The cosine and sine of one turn, taken once per frame.
struct TTurn {
  explicit TTurn(double Degrees)
      : Cos(std::cos(Degrees * kRadiansPerDegree)), Sin(std::sin(Degrees * kRadiansPerDegree)) {}
  double Cos, Sin;
};

}  // namespace

void TLevel_Gras::SortBlades(const TVec3d& Camera) {
  if (!EngineOptions.bRenderGras) return;
  const TVec3d Eye{Camera.x, BaseHeight, Camera.z};
  // One key per blade: the distance as a single in the high word (a distance is never negative,
  // so its bits order as the values do) and the blade's index in the low word. NaN becomes
  // +infinity, the farthest: a NaN reaching std::sort's comparison would break its ordering rule.
  SortKeys_.resize(Blades.size());
  for (size_t Index = 0; Index < Blades.size(); ++Index) {
    const TGrasBlade& Blade = Blades[Index];
    const double Distance =
        Vec3dDistance(Eye, {Origin.x + Blade.X, Origin.y + Blade.Y, Origin.z + Blade.Z});
    const float Key = std::isnan(Distance) ? HUGE_VALF : static_cast<float>(Distance);
    SortKeys_[Index] = uint64_t{std::bit_cast<uint32_t>(Key)} << 32 | Index;
  }
  std::sort(SortKeys_.begin(), SortKeys_.end(), std::greater<uint64_t>());
  SortedBlades_.resize(Blades.size());
  for (size_t Index = 0; Index < SortKeys_.size(); ++Index) {
    SortedBlades_[Index] = Blades[SortKeys_[Index] & 0xFFFFFFFFu];
  }
  Blades.swap(SortedBlades_);
}

void TLevel_Gras::BuildBladeQuads(const TVec3d& Camera, const TVec3d& View, double TotalTime,
                                  std::vector<TGrasQuad>& Quads) {
  Quads.clear();
  if (!EngineOptions.bRenderGras) return;
  SortBlades(Camera);
  // The same steps as Vec3dRotateDeg about X by -0.3 pitch, then about Y by -yaw.
  const TTurn Tilt(-kPitchFollow * View.x);
  const TTurn Yaw(-View.y);
  const double HalfWidth = BladeHalfWidth;
  const double VariantWidth = 1.0 / UsedTextureVariants();
  const double TopT = 1.0 - BladeTexHeight;
  Quads.reserve(Blades.size());
  for (const TGrasBlade& Blade : Blades) {
    const TVec3d Root{Origin.x + Blade.X, Origin.y + Blade.Y, Origin.z + Blade.Z};
    const float Distance = static_cast<float>(Vec3dDistance(Camera, Root));
    if (DoFade && Distance >= FadeEnd) continue;
    double Alpha = Color.w;
    if (DoFade && Distance > FadeStart) {
      Alpha = Color.w * (1 - (double(Distance) - FadeStart) / (double(FadeEnd) - FadeStart));
    }
    if (!std::isfinite(Alpha)) continue;

    const double Size = Blade.SizeFactor;
    const double Top = Blade.Y + double(BladeHeight) * BladeTexHeight * Size;
    const double Sway = std::sin((TotalTime + Blade.X) * WindSpeed) * WindStrength * HalfWidth * Size;
    const double U0 = Blade.TexOffset;
    const double U1 = U0 + VariantWidth;
    const TGrasCorner Local[4] = {{U0, TopT, {Blade.X - HalfWidth * Size + Sway, Top, Blade.Z}},
                                  {U0, 1, {Blade.X - HalfWidth, Blade.Y, Blade.Z}},
                                  {U1, 1, {Blade.X + HalfWidth, Blade.Y, Blade.Z}},
                                  {U1, TopT, {Blade.X + HalfWidth * Size + Sway, Top, Blade.Z}}};
    TGrasQuad Quad{{Color.x * Blade.ColorR, Color.y * Blade.ColorG, Color.z * Blade.ColorB, Alpha}, {}};
    bool Drawable = true;
    for (size_t Corner = 0; Corner < 4; ++Corner) {
      TGrasCorner& Out = Quad.Corners[Corner];
      Out = Local[Corner];
      Out.Position = Vec3dRotateXCosSin(Vec3dAdd(Origin, Out.Position), Root, Tilt.Cos, Tilt.Sin);
      Out.Position = Vec3dRotateYCosSin(Out.Position, Root, Yaw.Cos, Yaw.Sin);
      Drawable = Drawable && Finite(Out.Position) && std::isfinite(Out.S) && std::isfinite(Out.T);
    }
    if (Drawable) Quads.push_back(Quad);
  }
}

}  // namespace qorvex
