/*
 * Drives a TOpenGLRenderWindow through the offscreen fixture and checks its context setup, frame
 * timing, event order, projection, vsync and sharing of GL objects. A test sets fields and events,
 * calls CreateContext, often renders, and then reads the outcome from GL queries, the window's
 * getters or lists that the events filled. The timing and vsync tests replace the counter and the
 * swap interval with objects they control. The frame hooks and the list of render contexts outlive
 * a window, so tests put the hooks back and expect the list to be empty when they start.
 */
#include "platform/opengl_render_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "glu_perspective_reference.h"
#include "offscreen_window.h"
#include "platform/gl_frame_hooks.h"
#include "platform/gl_texture_support.h"
#include "support/gl_pixels.h"

namespace qorvex::test {
namespace {

using RenderWindowTest = OffscreenWindowTest;

TEST_F(RenderWindowTest, CreateContextSetsUpTheContextOnce) {
  TOpenGLRenderWindow window(64, 48);
  int created = 0;
  window.OnOpenGLCreated = [&](TOpenGLRenderWindow& sender) {
    EXPECT_EQ(&sender, &window);
    EXPECT_TRUE(sender.HasContext());
    ++created;
  };
  window.CreateContext("OpenGL32.dll", "GLU32.dll");
  ASSERT_TRUE(window.HasContext());
  EXPECT_TRUE(IsGLContextCurrent());
  EXPECT_EQ(created, 1);

  // GL starts with the depth test off, GL_LESS as its function and a clear alpha of 0, so these
  // checks pass only if CreateContext changed them. A clear depth of 1 is also GL's own default.
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint value = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 0);
  EXPECT_EQ(clear[1], 0);
  EXPECT_EQ(clear[2], 0);
  EXPECT_EQ(clear[3], 1);
  GLfloat depth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_EQ(depth, 1);
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
  EXPECT_EQ(value, GL_NICEST);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 48);
  glGetIntegerv(GL_MATRIX_MODE, &value);
  EXPECT_EQ(value, GL_MODELVIEW);
  // Index 0 holds only if no context from an earlier test is still in the shared list.
  EXPECT_EQ(RenderContextList().IndexOf(window.Context()), 0);

  window.CreateContext("", "");
  EXPECT_EQ(created, 1);

  window.ReleaseContext();
  EXPECT_FALSE(window.HasContext());
  EXPECT_FALSE(IsGLContextCurrent());
  EXPECT_EQ(RenderContextList().Count(), 0);
}

TEST_F(RenderWindowTest, FrameTimesComeFromTheCounter) {
  SteppedCounter counter;
  TOpenGLRenderWindow window(32, 32);
  window.SetPerformanceCounter(counter.Function());
  std::vector<std::pair<double, double>> reported;  // (total, delta) given to OnRender
  window.OnRender = [&](TOpenGLRenderWindow&, double total, double delta) {
    reported.emplace_back(total, delta);
  };
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());

  counter.AdvanceSeconds(3);  // time before the first frame does not count
  // The first frame has no earlier one to measure from, so it reports 0 and takes the counter's
  // present value as its start.
  window.Render();
  EXPECT_EQ(window.DeltaTime(), 0);
  EXPECT_EQ(window.TotalTime(), 0);
  EXPECT_EQ(window.FrameStartCounter(), counter.now);

  counter.AdvanceSeconds(0.25);
  window.Render();
  EXPECT_DOUBLE_EQ(window.DeltaTime(), 0.25);
  EXPECT_DOUBLE_EQ(window.TotalTime(), 0.25);
  EXPECT_EQ(window.CurrentFrameCounter(), counter.now);

  counter.AdvanceSeconds(0.5);
  window.Render();
  EXPECT_DOUBLE_EQ(window.DeltaTime(), 0.5);
  EXPECT_DOUBLE_EQ(window.TotalTime(), 0.75);

  counter.AdvanceSeconds(10);  // a pause, e.g. loading
  // ResetTimer moves the point the next delta is measured from but keeps the total: 0.75 + 0.125
  // gives 0.875. Without it this frame would report a delta of 10.125.
  window.ResetTimer();
  counter.AdvanceSeconds(0.125);
  window.Render();
  EXPECT_DOUBLE_EQ(window.DeltaTime(), 0.125);
  EXPECT_DOUBLE_EQ(window.TotalTime(), 0.875);

  ASSERT_EQ(reported.size(), 4u);
  EXPECT_EQ(reported[0], std::make_pair(0.0, 0.0));
  EXPECT_DOUBLE_EQ(reported[1].first, 0.25);
  EXPECT_DOUBLE_EQ(reported[1].second, 0.25);
  EXPECT_DOUBLE_EQ(reported[3].first, 0.875);
  EXPECT_DOUBLE_EQ(reported[3].second, 0.125);
}

