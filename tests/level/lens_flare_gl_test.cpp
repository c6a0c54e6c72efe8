// Lens flares on a live 64 x 64 context with a 90-degree camera at the origin looking down -z:
// visibility and fading, the distance limits, the parts and their vertex counts, repeatable
// shapes, and the render state a flare leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/random_generator.h"
#include "core/render_view.h"
#include "level/lens_flare.h"
#include "platform/gl_projection.h"
#include "polygon_records.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

using test::ReadFramePixel;

constexpr double kFrame = 1.0 / 60;
constexpr int32_t kMaxInt32 = 2147483647;

std::vector<uint8_t> ReadFrame(int Width, int Height) {
  std::vector<uint8_t> Pixels(static_cast<size_t>(Width) * Height * 4);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  return Pixels;
}

bool IsCleared(const std::vector<uint8_t>& Pixels) {
  for (uint8_t Byte : Pixels)
    if (Byte != 0) return false;
  return true;
}

class LensFlareGl : public test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    Saved_.Save(RenderedVertexCount, DrawingPathNodeOverlay, RenderingMirror);
    View.FieldOfView = 90;
    View.ViewportWidth = kWidth;
    View.ViewportHeight = kHeight;
    View.Near = 0.5;
    View.Far = 5000;
    View.Matrix = Matrix4fIdentity();
    DrawingPathNodeOverlay = false;
    RenderingMirror = false;
    LoadCamera();
    Flare.Visibility = 1;
  }
  // The projection the render window sets every frame, and the camera's view matrix.
  void LoadCamera() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, View.ViewportWidth, View.ViewportHeight);
    MultiplyPerspective(View.FieldOfView, View.Aspect, View.Near, View.Far);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(View.Matrix.data());
  }
  // The eye-space point that the identity camera shows at window (X, Y), Distance ahead.
  static TVec3d AtWindow(double X, double Y, double Distance) {
    return {(X / (kWidth / 2.0) - 1) * Distance, (Y / (kHeight / 2.0) - 1) * Distance, -Distance};
  }
  // A quad over the window rectangle X0..X1, Y0..Y1 at Distance ahead, into the depth buffer
  // only.
  static void DrawOccluder(double X0, double X1, double Y0, double Y1, double Distance) {
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_QUADS);
    for (const auto& [X, Y] : {std::pair{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}}) {
      const TVec3d P = AtWindow(X, Y, Distance);
      glVertex3d(P.x, P.y, P.z);
    }
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
  }
  // One frame of DeltaTime; the vertices it sent.
  int32_t Frame(double DeltaTime = kFrame) {
    const int32_t Before = RenderedVertexCount;
    Flare.DoRender(DeltaTime, 0);
    return RenderedVertexCount - Before;
  }
  // A cleared frame buffer, one frame, and what it shows.
  std::vector<uint8_t> Picture() {
    glClear(GL_COLOR_BUFFER_BIT);
    Frame();
    return ReadFrame(kWidth, kHeight);
  }

  // The camera, square, the drawing view of every test.
  TRenderView View;
  const TDrawingViewScope Drawing{View};
  TLevel_LensFlare Flare;

 private:
  test::ScopedValues Saved_;
};

// A recording stand-in for the engine's visibility test.
struct TRecordingTest {
  bool Answer = true;
  std::vector<const TLevel_LensFlare*> Senders;
  std::vector<bool> Entered;
  TLevel_LensFlare::TVisibilityEvent Event() {
    return [this](TLevel_LensFlare& Sender, bool& Visible) {
      Senders.push_back(&Sender);
      Entered.push_back(Visible);
      Visible = Answer;
    };
  }
};

