// The animated menu background drawn on a 128 x 96 EGL context with a host that sets up a 4/3
// perspective of its field of view: the two additive layers' colours, the coverage of the
// frame, texture 0, and the state and field of view left as they were.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "gui/menu_background.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/recording_viewer.h"

namespace qorvex {
namespace {

// Draws the menu background off screen and checks it by reading pixels back. SetUp clears the
// frame to black and sets the projection and model-view that the background is drawn under; each
// test then calls Init, Update and Draw in that order. The colour tests compare the centre pixel
// with a colour worked out on the CPU from the same Time, and require that no pixel stays black.
// The state test records GL settings, matrices and the host's field of view around the same calls.
constexpr int kFrameWidth = 128;
constexpr int kFrameHeight = 96;
constexpr double kHostFieldOfView = 60;

class MenuBackgroundGlTest : public testing::Test {
 protected:
  void SetUp() override {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    host.SetupProjection(-1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -0.9f);
    // Cleared after the set-up's own projection call, so the count the state test expects covers
    // the test's calls alone.
    host.projections = 0;
  }
  void TearDown() override {
    // Runs while the context member still lives; 0 means the test made no texture. The member
    // holds one name, so a test calls OneColourTexture once.
    if (texture != 0) glDeleteTextures(1, &texture);
  }

  // A 4 x 4 texture of one colour.
  GLuint OneColourTexture(uint8_t R, uint8_t G, uint8_t B) {
    std::vector<uint8_t> Pixels;
    for (int Index = 0; Index < 16; ++Index) Pixels.insert(Pixels.end(), {R, G, B, 255});
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture has a single level, and GL's default minifying filter wants mipmaps, without
    // which the texture would be incomplete and not sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
  }

  // The centre pixel the two layers give for a texture colour C (0..1 per channel) at Time.
  static test::Rgba ExpectedCentre(const std::array<double, 3>& C, double Time) {
    const double First[3] = {0.65098, 0.79216, 0.94118};
    const double Second[3] = {0.21961, 0.52941, 0.87059};
    const double D = TMenuManager_Background::SecondLayerFactor(Time);
    uint8_t Channels[3];
    for (int Index = 0; Index < 3; ++Index) {
      const double A = C[Index] * First[Index];
      // The first layer counts squared and the second scaled by the pulse D. A white texture at
      // time 0 has D = 0.1, so red is 0.65098 * 0.65098 + 0.21961 * 0.1 = 0.4457, which rounds to
      // 114. The clamp matches the frame buffer, which saturates: blue passes 1 once D exceeds
      // about 0.13.
      const double Value = std::clamp(A * A + C[Index] * Second[Index] * D, 0.0, 1.0);
      Channels[Index] = static_cast<uint8_t>(Value * 255 + 0.5);
    }
    return {Channels[0], Channels[1], Channels[2], 255};
  }

  static test::Rgba Centre() {
    test::Rgba Pixel = test::ReadFramePixel(kFrameWidth / 2, kFrameHeight / 2);
    Pixel.a = 255;
    return Pixel;
  }

  // Whether every pixel of the frame has some colour.
  static bool EveryPixelLit() {
    std::vector<uint8_t> Pixels(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4);
    glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    for (size_t Index = 0; Index < Pixels.size(); Index += 4) {
      // Relies on SetUp's black clear: an all-zero pixel is one that the layers left without
      // colour.
      if (Pixels[Index] == 0 && Pixels[Index + 1] == 0 && Pixels[Index + 2] == 0) return false;
    }
    return true;
  }