// FrameCount tells finished frames: in the first frame OnBeforeRender and OnRender still see 0 and
// OnAfterRender sees 1, so the count rises between the last two.
TEST_F(RenderWindowTest, AFrameRaisesItsEventsInOrderAndCountsAfterTheSwap) {
  TOpenGLRenderWindow window(32, 32);
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());
  std::vector<std::string> steps;
  window.OnBeforeRender = [&](TOpenGLRenderWindow& w) {
    steps.push_back("before " + std::to_string(w.FrameCount()));
  };
  window.OnRender = [&](TOpenGLRenderWindow& w, double, double) {
    steps.push_back("render " + std::to_string(w.FrameCount()));
  };
  window.OnAfterRender = [&](TOpenGLRenderWindow& w) {
    steps.push_back("after " + std::to_string(w.FrameCount()));
  };
  window.Render();
  window.Render();
  EXPECT_EQ(steps, (std::vector<std::string>{"before 0", "render 0", "after 1", "before 1",
                                             "render 1", "after 2"}));
  EXPECT_EQ(window.FrameCount(), 2);
}

// Lives at namespace scope because the hook lambdas capture nothing. Entries stay from one test to
// the next, so a test that runs after another has to clear it before rendering.
std::vector<std::string> HookSteps;

TEST_F(RenderWindowTest, TheFrameHooksBracketTheFrameBeforeTheSwap) {
  // The hooks do not belong to a window, so a copy is kept and put back after the frame; otherwise
  // later tests would go on writing to HookSteps.
  const TGLFrameHooks Installed = GLFrameHooks();
  GLFrameHooks() = {[] { HookSteps.push_back("begin"); }, [] { HookSteps.push_back("end"); }};
  TOpenGLRenderWindow window(32, 32);
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());
  window.OnBeforeRender = [](TOpenGLRenderWindow&) { HookSteps.push_back("before"); };
  window.OnRender = [](TOpenGLRenderWindow&, double, double) { HookSteps.push_back("render"); };
  window.OnAfterRender = [](TOpenGLRenderWindow&) { HookSteps.push_back("after"); };
  window.Render();
  GLFrameHooks() = Installed;
  EXPECT_EQ(HookSteps,
            (std::vector<std::string>{"begin", "before", "render", "end", "after"}));
}

// Lets the captureless hooks reach the window under test. RenderingStep dereferences it without a
// check, so it must point to a live window before a frame is rendered.
TOpenGLRenderWindow* HookedWindow = nullptr;

// Records Name with whether the hooked window renders.
void RenderingStep(const char* Name) {
  HookSteps.push_back(Name + std::string(HookedWindow->IsRendering() ? " 1" : " 0"));
}

TEST_F(RenderWindowTest, IsRenderingSpansTheFrameWithItsHooksAndEndsAlsoWhenItRaises) {
  const TGLFrameHooks Installed = GLFrameHooks();
  TOpenGLRenderWindow window(32, 32);
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());
  HookedWindow = &window;
  HookSteps.clear();
  GLFrameHooks() = {[] { RenderingStep("begin"); }, [] { RenderingStep("end"); }};
  window.OnBeforeRender = [](TOpenGLRenderWindow&) { RenderingStep("before"); };
  window.OnAfterRender = [](TOpenGLRenderWindow&) { RenderingStep("after"); };
  // A frame rendered inside the frame leaves the outer one rendering.
  bool Nested = false;
  // The inner Render raises this same event again. Nested makes that second pass return after its
  // own step; without it the calls would recurse without end.
  window.OnRender = [&](TOpenGLRenderWindow& w, double, double) {
    RenderingStep("render");
    if (Nested) return;
    Nested = true;
    w.Render();
    // A plain flag cleared by the inner frame would record "back 0" here, so the state has to
    // survive a nested frame.
    RenderingStep("back");
  };
  EXPECT_FALSE(window.IsRendering());
  window.Render();
  EXPECT_FALSE(window.IsRendering());
  // Three steps of the outer frame, five of the whole inner frame, then three of the outer one
  // again. OnAfterRender still counts as part of the frame.
  EXPECT_EQ(HookSteps, (std::vector<std::string>{"begin 1", "before 1", "render 1", "begin 1",
                                                 "before 1", "render 1", "end 1", "after 1",
                                                 "back 1", "end 1", "after 1"}));

  // The exception has to leave Render, and the rendering state has to be reset on the way out, or
  // the window would seem to render from then on.
  window.OnRender = [](TOpenGLRenderWindow&, double, double) { throw std::runtime_error("x"); };
  EXPECT_THROW(window.Render(), std::runtime_error);
  EXPECT_FALSE(window.IsRendering());
  GLFrameHooks() = Installed;
  HookedWindow = nullptr;
}

