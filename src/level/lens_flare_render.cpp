// Lens flare visibility and drawing. The flare draws in window units: an orthographic
// projection of the render size centred on the viewport, the flare's window point at (SX, SY)
// from the centre. A point at angle a and radius r of the glow, ring, rays, streaks and halo is
// (r cos a, FlareYScale r sin a); circles have N segments, a_k = 2 k pi / N.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/integer_rounding.h"
#include "core/engine_options.h"
#include "core/render_view.h"
#include "core/random_generator.h"
#include "level/lens_flare.h"
#include "platform/gl_projection.h"

namespace qorvex {

namespace {

// The counts come from the map and drive per-frame loops; the streaks alone draw 20 N + 1 lines.
constexpr int32_t kMaxSegments = 256;
constexpr int32_t kMaxRays = 256;
constexpr int32_t kMaxGhosts = 256;
constexpr int32_t kStreaksPerSegment = 20;
constexpr GLbitfield kAllAttributeGroups = 0xFFFFF;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The developer counter wraps instead of overflowing.
void AddRenderedVertices(int64_t Count) {
  RenderedVertexCount = static_cast<int32_t>(static_cast<uint32_t>(RenderedVertexCount) +
                                             static_cast<uint32_t>(Count));
}

// One frame's drawing: the limited counts, the glow radius and the frame's random sequence.
class TFlareDrawing {
 public:
  TFlareDrawing(const TLevel_LensFlare& Flare, double Radius, TRandomGenerator& Random)
      : Flare_(Flare),
        Segments_(std::clamp(Flare.Segments, 1, kMaxSegments)),
        Radius_(Radius),
        Random_(Random) {}

  // The glow, ring, rays and streaks, in the frame turned toward the flare's window point.
  void TurnedParts() {
    if ((Flare_.FlareParts & TLevel_LensFlare::kGlow) != 0) Glow();
    if ((Flare_.FlareParts & TLevel_LensFlare::kRing) != 0) Ring();
    if ((Flare_.FlareParts & TLevel_LensFlare::kRays) != 0) Rays();
    if ((Flare_.FlareParts & TLevel_LensFlare::kStreaks) != 0) Streaks();
  }

  // The halo, 1.5 times as far from the centre as the light, then the ghosts along the line
  // through the centre; both in the unturned frame.
  void HaloAndGhosts(double SX, double SY) {
    if ((Flare_.FlareParts & TLevel_LensFlare::kHaloAndGhosts) == 0) return;
    Halo(SX, SY);
    Ghosts(SX, SY);
  }

 private:
  double Angle(int64_t K) const { return kTwoPi * static_cast<double>(K) / Segments_; }
  void Point(double A, double R, double YScale) const {
    glVertex3d(R * std::cos(A), YScale * R * std::sin(A), 0);
  }
  void Point(double A, double R) const { Point(A, R, Flare_.FlareYScale); }
  void Color(const TVec4f& C) const { Flare_.SetFadedColor(C); }
  // Fan of the centre and the N + 1 circle points at R; N + 2 vertices.
  void Disc(const TLevel_LensFlare::TColorPair& Colors, double R, double YScale) const {
    glBegin(GL_TRIANGLE_FAN);
    Color(Colors[0]);
    glVertex3d(0, 0, 0);
    Color(Colors[1]);
    for (int32_t K = 0; K <= Segments_; ++K) Point(Angle(K), R, YScale);
    glEnd();
    AddRenderedVertices(Segments_ + 2);
  }

  void Glow() const {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Disc(Flare_.GlowColors, Radius_, Flare_.FlareYScale);
  }

  // A band of two quads per segment about the glow's rim, fading to the glow's outer colour on
  // both sides; the ring pair's outer colour is not used.
  void Ring() const {
    const double Half = Radius_ / 20;
    const TVec4f& Edge = Flare_.GlowColors[1];
    const TVec4f& Rim = Flare_.RingColors[0];
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPushMatrix();
    glScaled(0.6, 0.6, 0.6);
    glBegin(GL_QUADS);
    for (int32_t J = 0; J < Segments_; ++J) {
      const double A = Angle(J), Next = Angle(J + 1);
      Color(Edge);
      Point(A, Radius_ - Half);
      Color(Rim);
      Point(A, Radius_);
      Point(Next, Radius_);
      Color(Edge);
      Point(Next, Radius_ - Half);
      Color(Rim);
      Point(A, Radius_);
      Point(Next, Radius_);
      Color(Edge);
      Point(Next, Radius_ + Half);
      Point(A, Radius_ + Half);
    }
    glEnd();
    glPopMatrix();
    AddRenderedVertices(8 * static_cast<int64_t>(Segments_));
  }

