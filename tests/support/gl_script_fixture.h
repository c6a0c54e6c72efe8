// GL tests of the unit "Qor_OpenGL": a fresh 64 x 64 context with the script GL guard armed, a
// binding harness whose scripts use "Qor_OpenGL" and the test unit "Test_GL", and a record of
// the GL state that the guard keeps, read independently of the guard.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/binding_harness.h"
#include "support/gl_test_context.h"

namespace qorvex::test {

// Everything a script can change through the unit, as GL reports it.
struct TGLStateRecord {
  GLint MatrixMode = 0;
  GLint ActiveUnit = 0;
  // Model-view, projection, then each unit's texture stack.
  std::vector<GLint> Depths;
  std::vector<std::array<GLfloat, 16>> Matrices;
  // The guard's capability list, the lights, the clip planes, then each fixed-function unit's.
  std::vector<GLboolean> Capabilities;
  std::array<GLint, 4> Blend{};
  std::array<GLfloat, 4> Color{};
  std::vector<std::array<GLfloat, 4>> TexCoords;
  // Front then back: ambient, diffuse, specular, emission.
  std::vector<std::array<GLfloat, 4>> Material;
};
TGLStateRecord ReadGLState();
GLint GLInteger(GLenum Name);
std::array<GLfloat, 16> GLMatrix(GLenum Name);
void ExpectSameState(const TGLStateRecord& Expected, const TGLStateRecord& Actual);

// "Test_GL": "Test_GL_WaitNextFrame" suspends the calling script until the next resume pass,
// "Test_GL_NaN" answers a quiet NaN, "Test_GL_MaxLights" and "Test_GL_MaxCoords" the context's
// GL_MAX_LIGHTS and GL_MAX_TEXTURE_COORDS, "Test_GL_Engine"(Step) passes Step to EngineStep.
extern void (*EngineStep)(int32_t Step);

class OpenGLScriptTest : public GlTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Compiles and runs a program "Main" that uses "Qor_OpenGL" and "Test_GL": Declarations
  // before its main block, Body inside it. A failure with the compile messages when it did
  // not compile.
  testing::AssertionResult RunScript(const std::string& Body,
                                     const std::string& Declarations = "");

  std::unique_ptr<TBindingHarness> Harness;
};

}  // namespace qorvex::test