  // Made first and destroyed last, so the members below live within the context's lifetime.
  test::GlTestContext context{kFrameWidth, kFrameHeight};
  test::RecordingHost host{kFrameWidth, kFrameHeight, kHostFieldOfView};
  TMenuManager_Background background{host};
  GLuint texture = 0;
};

struct DrawCase {
  uint8_t r, g, b;
  double totalTime;
};

class MenuBackgroundColourTest : public MenuBackgroundGlTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(MenuBackgroundColourTest, TheLayersAddUpAtTheCentreAndCoverTheFrame) {
  const DrawCase& Case = GetParam();
  background.Init(OneColourTexture(Case.r, Case.g, Case.b));
  background.Update(Case.totalTime);
  background.Draw();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Takes the background's own Time, in milliseconds, and not totalTime, which is in seconds.
  const test::Rgba Expected = ExpectedCentre({Case.r / 255.0, Case.g / 255.0, Case.b / 255.0}, background.Time);
  EXPECT_TRUE(test::NearRgba(Centre(), Expected, 2)) << Centre() << " expected " << Expected;
  EXPECT_TRUE(EveryPixelLit());
}

// The times spread over the pulse: 0 s gives a factor of 0.1, 5.5 s about 0.55 (1750 * pi is 5498
// ms) and 11 s about 1 (3500 * pi is 10996 ms).
INSTANTIATE_TEST_SUITE_P(Colours, MenuBackgroundColourTest,
                         testing::Values(DrawCase{255, 255, 255, 0}, DrawCase{200, 120, 60, 1.234},
                                         DrawCase{90, 160, 250, 11}, DrawCase{255, 255, 255, 5.5}));

TEST_F(MenuBackgroundGlTest, TextureZeroDrawsTheLayersInTheirColours) {
  background.Init(0);
  background.Update(2);
  background.Draw();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // White stands in for the texture: a factor of 1 leaves each layer its own colour.
  const test::Rgba Expected = ExpectedCentre({1, 1, 1}, background.Time);
  EXPECT_TRUE(test::NearRgba(Centre(), Expected, 2)) << Centre() << " expected " << Expected;
  EXPECT_TRUE(EveryPixelLit());
}

TEST_F(MenuBackgroundGlTest, StateMatricesAndFieldOfViewAreLeftAsTheyWere) {
  glDepthMask(GL_TRUE);
  // Blending starts off and with a function that is not additive, so a Draw that left its own
  // blending behind would fail below.
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  std::array<float, 16> ModelViewBefore{}, ProjectionBefore{};
  glGetFloatv(GL_MODELVIEW_MATRIX, ModelViewBefore.data());
  glGetFloatv(GL_PROJECTION_MATRIX, ProjectionBefore.data());

  background.Init(OneColourTexture(255, 255, 255));
  background.Update(3);
  background.Draw();

  GLboolean DepthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &DepthMask);
  EXPECT_EQ(DepthMask, GL_TRUE);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint Source = 0, Destination = 0;
  glGetIntegerv(GL_BLEND_SRC, &Source);
  glGetIntegerv(GL_BLEND_DST, &Destination);
  EXPECT_EQ(Source, GL_SRC_ALPHA);
  EXPECT_EQ(Destination, GL_ONE_MINUS_SRC_ALPHA);
  GLint MatrixMode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &MatrixMode);
  EXPECT_EQ(MatrixMode, GL_MODELVIEW);
  std::array<float, 16> ModelViewAfter{}, ProjectionAfter{};
  glGetFloatv(GL_MODELVIEW_MATRIX, ModelViewAfter.data());
  glGetFloatv(GL_PROJECTION_MATRIX, ProjectionAfter.data());
  // Exact equality: undoing a transform by its inverse could leave rounding errors and fail here.
  EXPECT_EQ(ModelViewAfter, ModelViewBefore);
  EXPECT_EQ(ProjectionAfter, ProjectionBefore);

  // The order matters: first the background's own angle, then the host's back.
  EXPECT_EQ(host.fieldOfViewSets, (std::vector<double>{TMenuManager_Background::kFieldOfView, kHostFieldOfView}));
  EXPECT_EQ(host.GetFieldOfView(), kHostFieldOfView);
  EXPECT_EQ(host.projections, 2);
}

}  // namespace
}  // namespace qorvex
