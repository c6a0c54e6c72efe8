// The process-wide pair of frame hooks that TOpenGLRenderWindow::Render calls around each frame:
// Begin before OnBeforeRender, End after OnRender and the screenshot read, before the swap.
// Layers above the platform install them (the script bindings keep map scripts' GL calls inside
// the frame). Without hooks nothing is called. Main thread only.
#pragma once

namespace qorvex {

struct TGLFrameHooks {
  void (*Begin)() = nullptr;
  void (*End)() = nullptr;
};

inline TGLFrameHooks& GLFrameHooks() {
  static TGLFrameHooks Hooks;
  return Hooks;
}

// One frame's bracket: Begin at construction; End once, by End() or at scope exit, so a frame
// left by an exception still ends.
class TGLFrameScope {
 public:
  TGLFrameScope() {
    if (GLFrameHooks().Begin != nullptr) GLFrameHooks().Begin();
  }
  ~TGLFrameScope() { End(); }
  TGLFrameScope(const TGLFrameScope&) = delete;
  TGLFrameScope& operator=(const TGLFrameScope&) = delete;

  void End() {
    if (Ended_) return;
    Ended_ = true;
    if (GLFrameHooks().End != nullptr) GLFrameHooks().End();
  }

 private:
  bool Ended_ = false;
};

}  // namespace qorvex
