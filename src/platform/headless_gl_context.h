#pragma once
// A headless OpenGL context: EGL on Mesa's surfaceless platform with a pbuffer as the default
// frame buffer, compatibility profile, no X server or display needed. Tests, tools that draw
// offscreen and benchmarks share it. The context is current on the creating thread from
// construction to destruction; GL entry points come through libepoxy.
#include <memory>

namespace qorvex {

class THeadlessGLContext {
 public:
  // A Width x Height pbuffer, cleared to (0, 0, 0, 0), viewport set to it. Throws std::runtime_error when no EGL display,
  // config, context or pbuffer can be had.
  THeadlessGLContext(int Width, int Height);
  ~THeadlessGLContext();
  THeadlessGLContext(const THeadlessGLContext&) = delete;
  THeadlessGLContext& operator=(const THeadlessGLContext&) = delete;

  int Width() const { return Width_; }
  int Height() const { return Height_; }
  // Makes this context current again (after it was released) or releases it.
  void MakeCurrent();
  void Release();

 private:
  struct THandles;
  std::unique_ptr<THandles> Handles_;
  int Width_;
  int Height_;
};

}  // namespace qorvex
