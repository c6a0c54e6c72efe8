#include "platform/headless_gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace qorvex {

struct THeadlessGLContext::THandles {
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLContext Context = EGL_NO_CONTEXT;
  EGLSurface Surface = EGL_NO_SURFACE;
};

namespace {

[[noreturn]] void Fail(const std::string& What) {
  char Code[16];
  std::snprintf(Code, sizeof Code, "0x%04X", static_cast<unsigned>(eglGetError()));
  throw std::runtime_error("headless GL: " + What + " failed (EGL error " + Code + ")");
}

EGLDisplay OpenSurfacelessDisplay() {
  // The surfaceless platform needs neither X nor a DRM device; llvmpipe renders into memory.
  EGLDisplay Display =
      eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (Display == EGL_NO_DISPLAY) Fail("eglGetPlatformDisplayEXT(surfaceless)");
  if (!eglInitialize(Display, nullptr, nullptr)) Fail("eglInitialize");
  return Display;
}

}  // namespace

THeadlessGLContext::THeadlessGLContext(int Width, int Height)
    : Handles_(std::make_unique<THandles>()), Width_(Width), Height_(Height) {
  THandles& H = *Handles_;
  H.Display = OpenSurfacelessDisplay();
  if (!eglBindAPI(EGL_OPENGL_API)) Fail("eglBindAPI(OpenGL)");

  const EGLint ConfigAttributes[] = {
      EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
      EGL_GREEN_SIZE,   8,               EGL_BLUE_SIZE,       8,              EGL_ALPHA_SIZE, 8,
      EGL_DEPTH_SIZE,   24,              EGL_STENCIL_SIZE,    8,              EGL_NONE};
  EGLConfig Config = nullptr;
  EGLint ConfigCount = 0;
  if (!eglChooseConfig(H.Display, ConfigAttributes, &Config, 1, &ConfigCount) || ConfigCount < 1)
    Fail("eglChooseConfig");

  const EGLint ContextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  H.Context = eglCreateContext(H.Display, Config, EGL_NO_CONTEXT, ContextAttributes);
  if (H.Context == EGL_NO_CONTEXT) Fail("eglCreateContext");

  const EGLint SurfaceAttributes[] = {EGL_WIDTH, Width, EGL_HEIGHT, Height, EGL_NONE};
  H.Surface = eglCreatePbufferSurface(H.Display, Config, SurfaceAttributes);
  if (H.Surface == EGL_NO_SURFACE) Fail("eglCreatePbufferSurface");
  MakeCurrent();
  glViewport(0, 0, Width, Height);
  // A new pbuffer's content is undefined (the driver may hand back memory of an earlier one).
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

THeadlessGLContext::~THeadlessGLContext() {
  THandles& H = *Handles_;
  eglMakeCurrent(H.Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (H.Surface != EGL_NO_SURFACE) eglDestroySurface(H.Display, H.Surface);
  if (H.Context != EGL_NO_CONTEXT) eglDestroyContext(H.Display, H.Context);
  // The display stays initialised: Mesa keeps one per process, and terminating it while another
  // context of the same process exists would pull it from under that one.
}

void THeadlessGLContext::MakeCurrent() {
  THandles& H = *Handles_;
  if (!eglMakeCurrent(H.Display, H.Surface, H.Surface, H.Context)) Fail("eglMakeCurrent");
}

void THeadlessGLContext::Release() {
  eglMakeCurrent(Handles_->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace qorvex
