/*
 * Runs test scripts against a live GL context and records GL state for comparison before and
 * after. SetUp creates the context, then the harness with the test unit, then arms the guard;
 * TearDown goes the other way. Script calls reach the running test through two file-level
 * pointers, WaitManager and EngineStep, because the bound routines are free functions without a
 * fixture argument. ReadGLState queries GL itself, and ExpectSameState compares two such records.
 */
#include "support/gl_script_fixture.h"

#include <algorithm>
#include <limits>

#include "scriptbindings/binding_rows.h"
#include "scriptbindings/script_gl_guard.h"

namespace qorvex::test {

// Set by a test that wants to act in the middle of a script; TearDown clears it, so no step
// carries over into the next test. While null, the script's call does nothing.
void (*EngineStep)(int32_t Step) = nullptr;

namespace {

// Borrowed from the fixture's harness and valid only between SetUp and TearDown.
TQorScript_ScriptManager* WaitManager = nullptr;

void WaitNextFrame() {
  if (WaitManager != nullptr) WaitManager->WaitForNextFrame();
}
float QuietNaN() { return std::numeric_limits<float>::quiet_NaN(); }
int32_t MaxLights() { return GLInteger(GL_MAX_LIGHTS); }
int32_t MaxCoords() { return GLInteger(GL_MAX_TEXTURE_COORDS); }
void Engine(int32_t Step) {
  if (EngineStep != nullptr) EngineStep(Step);
}

const TScriptBindingUnit& TestGLBindingUnit() {
  // One static unit for the whole process, so the pointer handed to each test's harness stays
  // valid after that harness is gone.
  static const TScriptBindingUnit Unit(
      "Test_Script_inc_GL", "Test_GL",
      {Free<&WaitNextFrame>("Test_GL_WaitNextFrame"), Free<&QuietNaN>("Test_GL_NaN"),
       Free<&MaxLights>("Test_GL_MaxLights"), Free<&MaxCoords>("Test_GL_MaxCoords"),
       Free<&Engine>("Test_GL_Engine", "Step")},
      {}, &RegisterBindingUnit<&TestGLBindingUnit>);
  return Unit;
}

}  // namespace

GLint GLInteger(GLenum Name) {
  GLint Value = 0;
  glGetIntegerv(Name, &Value);
  return Value;
}

std::array<GLfloat, 16> GLMatrix(GLenum Name) {
  std::array<GLfloat, 16> Value{};
  glGetFloatv(Name, Value.data());
  return Value;
}

// Entries are appended in a fixed order, so two records of the same context can be compared index
// by index.
TGLStateRecord ReadGLState() {
  TGLStateRecord State;
  glGetIntegerv(GL_MATRIX_MODE, &State.MatrixMode);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &State.ActiveUnit);
  const auto ReadStack = [&State](GLenum DepthName, GLenum MatrixName) {
    State.Depths.push_back(GLInteger(DepthName));
    State.Matrices.push_back(GLMatrix(MatrixName));
  };
  ReadStack(GL_MODELVIEW_STACK_DEPTH, GL_MODELVIEW_MATRIX);
  ReadStack(GL_PROJECTION_STACK_DEPTH, GL_PROJECTION_MATRIX);
  for (GLenum Cap : ScriptGLCapabilities()) State.Capabilities.push_back(glIsEnabled(Cap));
  for (GLint Light = 0; Light < GLInteger(GL_MAX_LIGHTS); ++Light) {
    State.Capabilities.push_back(glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + Light)));
  }
  for (int Plane = 0; Plane < kScriptGLClipPlanes; ++Plane) {
    State.Capabilities.push_back(glIsEnabled(static_cast<GLenum>(GL_CLIP_PLANE0 + Plane)));
  }
  const GLint Units = GLInteger(GL_MAX_TEXTURE_UNITS);
  const GLint Coords = GLInteger(GL_MAX_TEXTURE_COORDS);
  // The two limits can differ, so the loop runs to the larger and each query is held to its own
  // range. With 4 units and 8 coordinate sets, units 4 to 7 add a texture stack and coordinates
  // but no capabilities.
  for (GLint Unit = 0; Unit < std::max(Units, Coords); ++Unit) {
    // Texture matrices, coordinates and unit capabilities are read for the active unit, hence the
    // switch.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + Unit));
    if (Unit < Units) {
      for (GLenum Cap : ScriptGLUnitCapabilities()) State.Capabilities.push_back(glIsEnabled(Cap));
    }
    if (Unit < Coords) {
      ReadStack(GL_TEXTURE_STACK_DEPTH, GL_TEXTURE_MATRIX);
      State.TexCoords.emplace_back();
      glGetFloatv(GL_CURRENT_TEXTURE_COORDS, State.TexCoords.back().data());
    }
  }
  // Puts back the unit saved at the start, so taking a record does not change the state it
  // records.
  glActiveTexture(static_cast<GLenum>(State.ActiveUnit));
  glGetIntegerv(GL_BLEND_SRC_RGB, &State.Blend[0]);
  glGetIntegerv(GL_BLEND_DST_RGB, &State.Blend[1]);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &State.Blend[2]);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &State.Blend[3]);
  glGetFloatv(GL_CURRENT_COLOR, State.Color.data());
  for (GLenum Face : {GL_FRONT, GL_BACK}) {
    for (GLenum Param : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION}) {
      State.Material.emplace_back();
      glGetMaterialfv(Face, Param, State.Material.back().data());
    }
  }
  return State;
}

// Expectations are not fatal, so one call reports every group that differs. Floats are compared
// exactly, and a NaN in either record counts as a difference even when both hold it.
void ExpectSameState(const TGLStateRecord& Expected, const TGLStateRecord& Actual) {
  EXPECT_EQ(Expected.MatrixMode, Actual.MatrixMode);
  EXPECT_EQ(Expected.ActiveUnit, Actual.ActiveUnit);
  EXPECT_EQ(Expected.Depths, Actual.Depths);
  EXPECT_EQ(Expected.Matrices, Actual.Matrices);
  EXPECT_EQ(Expected.Capabilities, Actual.Capabilities);
  EXPECT_EQ(Expected.Blend, Actual.Blend);
  EXPECT_EQ(Expected.Color, Actual.Color);
  EXPECT_EQ(Expected.TexCoords, Actual.TexCoords);
  EXPECT_EQ(Expected.Material, Actual.Material);
}

void OpenGLScriptTest::SetUp() {
  GlTest::SetUp();
  Harness = std::make_unique<TBindingHarness>(
      std::vector<const TScriptBindingUnit*>{&TestGLBindingUnit()});
  WaitManager = &Harness->Manager;
  ScriptGLGuard().Arm();
}

void OpenGLScriptTest::TearDown() {
  // Cleared before the harness that owns the manager goes; the harness in turn goes while the
  // context still exists.
  WaitManager = nullptr;
  EngineStep = nullptr;
  Harness.reset();
  GlTest::TearDown();
}

testing::AssertionResult OpenGLScriptTest::RunScript(const std::string& Body,
                                                     const std::string& Declarations) {
  if (Harness->Run("unit Main;\r\nuses Qor_OpenGL, Test_GL;\r\n" + Declarations +
                   "\r\nbegin\r\n" + Body + "\r\nend.\r\n")) {
    return testing::AssertionSuccess();
  }
  testing::AssertionResult Failure = testing::AssertionFailure();
  for (const std::string& Message : Harness->CompileMessages()) Failure << Message << "\n";
  return Failure;
}

}  // namespace qorvex::test
