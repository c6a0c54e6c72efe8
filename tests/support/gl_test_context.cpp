#include "support/gl_test_context.h"

#include <epoxy/egl.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace qorvex::test {

struct GlTestContext::Handles {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

namespace {

[[noreturn]] void Fail(const std::string& what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  throw std::runtime_error("headless GL: " + what + " failed (EGL error " + code + ")");
}

EGLDisplay OpenSurfacelessDisplay() {
  // The surfaceless platform needs neither X nor a DRM device; llvmpipe renders into memory.
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) Fail("eglGetPlatformDisplayEXT(surfaceless)");
  if (!eglInitialize(display, nullptr, nullptr)) Fail("eglInitialize");
  return display;
}

}  // namespace

GlTestContext::GlTestContext(int width, int height)
    : handles_(std::make_unique<Handles>()), width_(width), height_(height) {
  Handles& h = *handles_;
  h.display = OpenSurfacelessDisplay();
  if (!eglBindAPI(EGL_OPENGL_API)) Fail("eglBindAPI(OpenGL)");

  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  if (!eglChooseConfig(h.display, configAttributes, &config, 1, &configCount) || configCount < 1)
    Fail("eglChooseConfig");

  const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  h.context = eglCreateContext(h.display, config, EGL_NO_CONTEXT, contextAttributes);
  if (h.context == EGL_NO_CONTEXT) Fail("eglCreateContext");

  const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  h.surface = eglCreatePbufferSurface(h.display, config, surfaceAttributes);
  if (h.surface == EGL_NO_SURFACE) Fail("eglCreatePbufferSurface");
  MakeCurrent();
  glViewport(0, 0, width, height);
}

GlTestContext::~GlTestContext() {
  Handles& h = *handles_;
  eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (h.surface != EGL_NO_SURFACE) eglDestroySurface(h.display, h.surface);
  if (h.context != EGL_NO_CONTEXT) eglDestroyContext(h.display, h.context);
  // The display stays initialised: Mesa keeps one per process, and terminating it while another
  // test context of the same process exists would pull it from under that one.
}

void GlTestContext::MakeCurrent() {
  Handles& h = *handles_;
  if (!eglMakeCurrent(h.display, h.surface, h.surface, h.context)) Fail("eglMakeCurrent");
}

void GlTestContext::Release() {
  eglMakeCurrent(handles_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void GlTest::SetUp() {
  context_ = std::make_unique<GlTestContext>(kWidth, kHeight);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void GlTest::TearDown() {
  context_.reset();
}

}  // namespace qorvex::test
