// The fog's GL state and what it does to the frame, on the headless context.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "level/fog.h"
#include "recording_node.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using test::ReadFramePixel;
using test::Rgba;

// Colours fill four floats, other settings one, so the array has room for the larger case.
// Elements that GL does not write stay 0, and GetFloat takes the first.
std::array<GLfloat, 4> GetFloats(GLenum Name) {
  std::array<GLfloat, 4> Values{};
  glGetFloatv(Name, Values.data());
  return Values;
}

GLfloat GetFloat(GLenum Name) { return GetFloats(Name)[0]; }

// All values are exact in binary, so the tests can compare what GL returns without a tolerance.
// They also differ from a new fog's defaults, apart from the mode where a test passes 1.
void Enable(TLevel_Fog& Fog, uint8_t Mode) {
  Fog.Enabled = 1;
  Fog.FogColor = {0.25f, 0.5f, 0.75f, 1.0f};
  Fog.FogMode = Mode;
  Fog.FogStart = 3.0f;
  Fog.FogEnd = 40.0f;
  Fog.FogDensity = 0.125f;
}

struct TModeCase {
  uint8_t Mode;
  GLint Expected;
};

class FogModeGl : public test::GlTest, public ::testing::WithParamInterface<TModeCase> {};

TEST_P(FogModeGl, EnabledFogSetsEveryValueAndTheClearColour) {
  TLevel_Fog Fog;
  Enable(Fog, GetParam().Mode);
  Fog.ApplyFog();
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  GLint Mode = 0;
  glGetIntegerv(GL_FOG_MODE, &Mode);
  EXPECT_EQ(Mode, GetParam().Expected);
  const std::array<GLfloat, 4> Colour = {0.25f, 0.5f, 0.75f, 1.0f};
  EXPECT_EQ(GetFloats(GL_FOG_COLOR), Colour);
  // The fog colour becomes the clear colour too, so the empty background matches fully fogged
  // objects.
  EXPECT_EQ(GetFloats(GL_COLOR_CLEAR_VALUE), Colour);
  EXPECT_EQ(GetFloat(GL_FOG_DENSITY), 0.125f);
  EXPECT_EQ(GetFloat(GL_FOG_START), 3.0f);
  EXPECT_EQ(GetFloat(GL_FOG_END), 40.0f);
  // Just the value handed to GL is limited: mode 255 is applied as GL_EXP2, but the field keeps
  // 255 and is saved unchanged.
  EXPECT_EQ(Fog.FogMode, GetParam().Mode);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Bytes past the mode table render as its last entry.
INSTANTIATE_TEST_SUITE_P(Modes, FogModeGl,
                         ::testing::Values(TModeCase{0, GL_LINEAR}, TModeCase{1, GL_EXP},
                                           TModeCase{2, GL_EXP2}, TModeCase{3, GL_EXP2},
                                           TModeCase{255, GL_EXP2}),
                         [](const ::testing::TestParamInfo<TModeCase>& Info) {
                           return "Byte" + std::to_string(Info.param.Mode);
                         });

class FogGl : public test::GlTest {
 protected:
  static Rgba Centre() { return ReadFramePixel(kWidth / 2, kHeight / 2); }
};

TEST_F(FogGl, DisabledFogSwitchesFogOffAndClearsToTransparentBlack) {
  TLevel_Fog Fog;
  // Fog is switched on first, because GL state persists and a context that starts without fog
  // would pass the test by itself.
  Enable(Fog, 1);
  Fog.ApplyFog();
  Fog.Enabled = 0;
  Fog.ApplyFog();
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_EQ(GetFloats(GL_COLOR_CLEAR_VALUE), (std::array<GLfloat, 4>{0, 0, 0, 0}));
}

TEST_F(FogGl, RenderedFogGivesTheClearedFrameItsColour) {
  TLevel_Fog Fog;
  // White is set beforehand, so the transparent black read back must come from DoRender. A new fog
  // is disabled.
  glClearColor(1, 1, 1, 1);
  Fog.DoRender(0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(Centre(), (Rgba{0, 0, 0, 0}));

  Fog.Enabled = 1;
  Fog.FogColor = {0.5f, 0.5f, 0.5f, 1.0f};
  Fog.DoRender(0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  const Rgba Grey = Centre();
  // 0.5 * 255 = 127.5 may be stored as 127 or 128, hence the tolerance of 1.
  EXPECT_TRUE(test::NearRgba(Grey, Rgba{128, 128, 128, 255}, 1)) << Grey;
}

TEST_F(FogGl, ChildrenRenderBeforeTheFogIsApplied) {
  test::TNodeLog Log;  // outlives the fog, whose child logs its destruction
  TLevel_Fog Fog;
  Enable(Fog, 1);
  // Starts as true, so the check below also fails if the child is never rendered.
  bool FogOnForChild = true;
  test::AddRecording(Fog, "child", Log)->OnRender = [&](test::TRecordingNode&) {
    FogOnForChild = glIsEnabled(GL_FOG);
  };
  Fog.DoRender(0, 0);
  EXPECT_EQ(Log.Calls, (std::vector<std::string>{"child.DoRender", "child.AfterRender"}));
  EXPECT_FALSE(FogOnForChild);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
}

TEST_F(FogGl, LinearFogBlendsAQuadByItsEyeDistance) {
  // Red linear fog from 0 to 2: a white quad one unit in front of the eye is half fogged.
  TLevel_Fog Fog;
  Fog.Enabled = 1;
  Fog.FogColor = {1.0f, 0.0f, 0.0f, 1.0f};
  Fog.FogMode = 0;
  Fog.FogStart = 0.0f;
  Fog.FogEnd = 2.0f;
  Fog.DoRender(0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  // glOrtho multiplies the current matrix, so this relies on the projection being the identity at
  // the start of the test.
  glOrtho(-1, 1, -1, 1, 0.5, 10);
  glMatrixMode(GL_MODELVIEW);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glVertex3f(-0.5f, -0.5f, -1.0f);
  glVertex3f(0.5f, -0.5f, -1.0f);
  glVertex3f(0.5f, 0.5f, -1.0f);
  glVertex3f(-0.5f, 0.5f, -1.0f);
  glEnd();
  const Rgba Quad = Centre();
  // At distance 1 the fog factor is (2 - 1) / (2 - 0) = 0.5. White and red mix to (1, 0.5, 0.5),
  // which is 255, 127.5, 127.5 in bytes.
  EXPECT_TRUE(test::NearRgba(Quad, Rgba{255, 128, 128, 255}, 1)) << Quad;
  // The quad covers the middle half of each axis, so this corner shows the clear colour alone.
  EXPECT_EQ(ReadFramePixel(1, 1), (Rgba{255, 0, 0, 255}));
}

}  // namespace
}  // namespace qorvex