TEST_F(LensFlareGl, OutsideTheViewportFadesOutInTwentyFrames) {
  TRecordingTest Recorder;
  Flare.OnVisibilityTest = Recorder.Event();
  Flare.SetPosition(AtWindow(-10, 32, 5));
  const TLevel_LensFlare::TVisibilityTest Seen = Flare.TestVisibility();
  EXPECT_TRUE(Seen.Projected);
  EXPECT_FALSE(Seen.Visible);
  float Previous = Flare.Visibility;
  for (int Index = 1; Index <= 19; ++Index) {
    EXPECT_GT(Frame(), 0) << "frame " << Index;
    EXPECT_LT(Flare.Visibility, Previous);
    Previous = Flare.Visibility;
  }
  Frame();
  EXPECT_EQ(Frame(), 0) << "frame 21";
  EXPECT_EQ(Flare.Visibility, 0.0f);
  EXPECT_TRUE(Recorder.Senders.empty());
}

TEST_F(LensFlareGl, InsideTheViewportTheEventDecides) {
  DrawOccluder(0, kWidth, 0, kHeight, 1);  // the depth test alone would hide it
  Flare.SetPosition(AtWindow(32, 32, 5));
  for (bool Answer : {true, false}) {
    TRecordingTest Recorder;
    Recorder.Answer = Answer;
    Flare.OnVisibilityTest = Recorder.Event();
    EXPECT_EQ(Flare.TestVisibility().Visible, Answer);
    ASSERT_EQ(Recorder.Senders.size(), 1u);
    EXPECT_EQ(Recorder.Senders[0], &Flare);
    EXPECT_TRUE(Recorder.Entered[0]);
  }
}