  // The offset's number is drawn even without rays, so the later parts keep their numbers.
  void Rays() const {
    glEnable(GL_LINE_SMOOTH);
    if (Flare_.RayWidth > 0) glLineWidth(Flare_.RayWidth);  // GL refuses other widths
    const double OffsetFraction = Random_.NextFraction();
    const int32_t Count = std::min(Flare_.RayCount, kMaxRays);
    if (Count <= 0) return;
    const double Step = kTwoPi / Count;
    const double Offset = OffsetFraction * std::numbers::pi / Count;
    glBegin(GL_LINES);
    for (int32_t R = 0; R < Count; ++R) {
      Color(Flare_.RayColors[0]);
      glVertex3d(0, 0, 0);
      Color(Flare_.RayColors[1]);
      Point(R * Step + Offset, 1.5 * Radius_);
    }
    glEnd();
    AddRenderedVertices(2 * static_cast<int64_t>(Count));
  }

  // M + 1 lines for M = 20 N, the odd ones up to 1.5 times as long as the even ones.
  void Streaks() const {
    const int32_t Lines = kStreaksPerSegment * Segments_;
    glLineWidth(1);
    glBegin(GL_LINES);
    for (int32_t K = 0; K <= Lines; ++K) {
      Color(Flare_.StreakColors[0]);
      glVertex3d(0, 0, 0);
      const double Length = K % 2 != 0 ? Random_.NextFraction() * 1.5 : Random_.NextFraction();
      Color(Flare_.StreakColors[1]);
      Point(kTwoPi * K / Lines, Length * Radius_);
    }
    glEnd();
    AddRenderedVertices(2 * (static_cast<int64_t>(Lines) + 1));
  }

  void Halo(double SX, double SY) const {
    glPushMatrix();
    glScaled(1.5, 1.5, 1.5);
    glTranslated(SX, SY, 0);
    Disc(Flare_.HaloColors, Radius_, Flare_.FlareYScale);
    const double Outer = Radius_ + Radius_ / 3;
    glBegin(GL_QUADS);
    for (int32_t J = 0; J < Segments_; ++J) {
      const double A = Angle(J), Next = Angle(J + 1);
      Color(Flare_.HaloColors[1]);
      Point(A, Radius_);
      Point(Next, Radius_);
      Color({0, 0, 0, 0});
      Point(Next, Outer);
      Point(A, Outer);
    }
    glEnd();
    glPopMatrix();
    AddRenderedVertices(4 * static_cast<int64_t>(Segments_));
  }

  // Round discs (no FlareYScale) on the line through the window centre: up to 0.6 times the
  // light's offset on its side, up to twice it on the other. Every third takes the glow's
  // colours.
  void Ghosts(double SX, double SY) const {
    const int32_t Count = std::min(Flare_.GhostCount, kMaxGhosts);
    for (int32_t G = 1; G <= Count; ++G) {
      double Factor = 2 * Random_.NextFraction() - 1;
      Factor *= Factor >= 0 ? 0.6 : 2;
      glPushMatrix();
      glTranslated(Factor * SX, Factor * SY, 0);
      const double R = Random_.NextFraction() * Radius_ / 4;
      Disc(G % 3 == 0 ? Flare_.GlowColors : Flare_.HaloColors, R, 1);
      glPopMatrix();
    }
  }

  const TLevel_LensFlare& Flare_;
  const int32_t Segments_;
  const double Radius_;
  TRandomGenerator& Random_;
};

// The state every flare that got as far as drawing leaves behind.
void EndFlareState() {
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Projection and viewport of the render size, with an identity model-view.
void LoadFlareProjection(const TRenderView& View, double HalfWidth, double HalfHeight) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, View.ViewportWidth, View.ViewportHeight);
  glOrtho(-HalfWidth, HalfWidth, -HalfHeight, HalfHeight, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The view's camera projection, as the render window sets it every frame, and its matrix.
void LoadCameraProjection(const TRenderView& View) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, View.ViewportWidth, View.ViewportHeight);
  MultiplyPerspective(View.FieldOfView, View.Aspect, View.Near, View.Far);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(View.Matrix.data());
}

}  // namespace

