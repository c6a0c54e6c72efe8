// The fog of "Qor_Level" reaches OpenGL only when it is rendered: a script's DoRender applies it
// at once, a setter alone does not.
#include <gtest/gtest.h>

#include <array>

#include "level/fog.h"
#include "level/level.h"
#include "support/gl_test_context.h"
#include "level_units_fixture.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

// Each Run compiles a new Main and fetches the fog again, so what one script set lasts to the next
// only through the fog object of the level.
class LevelUnitsGl : public GlTest {
 protected:
  void Run(const std::string& Body) {
    ASSERT_TRUE(World->RunMain("F: TQor_Level_Fog;", " F := Lv.GetFog;\r\n" + Body))
        << testing::PrintToString(World->Harness.CompileMessages());
    EXPECT_EQ(World->Harness.RunTimeError(), "");
  }
  // Queries with a single value fill the first element and leave the other three at zero, which
  // lets Float share this helper.
  static std::array<GLfloat, 4> Floats(GLenum Name) {
    std::array<GLfloat, 4> Values{};
    glGetFloatv(Name, Values.data());
    return Values;
  }
  static GLfloat Float(GLenum Name) { return Floats(Name)[0]; }

  std::unique_ptr<LevelUnitsWorld> World = std::make_unique<LevelUnitsWorld>();
};

TEST_F(LevelUnitsGl, DoRenderAppliesTheFogAndItsClearColour) {
  glDisable(GL_FOG);
  glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
  Run(" F.SetFogColor(0.25, 0.5, 0.75, 1.0);\r\n F.SetFogMode(0);\r\n F.SetFogStart(1.5);\r\n"
      " F.SetFogEnd(9.0);\r\n F.SetFogDensity(0.125);\r\n F.SetEnabled(True);");
  // After six setter calls the state is still what the test itself set: fog off and a clear colour
  // of 0.5 in all four channels.
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_EQ(Floats(GL_COLOR_CLEAR_VALUE), (std::array<GLfloat, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
  Run(" F.DoRender;");
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  const std::array<GLfloat, 4> Colour{0.25f, 0.5f, 0.75f, 1.0f};
  EXPECT_EQ(Floats(GL_FOG_COLOR), Colour);
  EXPECT_EQ(Floats(GL_COLOR_CLEAR_VALUE), Colour);
  EXPECT_EQ(Float(GL_FOG_MODE), static_cast<GLfloat>(GL_LINEAR));
  EXPECT_EQ(Float(GL_FOG_START), 1.5f);
  EXPECT_EQ(Float(GL_FOG_END), 9.0f);
  EXPECT_EQ(Float(GL_FOG_DENSITY), 0.125f);
  // Modes above 2 draw squared exponential fog.
  Run(" F.SetFogMode(7);\r\n F.DoRender;");
  EXPECT_EQ(Float(GL_FOG_MODE), static_cast<GLfloat>(GL_EXP2));
  // Rendering disabled fog is not a no-op: it switches GL_FOG off and replaces the fog's clear
  // colour with zeros, rather than bringing back the 0.5 from before.
  Run(" F.SetEnabled(False);\r\n F.DoRender;");
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_EQ(Floats(GL_COLOR_CLEAR_VALUE), (std::array<GLfloat, 4>{0, 0, 0, 0}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace qorvex::test
