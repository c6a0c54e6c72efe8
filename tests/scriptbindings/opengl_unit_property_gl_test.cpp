// Seeded random scripts of the unit "Qor_OpenGL" (valid and invalid enumerants, extreme values,
// now and then a NaN that ends the run) interleaved with engine-style balanced pushes, pops and
// capability changes inside a frame: after the frame's end the state the guard keeps is what it
// was before the frame and GL reports no error.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl_frame_hooks.h"
#include "scriptbindings/script_gl_guard.h"
#include "support/gl_script_fixture.h"

namespace qorvex::test {
namespace {

constexpr int kSequences = 500;
constexpr int kCalls = 200;
// "Test_GL_Engine"(Action * kEngineActions + Index).
constexpr int32_t kEngineActions = 1000;

// The engine between script calls: model-view pushes it pops later, capability changes it
// undoes later; Unwind balances what is still open.
class TEngineSim {
 public:
  explicit TEngineSim(GLint BaseDepth) : BaseDepth_(BaseDepth) {}

  void Step(int32_t Code) {
    const int32_t Index = Code % kEngineActions;
    switch (Code / kEngineActions) {
      case 0:
        if (GLInteger(GL_MODELVIEW_STACK_DEPTH) < GLInteger(GL_MAX_MODELVIEW_STACK_DEPTH)) {
          InModelView([Index] {
            glPushMatrix();
            glTranslatef(static_cast<float>(Index), 1, 2);
          });
          ++Pushes_;
        }
        break;
      case 1:
        if (Pushes_ > 0) Pop();
        break;
      case 2: {
        const auto Caps = ScriptGLCapabilities();
        const GLenum Cap = Caps[static_cast<size_t>(Index) % Caps.size()];
        const bool Was = glIsEnabled(Cap) == GL_TRUE;
        Set(Cap, !Was);
        Changes_.emplace_back(Cap, Was);
        break;
      }
      default:
        if (!Changes_.empty()) Undo();
        break;
    }
  }

  void Unwind() {
    while (!Changes_.empty()) Undo();
    while (Pushes_ > 0) Pop();
  }

 private:
  template <class F>
  static void InModelView(F Action) {
    const GLint Mode = GLInteger(GL_MATRIX_MODE);
    glMatrixMode(GL_MODELVIEW);
    Action();
    glMatrixMode(static_cast<GLenum>(Mode));
  }
  static void Set(GLenum Cap, bool On) {
    if (On) {
      glEnable(Cap);
    } else {
      glDisable(Cap);
    }
  }
  // The engine pops its entry, or whatever a script left on top of it, never below the frame's.
  void Pop() {
    --Pushes_;
    InModelView([this] {
      if (GLInteger(GL_MODELVIEW_STACK_DEPTH) > BaseDepth_) glPopMatrix();
    });
  }
  void Undo() {
    Set(Changes_.back().first, Changes_.back().second);
    Changes_.pop_back();
  }

  GLint BaseDepth_;
  int Pushes_ = 0;
  std::vector<std::pair<GLenum, bool>> Changes_;
};

TEngineSim* ActiveEngine = nullptr;

// One random script of kCalls calls; Open tracks whether a begin is open, so that engine steps
// come only between begin and end pairs, as the engine's own drawing does.
class TScriptWriter {
 public:
  explicit TScriptWriter(uint32_t Seed) : Random_(Seed) {}

  std::string Write() {
    std::string Text;
    for (int Call = 0; Call < kCalls; ++Call) Text += Next() + ";\r\n";
    return Text;
  }

 private:
  int Pick(int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random_); }

