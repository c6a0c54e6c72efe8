#pragma once
// TLevel_LensFlare (type id 5002): a marker that draws a screen-space flare at the window point
// of its position on top of the finished frame: a glow disc, a ring, rays, streaks, a halo and
// ghost discs, built from coloured fans, quads and lines. Visibility fades toward the result of
// the visibility test by FadeSpeed per second; the flare vanishes beyond MaxDistance and, when
// that is set, shrinks linearly to nothing from FadeStartDistance to it (each off at -1).
//
// Record part (after the marker's), version 1 only: int32 version, FlareSize, FlareYScale
// (singles), FlareSeed, RayCount (int32), RayWidth (single), GhostCount, Segments (int32),
// FadeStartDistance, MaxDistance, FadeSpeed (doubles), FlareParts (byte), then the five colour
// pairs glow, ring, rays, streaks, halo (inner then outer, four singles each). Another version
// reads nothing more and fails the read.
//
// Drawing never touches the process-wide RandomGenerator: the shapes come from a generator of
// the flare's own, seeded with FlareSeed every frame, so they repeat exactly. The counts that
// drive the per-frame loops are limited when drawing (Segments 1..256, RayCount and GhostCount
// at most 256) and stored unchanged. Rooms move their flares into the post-scene list, which
// level rendering draws after everything else.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/vector_math.h"
#include "level/position_marker.h"

namespace qorvex {

class TLevel_LensFlare : public TLevel_PositionMarker {
 public:
  static constexpr int32_t kRecordVersion = 1;

  // Bits of FlareParts.
  static constexpr uint8_t kGlow = 1;
  static constexpr uint8_t kRing = 2;
  static constexpr uint8_t kRays = 4;
  static constexpr uint8_t kStreaks = 8;
  static constexpr uint8_t kHaloAndGhosts = 16;

  // Inner and outer colour of one part, RGBA.
  using TColorPair = std::array<TVec4f, 2>;

  // What TestVisibility found: the window point of Position and its depth (set only when
  // Projected), and whether the flare counts as visible.
  struct TVisibilityTest {
    double X = 0;
    double Y = 0;
    double Depth = 0;
    bool Projected = false;
    bool Visible = false;
  };

  // The engine's visibility test, called with Visible true for a flare inside the viewport.
  using TVisibilityEvent = std::function<void(TLevel_LensFlare& Sender, bool& Visible)>;

  // The marker's defaults, TypeID 5002 and the flare defaults below.
  TLevel_LensFlare();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The marker's Assign; from another flare every stored field (not Visibility, not the event).
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  // The children and the marker's icon, then the flare: unless Shown is 0 or the path-node
  // overlay or a mirror pass draws, and when within MaxDistance, the visibility is tested and
  // faded and, while above 0, the flare is drawn under its own orthographic projection. A flare
  // that gets as far as drawing leaves blending off, depth test and face culling on and, once
  // drawn, the drawing view's perspective with its camera matrix as model-view. Context
  // current.
  void DoRender(double DeltaTime, double TotalTime) override;

  // Projects Position through the current matrices and viewport. Outside the viewport, or
  // without a window point, the flare is hidden; inside, OnVisibilityTest decides when set,
  // otherwise the depth buffer at the window point (rounded, kept inside the viewport) must be
  // at least the flare's depth. Context current.
  TVisibilityTest TestVisibility();

  // Sets the GL colour to Color with its alpha multiplied by Visibility when Visibility < 1.
  void SetFadedColor(const TVec4f& Color) const;

  float FlareSize = 0.5f;  // glow radius = half the render width * FlareSize / 2
  float FlareYScale = 1.0f;
  int32_t FlareSeed = 13603;
  double FadeStartDistance = -1;
  double MaxDistance = -1;
  double FadeSpeed = 3.0;
  int32_t RayCount = 4;
  float RayWidth = 2.0f;
  int32_t GhostCount = 8;
  int32_t Segments = 64;
  float Visibility = 0;  // current fade, 0..1; not stored
  uint8_t FlareParts = kGlow | kRing | kRays | kStreaks | kHaloAndGhosts;
  TColorPair GlowColors{TVec4f{1, 1, 0.8f, 0.5f}, TVec4f{1, 0.2f, 0, 0}};
  TColorPair RingColors{TVec4f{1, 0.2f, 0, 0.3f}, TVec4f{1, 0.4f, 0, 0}};
  TColorPair RayColors{TVec4f{1, 1, 1, 1}, TVec4f{0.2f, 0, 1, 0}};
  TColorPair StreakColors{TVec4f{1, 0.8f, 0.5f, 0.1f}, TVec4f{0.5f, 0.2f, 0, 0}};
  TColorPair HaloColors{TVec4f{0, 0.2f, 1, 0}, TVec4f{0, 0.8f, 0.2f, 0.15f}};
  // Set by the engine's collision layer when a level is activated; empty otherwise.
  TVisibilityEvent OnVisibilityTest;

 private:
  // The stored flare fields, read or written through Field in record order.
  template <class Flare, class Visitor>
  static void VisitFields(Flare& Self, Visitor& Field);
};

}  // namespace qorvex