void TLevel_LensFlare::SetFadedColor(const TVec4f& Color) const {
  const float Alpha = Visibility < 1 ? Color.w * Visibility : Color.w;
  glColor4f(Color.x, Color.y, Color.z, Alpha);
}

TLevel_LensFlare::TVisibilityTest TLevel_LensFlare::TestVisibility() {
  TMatrix4d ModelView{};
  TMatrix4d Projection{};
  std::array<GLint, 4> Viewport{};
  glGetDoublev(GL_MODELVIEW_MATRIX, ModelView.data());
  glGetDoublev(GL_PROJECTION_MATRIX, Projection.data());
  glGetIntegerv(GL_VIEWPORT, Viewport.data());
  TVisibilityTest Result;
  TVec3d Window;
  if (!ProjectToWindow(Position, ModelView, Projection, Viewport, Window)) return Result;
  Result.Projected = true;
  Result.X = Window.x;
  Result.Y = Window.y;
  Result.Depth = Window.z;
  const int64_t Right = static_cast<int64_t>(Viewport[0]) + Viewport[2];
  const int64_t Top = static_cast<int64_t>(Viewport[1]) + Viewport[3];
  const bool Inside = Window.x >= Viewport[0] && Window.x < static_cast<double>(Right) &&
                      Window.y >= Viewport[1] && Window.y < static_cast<double>(Top);
  if (!Inside) return Result;
  Result.Visible = true;
  if (OnVisibilityTest) {
    OnVisibilityTest(*this, Result.Visible);
    return Result;
  }
  // A point just short of the right or top edge rounds onto the first pixel outside.
  const auto PixelX = static_cast<GLint>(std::clamp<int64_t>(RoundToInt64(Window.x), Viewport[0], Right - 1));
  const auto PixelY = static_cast<GLint>(std::clamp<int64_t>(RoundToInt64(Window.y), Viewport[1], Top - 1));
  GLfloat Depth = 0;
  glReadPixels(PixelX, PixelY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &Depth);
  Result.Visible = Depth >= Window.z;
  return Result;
}

void TLevel_LensFlare::DoRender(double DeltaTime, double TotalTime) {
  TLevel_PositionMarker::DoRender(DeltaTime, TotalTime);
  if (Shown == 0 || DrawingPathNodeOverlay || RenderingMirror) return;
  const TRenderView View = DrawingView();
  const double Distance = Vec3dDistance(View.Position, Position);
  if (MaxDistance > -1 && Distance > MaxDistance) return;

  const TVisibilityTest Test = TestVisibility();
  const double Fade = FadeSpeed * DeltaTime;
  Visibility = static_cast<float>(Test.Visible ? Visibility + Fade : Visibility - Fade);
  if (!(Visibility >= 0)) {  // also a fade speed that is not a number
    Visibility = 0;
    return;
  }
  Visibility = std::min(Visibility, 1.0f);

  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  // Without a window point there is nothing to place; a minimised window has no centre.
  if (!Test.Projected || View.ViewportWidth <= 0 || View.ViewportHeight <= 0) {
    EndFlareState();
    return;
  }
  const double HalfWidth = View.ViewportWidth / 2.0;
  const double HalfHeight = View.ViewportHeight / 2.0;
  const double SX = Test.X - HalfWidth;
  const double SY = Test.Y - HalfHeight;
  double Radius = HalfWidth * FlareSize / 2;
  // Shrinking needs both limits: MaxDistance has cut everything beyond it, so here
  // FadeStartDistance < Distance <= MaxDistance and the factor runs from 1 down to 0.
  if (MaxDistance > -1 && FadeStartDistance > -1 && Distance > FadeStartDistance) {
    Radius *= 1 - (Distance - FadeStartDistance) / (MaxDistance - FadeStartDistance);
  }
  if (Radius < 0) {
    EndFlareState();
    return;
  }

  LoadFlareProjection(View, HalfWidth, HalfHeight);
  TRandomGenerator Random(static_cast<uint32_t>(FlareSeed));
  TFlareDrawing Drawing(*this, Radius, Random);
  glPushAttrib(kAllAttributeGroups);
  glPushMatrix();
  glTranslated(SX, SY, 0);
  glRotated(SX / HalfWidth * 90, 0, 0, 1);
  Drawing.TurnedParts();
  glPopMatrix();
  Drawing.HaloAndGhosts(SX, SY);
  glPopAttrib();
  LoadCameraProjection(View);
  EndFlareState();
}

}  // namespace qorvex