  std::string Enum() {
    static const std::vector<int64_t> Values{
        GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE, GL_COLOR, GL_POINTS, GL_LINES, GL_TRIANGLES,
        GL_QUADS, GL_POLYGON, 10, -1, 12345, 2147483647, -2147483647, GL_BLEND, GL_FOG,
        GL_LIGHTING, GL_DEPTH_TEST, GL_CULL_FACE, GL_COLOR_MATERIAL, GL_TEXTURE_2D,
        GL_TEXTURE_GEN_S, GL_LIGHT0, GL_LIGHT0 + 7, GL_LIGHT0 + 8, GL_CLIP_PLANE0 + 5,
        GL_CLIP_PLANE0 + 6, GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_MAP2_VERTEX_3,
        GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR,
        GL_SRC_ALPHA_SATURATE, GL_CONSTANT_ALPHA, GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE0 + 7,
        GL_TEXTURE0 + 8, GL_TEXTURE0 + 31};
    return std::to_string(Values[static_cast<size_t>(Pick(static_cast<int>(Values.size())))]);
  }

  std::string Single() {
    if (Pick(400) == 0) return "Test_GL_NaN";
    static const char* const Values[] = {"0.0", "1.0", "-1.0", "0.5", "2.0", "90.0", "-360.0",
                                         "1.0E30", "-1.0E30", "1.0E-30", "3.0E38", "-3.0E38"};
    if (Pick(3) == 0) {
      return std::to_string(std::uniform_real_distribution<float>(-4.0f, 4.0f)(Random_));
    }
    return Values[Pick(static_cast<int>(std::size(Values)))];
  }

  std::string Singles(int Count) {
    std::string Text;
    for (int Index = 0; Index < Count; ++Index) Text += (Index == 0 ? "" : ", ") + Single();
    return Text;
  }

  std::string Next() {
    if (!Open_ && Pick(8) == 0) {
      return "Test_GL_Engine(" + std::to_string(Pick(4) * kEngineActions + Pick(64)) + ")";
    }
    switch (Pick(19)) {
      case 0: return "glMatrixMode(" + Enum() + ")";
      case 1: return "glLoadIdentity";
      case 2: return "glTranslateF(" + Singles(3) + ")";
      case 3: return "glRotateF(" + Singles(4) + ")";
      case 4: return "glScaleF(" + Singles(3) + ")";
      case 5: {
        const std::string Mode = Enum();
        const int64_t Value = std::stoll(Mode);
        if (Value >= GL_POINTS && Value <= GL_POLYGON) Open_ = true;
        return "glBegin(" + Mode + ")";
      }
      case 6: Open_ = false; return "glEnd";
      case 7: return "glVertex2f(" + Singles(2) + ")";
      case 8: return "glVertex3f(" + Singles(3) + ")";
      case 9: return "glTexCoord2f(" + Singles(2) + ")";
      case 10: return "glMultiTexCoord2f(" + Enum() + ", " + Singles(2) + ")";
      case 11: return "glEnable(" + Enum() + ")";
      case 12: return "glDisable(" + Enum() + ")";
      case 13: return "glPushMatrix";
      case 14: return "glPopMatrix";
      case 15: return "glOrtho(" + Singles(6) + ")";
      case 16: return "glColor3f(" + Singles(3) + ")";
      case 17: return "glColor4f(" + Singles(4) + ")";
      default: return "glBlendFunc(" + Enum() + ", " + Enum() + ")";
    }
  }

  std::mt19937 Random_;
  bool Open_ = false;
};

class OpenGLUnitProperty : public OpenGLScriptTest {};

TEST_F(OpenGLUnitProperty, RandomScriptsLeaveTheFramesStateAsItWas) {
  EngineStep = [](int32_t Code) {
    if (ActiveEngine != nullptr) ActiveEngine->Step(Code);
  };
  for (int Sequence = 0; Sequence < kSequences; ++Sequence) {
    SCOPED_TRACE("seed " + std::to_string(Sequence));
    const std::string Script = TScriptWriter(static_cast<uint32_t>(Sequence)).Write();
    const TGLStateRecord Before = ReadGLState();
    TEngineSim Engine(GLInteger(GL_MODELVIEW_STACK_DEPTH));
    ActiveEngine = &Engine;
    {
      TGLFrameScope Frame;
      ASSERT_TRUE(RunScript(Script));
      Engine.Unwind();
    }
    ActiveEngine = nullptr;
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectSameState(Before, ReadGLState());
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace qorvex::test