struct TDepthCase {
  const char* Name;
  double WindowX;
  double OccluderX0, OccluderX1;  // window columns covered; equal for none
  bool Visible;
};
void PrintTo(const TDepthCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LensFlareDepthTest : public LensFlareGl, public ::testing::WithParamInterface<TDepthCase> {};

TEST_P(LensFlareDepthTest, DepthBufferDecidesWithoutTheEvent) {
  const TDepthCase& Case = GetParam();
  if (Case.OccluderX0 != Case.OccluderX1) DrawOccluder(Case.OccluderX0, Case.OccluderX1, 0, kHeight, 2);
  Flare.SetPosition(AtWindow(Case.WindowX, 32.5, 5));
  const TLevel_LensFlare::TVisibilityTest Seen = Flare.TestVisibility();
  EXPECT_NEAR(Seen.X, Case.WindowX, 1e-9);
  EXPECT_NEAR(Seen.Y, 32.5, 1e-9);
  EXPECT_EQ(Seen.Visible, Case.Visible);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LensFlareDepthTest,
    ::testing::Values(TDepthCase{"EmptyDepthBufferShows", 32.5, 0, 0, true},
                      TDepthCase{"NearerQuadHides", 32.5, 20, 44, false},
                      TDepthCase{"QuadBesideTheScreenPointDoesNot", 32.5, 40, 64, true},
                      TDepthCase{"LastColumnCountsForAPointRoundingPastIt", 63.6, 63, 64, false},
                      TDepthCase{"LastColumnFreeAtTheEdge", 63.6, 0, 63, true}),
    [](const ::testing::TestParamInfo<TDepthCase>& Info) { return std::string(Info.param.Name); });

TEST_F(LensFlareGl, QuadBehindTheFlareDoesNotHideIt) {
  DrawOccluder(0, kWidth, 0, kHeight, 8);
  Flare.SetPosition(AtWindow(32.5, 32.5, 5));
  EXPECT_TRUE(Flare.TestVisibility().Visible);
}

TEST_F(LensFlareGl, PointInTheCameraPlaneIsHiddenAndDrawsNothing) {
  TRecordingTest Recorder;
  Flare.OnVisibilityTest = Recorder.Event();
  Flare.SetPosition({1, 0, 0});
  const TLevel_LensFlare::TVisibilityTest Seen = Flare.TestVisibility();
  EXPECT_FALSE(Seen.Projected);
  EXPECT_FALSE(Seen.Visible);
  EXPECT_EQ(Frame(), 0);
  EXPECT_FLOAT_EQ(Flare.Visibility, 0.95f);
  EXPECT_TRUE(IsCleared(ReadFrame(kWidth, kHeight)));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(Recorder.Senders.empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LensFlareGl, VisibilityRisesByFadeSpeedAndStopsAtOne) {
  Flare.Visibility = 0;
  Flare.SetPosition(AtWindow(32, 32, 5));
  Frame(0.1);
  EXPECT_FLOAT_EQ(Flare.Visibility, 0.3f);
  Frame(1);
  EXPECT_EQ(Flare.Visibility, 1.0f);
}

TEST_F(LensFlareGl, FadedColourScalesOnlyTheAlphaBelowFullVisibility) {
  GLfloat Color[4] = {};
  for (const auto& [Visibility, Alpha] : {std::pair{0.5f, 0.4f}, {1.0f, 0.8f}}) {
    Flare.Visibility = Visibility;
    Flare.SetFadedColor({0.25f, 0.5f, 0.75f, 0.8f});
    glGetFloatv(GL_CURRENT_COLOR, Color);
    EXPECT_FLOAT_EQ(Color[0], 0.25f);
    EXPECT_FLOAT_EQ(Color[2], 0.75f);
    EXPECT_FLOAT_EQ(Color[3], Alpha);
  }
}

TEST_F(LensFlareGl, MaxDistanceCutsTheFlare) {
  Flare.MaxDistance = 10;
  Flare.Visibility = 0.5f;
  Flare.SetPosition(AtWindow(32, 32, 10.5));
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Flare.Visibility, 0.5f);
  Flare.SetPosition(AtWindow(32, 32, 9));
  EXPECT_GT(Frame(), 0);
}

// A glow-only flare of one opaque white at the view's centre, full radius 16 pixels.
class LensFlareRadius : public LensFlareGl {
 protected:
  void SetUp() override {
    LensFlareGl::SetUp();
    Flare.FlareParts = TLevel_LensFlare::kGlow;
    Flare.FlareSize = 1;
    Flare.GlowColors = {TVec4f{1, 1, 1, 1}, TVec4f{1, 1, 1, 1}};
  }
  // The frame of the flare Distance ahead.
  std::vector<uint8_t> DrawAt(double Distance) {
    Flare.SetPosition({0, 0, -Distance});
    return Picture();
  }
  // Whether the pixel Offset columns right of the centre is lit.
  static bool Lit(int Offset) { return ReadFramePixel(32 + Offset, 32).r > 200; }
};

TEST_F(LensFlareRadius, HalfwayBetweenFadeStartAndMaxDistanceHalvesTheGlow) {
  Flare.FadeStartDistance = 5;
  Flare.MaxDistance = 10;
  DrawAt(4);
  EXPECT_TRUE(Lit(6));
  EXPECT_TRUE(Lit(11));
  EXPECT_FALSE(Lit(17));
  DrawAt(7.5);
  EXPECT_TRUE(Lit(6));
  EXPECT_FALSE(Lit(9));
  EXPECT_FALSE(Lit(11));
}

TEST_F(LensFlareRadius, WithoutMaxDistanceFadeStartShrinksNothing) {
  Flare.FadeStartDistance = 5;
  Flare.MaxDistance = -1;
  const std::vector<uint8_t> Near = DrawAt(4);
  EXPECT_TRUE(Lit(11));
  EXPECT_FALSE(Lit(17));
  EXPECT_EQ(DrawAt(1000), Near);
}

// The parts of FlareParts with N segments, R rays and G ghosts, and the vertices each sends.
struct TPartsCase {
  uint8_t Parts;
  int32_t Vertices;
};
void PrintTo(const TPartsCase& Case, std::ostream* Out) {
  *Out << "parts " << int{Case.Parts} << ", " << Case.Vertices << " vertices";
}

constexpr int32_t N = 8;  // segments
constexpr int32_t kRays = 5;
constexpr int32_t kGhosts = 4;

class LensFlareParts : public LensFlareGl, public ::testing::WithParamInterface<TPartsCase> {};

TEST_P(LensFlareParts, EachPartSendsItsVertices) {
  Flare.Segments = N;
  Flare.RayCount = kRays;
  Flare.GhostCount = kGhosts;
  Flare.FlareParts = GetParam().Parts;
  Flare.SetPosition(AtWindow(40, 36, 5));
  EXPECT_EQ(Frame(), GetParam().Vertices);
  EXPECT_FALSE(IsCleared(ReadFrame(kWidth, kHeight)));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, LensFlareParts,
    ::testing::Values(TPartsCase{1, N + 2}, TPartsCase{2, 8 * N}, TPartsCase{4, 2 * kRays},
                      TPartsCase{8, 2 * (20 * N + 1)}, TPartsCase{16, (N + 2) + 4 * N + kGhosts * (N + 2)},
                      TPartsCase{31, (N + 2) + 8 * N + 2 * kRays + 2 * (20 * N + 1) + (N + 2) + 4 * N +
                                         kGhosts * (N + 2)}));

TEST_F(LensFlareGl, HugeStoredCountsDrawWithinTheLimits) {
  TLevel_LensFlare Stored;
  Stored.Segments = kMaxInt32;
  Stored.RayCount = kMaxInt32;
  Stored.GhostCount = kMaxInt32;
  Stored.SetPosition(AtWindow(40, 36, 5));
  ASSERT_TRUE(test::LoadNode(Flare, test::SaveNode(Stored)));
  EXPECT_EQ(Flare.Segments, kMaxInt32);
  Flare.Visibility = 1;
  constexpr int32_t Limit = 256;
  EXPECT_EQ(Frame(), (Limit + 2) + 8 * Limit + 2 * Limit + 2 * (20 * Limit + 1) + (Limit + 2) +
                         4 * Limit + Limit * (Limit + 2));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LensFlareGl, RayWidthGlCannotTakeRaisesNoError) {
  Flare.FlareParts = TLevel_LensFlare::kRays;
  Flare.SetPosition(AtWindow(32, 32, 5));
  for (float Width : {0.0f, -2.0f}) {
    Flare.RayWidth = Width;
    EXPECT_EQ(Frame(), 2 * Flare.RayCount);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << Width;
  }
}

TEST_F(LensFlareGl, NoSegmentsDrawOneSegment) {
  Flare.Segments = 0;
  Flare.FlareParts = TLevel_LensFlare::kGlow;
  Flare.SetPosition(AtWindow(32, 32, 5));
  EXPECT_EQ(Frame(), 3);
}

class LensFlareShapes : public LensFlareGl {
 protected:
  void SetUp() override {
    LensFlareGl::SetUp();
    Flare.FlareParts = TLevel_LensFlare::kRays | TLevel_LensFlare::kStreaks | TLevel_LensFlare::kHaloAndGhosts;
    Flare.FlareSize = 1.5f;
    Flare.Segments = 16;
    Flare.SetPosition(AtWindow(44, 40, 5));
  }
};

TEST_F(LensFlareShapes, RepeatEveryFrameWithoutTouchingTheSharedRandomSequence) {
  const uint32_t Saved = RandomGenerator.Seed();
  RandomGenerator.SetSeed(12345);
  const std::vector<uint8_t> First = Picture();
  EXPECT_EQ(RandomGenerator.Seed(), 12345u);
  RandomGenerator.NextFraction();
  const std::vector<uint8_t> Second = Picture();
  RandomGenerator.SetSeed(Saved);
  EXPECT_FALSE(IsCleared(First));
  EXPECT_EQ(First, Second);
  Flare.FlareSeed += 1;
  EXPECT_NE(Picture(), First);
}

TEST_F(LensFlareShapes, NoRaysStillDrawTheRayOffsetSoStreaksAndGhostsKeepTheirShapes) {
  // Rays of no colour under the default blending leave the cleared frame as it was.
  Flare.RayColors = {TVec4f{0, 0, 0, 0}, TVec4f{0, 0, 0, 0}};
  const std::vector<uint8_t> WithRays = Picture();
  for (int32_t Count : {0, -3}) {
    Flare.RayCount = Count;
    EXPECT_EQ(Picture(), WithRays) << Count;
  }
}

struct TSkipCase {
  const char* Name;
  uint8_t Shown;
  bool Overlay;
  bool Mirror;
};
void PrintTo(const TSkipCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LensFlareSkipped : public LensFlareGl, public ::testing::WithParamInterface<TSkipCase> {};

TEST_P(LensFlareSkipped, DrawsNothingAndKeepsItsVisibility) {
  Flare.Shown = GetParam().Shown;
  DrawingPathNodeOverlay = GetParam().Overlay;
  RenderingMirror = GetParam().Mirror;
  Flare.Visibility = 0.5f;
  Flare.SetPosition(AtWindow(32, 32, 5));
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Flare.Visibility, 0.5f);
  EXPECT_TRUE(IsCleared(ReadFrame(kWidth, kHeight)));
}

INSTANTIATE_TEST_SUITE_P(Flags, LensFlareSkipped,
                         ::testing::Values(TSkipCase{"NotShown", 0, false, false},
                                           TSkipCase{"PathNodeOverlay", 1, true, false},
                                           TSkipCase{"MirrorPass", 1, false, true}),
                         [](const ::testing::TestParamInfo<TSkipCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// The camera moved back by 1 and turned, so the view matrix is no identity.
class LensFlareState : public LensFlareGl {
 protected:
  void SetUp() override {
    LensFlareGl::SetUp();
    View.FieldOfView = 75;
    View.Matrix = Matrix4fRotationY(0.2f);
    View.Matrix[14] = -1;
    LoadCamera();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    Flare.SetPosition({0.5, 0.2, -4});
  }
  void ExpectFrameState() const {
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    TMatrix4d Expected{};
    ASSERT_TRUE(PerspectiveMatrix(75, 1.0, View.Near, View.Far, Expected));
    TMatrix4d Projection{};
    TMatrix4f ModelView{};
    glGetDoublev(GL_PROJECTION_MATRIX, Projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, ModelView.data());
    for (int Index = 0; Index < 16; ++Index) {
      EXPECT_NEAR(Projection[Index], Expected[Index], 1e-6 * (1 + std::fabs(Expected[Index]))) << Index;
    }
    EXPECT_EQ(ModelView, View.Matrix);
    GLint Viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, Viewport);
    EXPECT_EQ(Viewport[2], kWidth);
    EXPECT_EQ(Viewport[3], kHeight);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
};

TEST_F(LensFlareState, AfterADrawnFlare) {
  EXPECT_GT(Frame(), 0);
  ExpectFrameState();
}

TEST_F(LensFlareState, AfterAFlareSkippedAtANegativeGlowRadius) {
  Flare.FlareSize = -1;
  EXPECT_EQ(Frame(), 0);
  EXPECT_TRUE(IsCleared(ReadFrame(kWidth, kHeight)));
  ExpectFrameState();
}

TEST_F(LensFlareGl, ZeroSizeViewportDrawsNothingButStillFades) {
  Flare.SetPosition(AtWindow(32, 32, 5));
  for (const auto& [Width, Height] : {std::pair{0, kHeight}, {kWidth, 0}}) {
    View.ViewportWidth = Width;
    View.ViewportHeight = Height;
    Flare.Visibility = 0.5f;
    EXPECT_EQ(Frame(), 0);
    EXPECT_FLOAT_EQ(Flare.Visibility, 0.55f);
    EXPECT_TRUE(IsCleared(ReadFrame(kWidth, kHeight)));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
}  // namespace qorvex