TEST_F(RenderWindowTest, ClearsAndLoadsTheIdentityOnlyWhenAsked) {
  TOpenGLRenderWindow window(16, 16);
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());
  Rgba seen;
  GLdouble modelView[16] = {};
  window.OnRender = [&](TOpenGLRenderWindow&, double, double) {
    // Pixel and matrix are taken before the translation below, so they show what Render itself
    // left. The translation by 5 ends up in element 12 of the column-major matrix.
    seen = ReadFramePixel(8, 8);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glTranslated(5, 0, 0);  // left for the next frame
  };

  glClearColor(0, 1, 0, 1);
  window.Render();
  EXPECT_EQ(seen, (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(modelView[12], 0);

  glClearColor(1, 0, 0, 1);
  // The red clear colour is set but not used: without the clear the green of the first frame
  // remains, and without the identity its translation of 5 does.
  window.DoClearBuffers = false;
  window.DoLoadIdentity = false;
  window.Render();
  EXPECT_EQ(seen, (Rgba{0, 255, 0, 255})) << "the last frame's pixels stay";
  EXPECT_EQ(modelView[12], 5);

  window.DoClearBuffers = true;
  window.Render();
  EXPECT_EQ(seen, (Rgba{255, 0, 0, 255}));
}

// A window without a context: Render and SetupProjection must not reach GL at all (a GL call
// without a current context aborts inside the loader).
void ExpectNothingWithoutAContext(TOpenGLRenderWindow& window) {
  int events = 0;
  window.OnOpenGLCreated = [&](TOpenGLRenderWindow&) { ++events; };
  window.OnBeforeRender = [&](TOpenGLRenderWindow&) { ++events; };
  window.OnRender = [&](TOpenGLRenderWindow&, double, double) { ++events; };
  EXPECT_NO_THROW(window.CreateContext("OpenGL32.dll", "GLU32.dll"));
  EXPECT_FALSE(window.HasContext());
  window.Render();
  window.SetupProjection(-1, -1);
  window.SetVSyncMode(TVSyncMode::vsmNoSync);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(window.FrameCount(), 0);
  EXPECT_EQ(RenderContextList().Count(), 0);
}

TEST_F(RenderWindowTest, AVideoDriverWithoutGLGivesAWindowWithoutContext) {
  // SDL picks its video driver when the video subsystem starts, so the variable has to be set
  // before the window is built.
  environment_.Set("SDL_VIDEODRIVER", "dummy");
  TOpenGLRenderWindow window(32, 32);
  ASSERT_NE(window.Handle(), nullptr);
  ExpectNothingWithoutAContext(window);
}

TEST_F(RenderWindowTest, APixelFormatThatCannotBeHadGivesNoContext) {
  TOpenGLRenderWindow window(32, 32);
  // The depth size has to be set before CreateContext asks for a pixel format. No format offers 64
  // bits here, so creation fails.
  window.ZBits = 64;
  ExpectNothingWithoutAContext(window);
}

std::vector<double> ProjectionMatrix() {
  std::vector<double> m(16);
  glGetDoublev(GL_PROJECTION_MATRIX, m.data());
  return m;
}

void ExpectMatrixNear(const std::vector<double>& actual, const TGLMatrix4d& expected) {
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "element " << i;
}

TEST_F(RenderWindowTest, ProjectionUsesTheFixedRatioOrTheClientSize) {
  TOpenGLRenderWindow window(1280, 720);
  window.FieldOfView = 65;
  window.MinDepthBuffer = 0.1;
  window.MaxDepthBuffer = 128;
  window.FixedScreenRatio = true;
  window.ScreenRatio = 4.0f / 3.0f;
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());
  // The fixed ratio of 4:3 wins over the client's 1280 / 720, about 1.78, while the viewport still
  // covers the whole client area.
  ExpectMatrixNear(ProjectionMatrix(), GluPerspectiveReference(65, 4.0 / 3.0, 0.1, 128));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1280);
  EXPECT_EQ(viewport[3], 720);

  window.FixedScreenRatio = false;
  // An argument of -1 stands for the client's own side, so the ratio becomes 1280 / 720.
  window.SetupProjection(-1, -1);
  ExpectMatrixNear(ProjectionMatrix(), GluPerspectiveReference(65, 1280.0 / 720.0, 0.1, 128));

  // Sides given by the caller replace the client size for both the ratio, 320 / 240, and the
  // viewport.
  window.SetupProjection(320, 240);
  ExpectMatrixNear(ProjectionMatrix(), GluPerspectiveReference(65, 320.0 / 240.0, 0.1, 128));
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 240);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(RenderWindowTest, AHeightOfZeroGivesFiniteProjections) {
  TOpenGLRenderWindow window(64, 64);
  window.CreateContext("", "");
  ASSERT_TRUE(window.HasContext());
  window.SetupProjection(640, 0);  // a minimised window
  const std::vector<double> minimised = ProjectionMatrix();
  for (double element : minimised) EXPECT_TRUE(std::isfinite(element));
  // Dividing 640 by 0 would give an infinite ratio. The expected ratio is 1, not the 640 that a
  // height raised to 1 would give; the other arguments are the window's defaults.
  ExpectMatrixNear(minimised, GluPerspectiveReference(45, 1, 0.001, 128));

  window.FixedScreenRatio = true;  // with the default ScreenRatio 0: no projection at all
  window.SetupProjection(0, 0);
  for (double element : ProjectionMatrix()) EXPECT_TRUE(std::isfinite(element));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct RecordingSwapInterval {
  int interval = 1;
  int reads = 0;
  std::vector<int> sets;
  TSwapIntervalControl Control() {
    return {[this] {
              ++reads;
              return interval;
            },
            [this](int value) {
              sets.push_back(value);
              interval = value;
              return true;
            }};
  }
};

TEST_F(RenderWindowTest, VSyncModeSetsTheIntervalOnlyWhenItDiffers) {
  TOpenGLRenderWindow window(16, 16);
  RecordingSwapInterval swap;
  window.SetSwapIntervalControl(swap.Control());
  window.SetVSyncMode(TVSyncMode::vsmNoSync);  // stored only: no context yet
  window.SetVSyncMode(TVSyncMode::vsmSync);
  EXPECT_EQ(swap.reads, 0);

  window.CreateContext("", "");  // applies vsmSync while the interval is 1
  ASSERT_TRUE(window.HasContext());
  // The current interval is read once and already matches, so nothing is written.
  EXPECT_EQ(swap.reads, 1);
  EXPECT_TRUE(swap.sets.empty());

  // The first call finds 1 and writes 0; the second finds 0 and writes nothing, which leaves a
  // single entry.
  window.SetVSyncMode(TVSyncMode::vsmNoSync);
  window.SetVSyncMode(TVSyncMode::vsmNoSync);
  EXPECT_EQ(swap.sets, std::vector<int>{0});
  window.SetVSyncMode(TVSyncMode::vsmSync);
  EXPECT_EQ(swap.sets, (std::vector<int>{0, 1}));
  EXPECT_EQ(window.VSyncMode(), TVSyncMode::vsmSync);
}

// A texture made in the window's context (created here).
GLuint TextureInNewContext(TOpenGLRenderWindow& window) {
  window.CreateContext("", "");
  EXPECT_TRUE(window.HasContext());
  GLuint texture = 0;
  glGenTextures(1, &texture);
  // glGenTextures only reserves a name. It becomes a texture object at the first bind, and
  // glIsTexture is false until then.
  glBindTexture(GL_TEXTURE_2D, texture);
  const uint8_t pixel[4] = {1, 2, 3, 4};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

TEST_F(RenderWindowTest, ASecondWindowSharesTheObjectsOfTheFirst) {
  TOpenGLRenderWindow first(16, 16);
  const GLuint texture = TextureInNewContext(first);

  TOpenGLRenderWindow second(16, 16);
  second.CreateContext("", "");
  ASSERT_TRUE(second.HasContext());
  ASSERT_NE(second.Context(), first.Context());
  EXPECT_EQ(SDL_GL_GetCurrentContext(), second.Context());
  // The query runs in the second context, so true means that the texture of the first is visible
  // there.
  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_EQ(RenderContextList().Count(), 2);
  EXPECT_EQ(RenderContextList().IndexOf(second.Context()), 1);

  first.ReleaseContext();
  EXPECT_EQ(RenderContextList().IndexOf(second.Context()), 0);
  second.MakeCurrent();
  EXPECT_TRUE(glIsTexture(texture)) << "the object lives on in the sharing context";
}

TEST_F(RenderWindowTest, AContextMadeWithoutTheListSharesNothing) {
  // The control case for the test above.
  TOpenGLRenderWindow first(16, 16);
  const GLuint texture = TextureInNewContext(first);
  // A new context finds the one to share with through this list. With the first taken out, the
  // second starts with its own objects.
  RenderContextList().Remove(first.Context());
  TOpenGLRenderWindow second(16, 16);
  second.CreateContext("", "");
  ASSERT_TRUE(second.HasContext());
  EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
}  // namespace qorvex::test
