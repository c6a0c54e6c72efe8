// The unit "Qor_OpenGL" run from scripts through the script manager, inside frames the tests
// open themselves: what each routine does, what the guard refuses (leaving no GL error and no
// change), the begin a returning run leaves open, and the restore at the frame's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl_frame_hooks.h"
#include "support/gl_pixels.h"
#include "support/gl_script_fixture.h"

namespace qorvex::test {
namespace {

// Spells a GL constant as its decimal value, GL_QUADS as 7 for instance, since scripts get no
// names for these constants from the unit.
std::string Num(GLenum Value) { return std::to_string(Value); }

// A full-viewport quad in a colour, as script text.
std::string ScriptQuad(const std::string& Color) {
  // Color must be four comma-separated numbers. With identity matrices the corners at -1 and 1 are
  // the edges of clip space, so the quad covers whichever pixel a test reads back.
  return "glBegin(" + Num(GL_QUADS) + "); glColor4f(" + Color +
         "); glVertex2f(-1.0, -1.0); glVertex2f(1.0, -1.0); glVertex2f(1.0, 1.0);"
         " glVertex2f(-1.0, 1.0); glEnd;";
}

// Draws with direct GL calls, as the engine would. Its glBegin raises GL_INVALID_OPERATION if a
// script's begin is still open, which is how the run-end tests notice one.
void DrawQuad(float Red, float Green, float Blue) {
  glColor3f(Red, Green, Blue);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
}

class OpenGLUnit : public OpenGLScriptTest {};

TEST_F(OpenGLUnit, AQuadWithItsColourAppearsAndScriptConstantsMeetNoDuplicate) {
  TGLFrameScope Frame;
  // The generated unit declares no GL constants, so a script may declare its own.
  ASSERT_TRUE(RunScript("glBegin(GL_QUADS); glColor4f(0.0, 1.0, 0.0, 1.0);"
                        " glVertex2f(-1.0, -1.0); glVertex2f(1.0, -1.0); glVertex2f(1.0, 1.0);"
                        " glVertex2f(-1.0, 1.0); glEnd;",
                        "const GL_QUADS: Integer = " + Num(GL_QUADS) + ";"));
  EXPECT_EQ(Harness->RunTimeError(), "");
  EXPECT_EQ(ReadFramePixel(32, 32), (Rgba{0, 255, 0, 255}));
  // Ended by hand rather than by the scope, so that the error check below also covers whatever GL
  // calls the frame's end makes.
  Frame.End();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Expected is in GL's column-major order, so a translation sits in elements 12 to 14. Matrix is
// the name to query, such as GL_MODELVIEW_MATRIX, not the matrix mode.
struct TMatrixCase {
  const char* Name;
  std::string Script;
  GLenum Matrix;
  std::array<GLfloat, 16> Expected;
};

class OpenGLUnitMatrices : public OpenGLScriptTest,
                           public testing::WithParamInterface<TMatrixCase> {};

TEST_P(OpenGLUnitMatrices, GiveTheMatrixOfTheirGLFunction) {
  TGLFrameScope Frame;
  ASSERT_TRUE(RunScript(GetParam().Script));
  EXPECT_EQ(Harness->RunTimeError(), "");
  const std::array<GLfloat, 16> Actual = GLMatrix(GetParam().Matrix);
  // Compared with a tolerance because the cosine of 90 degrees need not come out as exactly zero
  // in floating point.
  for (size_t Index = 0; Index < 16; ++Index) {
    EXPECT_NEAR(Actual[Index], GetParam().Expected[Index], 1e-6) << Index;
  }
  Frame.End();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each expected matrix assumes the stack's top starts as the identity. For Ortho, x scales by
// 2/(2-0) = 1, y by 2/(4-0) = 0.5 and z by -2/(1+1) = -1, while x and y both shift by -1. In
// PushTranslatePop the pop discards the translation, so only the later scale by 2 remains.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenGLUnitMatrices,
    testing::Values(
        TMatrixCase{"Translate", "glTranslateF(1.0, 2.0, 3.0);", GL_MODELVIEW_MATRIX,
                    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
        TMatrixCase{"Rotate", "glRotateF(90.0, 0.0, 0.0, 1.0);", GL_MODELVIEW_MATRIX,
                    {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        TMatrixCase{"Scale", "glScaleF(2.0, 3.0, 4.0);", GL_MODELVIEW_MATRIX,
                    {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        TMatrixCase{"LoadIdentity",
                    "glTranslateF(5.0, 5.0, 5.0); glScaleF(2.0, 2.0, 2.0); glLoadIdentity;",
                    GL_MODELVIEW_MATRIX, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        TMatrixCase{"Ortho",
                    "glMatrixMode(" + Num(GL_PROJECTION) +
                        "); glOrtho(0.0, 2.0, 0.0, 4.0, -1.0, 1.0);",
                    GL_PROJECTION_MATRIX, {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1}},
        TMatrixCase{"PushTranslatePop",
                    "glPushMatrix; glTranslateF(1.0, 2.0, 3.0); glPopMatrix;"
                    " glScaleF(2.0, 2.0, 2.0);",
                    GL_MODELVIEW_MATRIX, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(OpenGLUnit, MultiTexCoordSetsTheCoordinatesOfItsUnit) {
  TGLFrameScope Frame;
  ASSERT_TRUE(RunScript("glMultiTexCoord2f(" + Num(GL_TEXTURE1) + ", 0.25, 0.5);"
                        " glTexCoord2f(0.75, 1.0);"));
  std::array<GLfloat, 4> Coords{};
  // GL answers this query for the active texture unit, so the test has to switch units before each
  // read. The two components the script does not give default to 0 and 1.
  glActiveTexture(GL_TEXTURE1);
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, Coords.data());
  EXPECT_EQ(Coords, (std::array<GLfloat, 4>{0.25f, 0.5f, 0, 1}));
  // glTexCoord2f sets unit 0, so different values here show that neither call overwrote the
  // other's unit. This also leaves unit 0 active again.
  glActiveTexture(GL_TEXTURE0);
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, Coords.data());
  EXPECT_EQ(Coords, (std::array<GLfloat, 4>{0.75f, 1, 0, 1}));
  Frame.End();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLUnit, BlendFuncOneOneAddsTwoQuads) {
  TGLFrameScope Frame;
  ASSERT_TRUE(RunScript("glEnable(" + Num(GL_BLEND) + "); glBlendFunc(" + Num(GL_ONE) + ", " +
                        Num(GL_ONE) + "); " + ScriptQuad("0.25, 0.0, 0.5, 1.0") +
                        ScriptQuad("0.5, 0.0, 0.0, 1.0")));
  // Over a black background red sums to 0.25 + 0.5 = 0.75, about 191 of 255, and blue stays at
  // 0.5, about 128. Alpha sums to 2 and clamps to 255. The tolerance of 2 absorbs rounding in the
  // framebuffer.
  EXPECT_TRUE(NearRgba(ReadFramePixel(32, 32), Rgba{191, 0, 128, 255}, 2))
      << ReadFramePixel(32, 32);
  Frame.End();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A script that calls every routine with valid arguments.
std::string EveryRoutine() {
  // The push and pop and both begins and ends are balanced, but the capability, blend, colour and
  // texture coordinate changes are not undone, so a script that really ran would leave GL in a
  // different state.
  return "glMatrixMode(" + Num(GL_MODELVIEW) + "); glPushMatrix; glLoadIdentity;"
         " glTranslateF(1.0, 2.0, 3.0); glRotateF(30.0, 0.0, 1.0, 0.0); glScaleF(2.0, 2.0, 2.0);"
         " glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0); glEnable(" + Num(GL_FOG) + "); glDisable(" +
         Num(GL_DITHER) + "); glBlendFunc(" + Num(GL_SRC_ALPHA) + ", " + Num(GL_ONE) + ");"
         " glTexCoord2f(0.5, 0.5); glMultiTexCoord2f(" + Num(GL_TEXTURE1) + ", 0.5, 0.5);"
         " glColor3f(1.0, 0.0, 0.0);" + ScriptQuad("1.0, 1.0, 1.0, 1.0") +
         " glBegin(" + Num(GL_TRIANGLES) + "); glVertex3f(-1.0, -1.0, 0.0);"
         " glVertex3f(1.0, -1.0, 0.0); glVertex3f(0.0, 1.0, 0.0); glEnd; glPopMatrix;";
}

TEST_F(OpenGLUnit, EveryRoutineOutsideAFrameDoesNothing) {
  const TGLStateRecord Before = ReadGLState();
  ASSERT_TRUE(RunScript(EveryRoutine()));
  EXPECT_EQ(Harness->RunTimeError(), "");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ExpectSameState(Before, ReadGLState());
  EXPECT_EQ(ReadFramePixel(32, 32), (Rgba{0, 0, 0, 0}));
}

TEST_F(OpenGLUnit, EveryRoutineWhileAListIsCompiledDoesNothing) {
  TGLFrameScope Frame;
  // Read after the frame opens and before the list is begun, so the comparisons below isolate what
  // the script did.
  const TGLStateRecord Before = ReadGLState();
  const GLuint List = glGenLists(1);
  // GL_COMPILE records commands without executing them, so an unchanged state right after
  // glEndList does not yet prove that the script issued nothing.
  glNewList(List, GL_COMPILE);
  ASSERT_TRUE(RunScript(EveryRoutine()));
  glEndList();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ExpectSameState(Before, ReadGLState());
  // Playing the list back would carry out anything the script had managed to record, so a state
  // that still matches shows the list is empty of such changes.
  glCallList(List);
  glDeleteLists(List, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ExpectSameState(Before, ReadGLState());
  EXPECT_EQ(ReadFramePixel(32, 32), (Rgba{0, 0, 0, 0}));
  Frame.End();
}

struct TRefusalCase {
  const char* Name;
  std::string Script;
  // A capability that GL would accept but the state record does not hold; 0 none.
  GLenum StaysOff = 0;
};

class OpenGLUnitRefusals : public OpenGLScriptTest,
                           public testing::WithParamInterface<TRefusalCase> {};

TEST_P(OpenGLUnitRefusals, LeaveNoErrorAndNoChange) {
  TGLFrameScope Frame;
  const TGLStateRecord Before = ReadGLState();
  ASSERT_TRUE(RunScript(GetParam().Script));
  EXPECT_EQ(Harness->RunTimeError(), "");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Compared while the frame is still open, because after its end the restore could have undone a
  // change and hidden it.
  ExpectSameState(Before, ReadGLState());
  if (GetParam().StaysOff != 0) {
    EXPECT_FALSE(glIsEnabled(GetParam().StaysOff));
  }
  Frame.End();
}

// Several cases sit just past a limit: GL_LIGHT0 plus the light count is the first light that does
// not exist, and 10 is one above GL_POLYGON. In the two cases inside a begin, the first glBegin is
// valid and the final glEnd closes it, so only the call between them is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenGLUnitRefusals,
    testing::Values(
        TRefusalCase{"VertexArray", "glEnable(" + Num(GL_VERTEX_ARRAY) + ");", GL_VERTEX_ARRAY},
        TRefusalCase{"Map2Vertex3", "glEnable(" + Num(GL_MAP2_VERTEX_3) + ");", GL_MAP2_VERTEX_3},
        TRefusalCase{"LightPastMax", "glEnable(" + Num(GL_LIGHT0) + " + Test_GL_MaxLights);"},
        TRefusalCase{"UnknownCap", "glEnable(12345); glDisable(12345);"},
        TRefusalCase{"ColorMatrix", "glMatrixMode(" + Num(GL_COLOR) + ");"},
        TRefusalCase{"BeginTen", "glBegin(10); glVertex3f(1.0, 1.0, 1.0); glEnd;"},
        TRefusalCase{"VertexOutsideBegin", "glVertex3f(1.0, 1.0, 1.0); glVertex2f(1.0, 1.0);"},
        TRefusalCase{"BeginInsideBegin", "glBegin(" + Num(GL_QUADS) + "); glBegin(" +
                                             Num(GL_TRIANGLES) + "); glEnd;"},
        TRefusalCase{"MatrixModeInsideBegin", "glBegin(" + Num(GL_QUADS) + "); glMatrixMode(" +
                                                  Num(GL_PROJECTION) + "); glEnd;"},
        TRefusalCase{"MultiTexCoordPastUnits",
                     "glMultiTexCoord2f(" + Num(GL_TEXTURE0) + " + Test_GL_MaxCoords, 1.0, 1.0);"},
        TRefusalCase{"OrthoLeftIsRight", "glOrtho(1.0, 1.0, -1.0, 1.0, -1.0, 1.0);"},
        TRefusalCase{"PopWithoutPush", "glPopMatrix;"},
        TRefusalCase{"SaturateAsDestination",
                     "glBlendFunc(" + Num(GL_ONE) + ", " + Num(GL_SRC_ALPHA_SATURATE) + ");"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(OpenGLUnit, PushesStopAtTheStacksMaximumDepth) {
  TGLFrameScope Frame;
  const GLint Max = GLInteger(GL_MAX_MODELVIEW_STACK_DEPTH);
  // The stack starts at depth 1, so Max - 1 pushes fit and the last four are refused. With a
  // maximum of 32, the loop makes 35 pushes and 31 take effect.
  ASSERT_TRUE(RunScript("for I := 1 to " + std::to_string(Max + 3) + " do glPushMatrix;",
                        "var I: Integer;"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(GLInteger(GL_MODELVIEW_STACK_DEPTH), Max);
  Frame.End();
  EXPECT_EQ(GLInteger(GL_MODELVIEW_STACK_DEPTH), 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLUnit, APopDoesNotTakeTheEnginesEntryPushedOverTheScripts) {
  TGLFrameScope Frame;
  ASSERT_TRUE(RunScript("glPushMatrix; glTranslateF(1.0, 0.0, 0.0);"));
  glPushMatrix();
  // Gives the engine's entry a matrix unlike the script's, so a wrongly accepted pop would show in
  // the matrix as well as in the depth.
  glLoadIdentity();
  glScalef(3, 3, 3);
  const std::array<GLfloat, 16> Engine = GLMatrix(GL_MODELVIEW_MATRIX);
  ASSERT_TRUE(RunScript("glPopMatrix;"));
  // Depth 3 is the base entry, the script's push and the engine's push; the script's pop must
  // leave all three.
  EXPECT_EQ(GLInteger(GL_MODELVIEW_STACK_DEPTH), 3);
  EXPECT_EQ(GLMatrix(GL_MODELVIEW_MATRIX), Engine);
  // Once the engine popped its own entry, the script's is on top again.
  glPopMatrix();
  ASSERT_TRUE(RunScript("glPopMatrix;"));
  EXPECT_EQ(GLInteger(GL_MODELVIEW_STACK_DEPTH), 1);
  Frame.End();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct TRunEndCase {
  const char* Name;
  std::string After;  // what the script does after its glBegin
};

class OpenGLUnitRunEnd : public OpenGLScriptTest,
                         public testing::WithParamInterface<TRunEndCase> {};

// The script returns without having reached a glEnd, and the direct drawing that follows must
// still work: no GL error, and a blue pixel rather than a lost quad.
TEST_P(OpenGLUnitRunEnd, LeavesNoBeginOpen) {
  TGLFrameScope Frame;
  ASSERT_TRUE(RunScript("glBegin(" + Num(GL_TRIANGLES) + "); glVertex2f(0.0, 0.0);" +
                        GetParam().After));
  DrawQuad(0, 0, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(ReadFramePixel(32, 32), (Rgba{0, 0, 255, 255}));
  Frame.End();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Three ways to return with the begin open: the script simply finishes, a NaN argument stops it
// with a run-time error, or it waits for the next frame with its glEnd still to come.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenGLUnitRunEnd,
    testing::Values(TRunEndCase{"Ends", ""},
                    TRunEndCase{"FailsWithARunTimeError", "glVertex2f(Test_GL_NaN, 0.0);"},
                    TRunEndCase{"WaitsForTheNextFrame", "Test_GL_WaitNextFrame; glEnd;"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(OpenGLUnit, TheFrameEndRestoresWhatScriptsChanged) {
  // Taken before the frame opens, since this is the state its end has to bring back.
  const TGLStateRecord Before = ReadGLState();
  TGLFrameScope Frame;
  ASSERT_TRUE(RunScript(
      "glPushMatrix; glPushMatrix; glPushMatrix; glPopMatrix; glTranslateF(4.0, 5.0, 6.0);"
      " glMatrixMode(" + Num(GL_PROJECTION) + "); glScaleF(2.0, 2.0, 2.0); glPushMatrix;"
      " glLoadIdentity;"
      " glEnable(" + Num(GL_FOG) + "); glEnable(" + Num(GL_LIGHTING) + "); glDisable(" +
      Num(GL_DEPTH_TEST) + "); glBlendFunc(" + Num(GL_DST_COLOR) + ", " + Num(GL_ZERO) + ");"
      " glColor4f(0.5, 0.25, 1.0, 0.5); glEnable(" + Num(GL_COLOR_MATERIAL) + ");"
      " glMatrixMode(" + Num(GL_TEXTURE) + "); glRotateF(45.0, 0.0, 0.0, 1.0);"
      " glMultiTexCoord2f(" + Num(GL_TEXTURE2) + ", 3.0, 4.0);"));
  // Three pushes and one pop from depth 1 give 3. These checks prove the script's changes took
  // effect, without which the comparison after the frame would pass trivially.
  EXPECT_EQ(GLInteger(GL_MODELVIEW_STACK_DEPTH), 3);
  EXPECT_EQ(GLInteger(GL_MATRIX_MODE), GL_TEXTURE);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  Frame.End();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ExpectSameState(Before, ReadGLState());
}

TEST_F(OpenGLUnit, StateNoScriptTouchedKeepsTheEnginesValue) {
  glEnable(GL_DEPTH_TEST);
  TGLFrameScope Frame;
  // The engine's own changes during the frame stay.
  glEnable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The skybox: the engine turns depth testing off while it draws, the skybox's script turns it
  // off again, the engine turns it back on.
  glDisable(GL_DEPTH_TEST);
  // Depth testing is already off when the script disables it. The frame's end must not bring back
  // that passing off value, because the engine has turned it on again since.
  ASSERT_TRUE(RunScript("glDisable(" + Num(GL_DEPTH_TEST) + ");"));
  glEnable(GL_DEPTH_TEST);
  Frame.End();
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(GLInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(OpenGLUnit, OnlyTheOutermostFrameEndRestores) {
  TGLFrameScope Outer;
  TGLFrameScope Inner;
  ASSERT_TRUE(RunScript("glEnable(" + Num(GL_FOG) + "); glPushMatrix;"));
  // Ending the nested frame leaves the script's fog and pushed matrix in place, so the depth is
  // still 2 until the outer frame ends.
  Inner.End();
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  EXPECT_EQ(GLInteger(GL_MODELVIEW_STACK_DEPTH), 2);
  Outer.End();
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_EQ(GLInteger(GL_MODELVIEW_STACK_DEPTH), 1);
  // Between frames the routines do nothing again.
  ASSERT_TRUE(RunScript("glEnable(" + Num(GL_FOG) + ");"));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(OpenGLUnit, TheFrameHooksBracketTheGuard) {
  ASSERT_NE(GLFrameHooks().Begin, nullptr);
  {
    // No explicit End here: leaving the block closes the frame, and fog must be off afterwards.
    TGLFrameScope Frame;
    ASSERT_TRUE(RunScript("glEnable(" + Num(GL_FOG) + ");"));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
  }
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(OpenGLUnit, AFrameWhoseContextWasReleasedEndsWithoutGLCalls) {
  {
    TGLFrameScope Frame;
    ASSERT_TRUE(RunScript("glEnable(" + Num(GL_FOG) + "); glBegin(" + Num(GL_LINES) + ");"
                          " glVertex2f(0.0, 0.0); Test_GL_WaitNextFrame;"));
    // The scope now closes with no current context, so its end cannot restore anything. Fog
    // therefore stays on in the context, which is what the check after MakeCurrent looks for.
    context().Release();
  }
  context().MakeCurrent();
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  // The next frame starts afresh.
  {
    // This frame starts with fog on, left over from the abandoned one, so its end must turn fog
    // back on after the script disables it.
    TGLFrameScope Frame;
    ASSERT_TRUE(RunScript("glDisable(" + Num(GL_FOG) + ");"));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
  }
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace qorvex::test
