/*
 * Mirrors GL's scissor flag and box in a walk object, so clip scopes can save and restore them
 * without querying GL. RunningWalk points to the innermost walk, and Previous_ links back to the
 * one it interrupted. Scopes and walks must end in the reverse order of their making, as stack
 * objects do.
 */
#include "gui/gui_scissor.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <limits>

#include "core/vector_math.h"
#include "gui/gui_round.h"

namespace qorvex {

namespace {

TGuiRenderWalk* RunningWalk = nullptr;

void ApplyScissor(const TGuiScissorState& State) {
  glScissor(State.Box.X, State.Box.Y, State.Box.Width, State.Box.Height);
  if (State.Enabled) {
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

}  // namespace

TGuiIntRect GuiScissorBox(const TGuiIntRect& Viewport, float AbsoluteLeft, float AbsoluteTop,
                          float Width, float Height) {
  const int64_t RoundedHeight = RoundToInt32Clamped(Height);
  TGuiIntRect Box;
  Box.X = ClampToInt32(int64_t{Viewport.X} + RoundToInt32Clamped(AbsoluteLeft));
  // GL counts y from the bottom, so the control's lower edge is subtracted: viewport y 0 and
  // height 600, top 100, height 50 give 450.
  Box.Y = ClampToInt32(int64_t{Viewport.Y} + Viewport.Height -
                       (RoundToInt32Clamped(AbsoluteTop) + RoundedHeight));
  Box.Width = std::max(RoundToInt32Clamped(Width), 0);
  Box.Height = ClampToInt32(std::max<int64_t>(RoundedHeight, 0));
  return Box;
}

TGuiRenderWalk::TGuiRenderWalk(bool OwnWalk) {
  // A joining object leaves Started_ false, so its destructor touches neither GL nor RunningWalk.
  if (!OwnWalk && RunningWalk != nullptr) return;
  Started_ = true;
  Previous_ = RunningWalk;
  RunningWalk = this;
  GLint Values[4] = {};
  glGetIntegerv(GL_VIEWPORT, Values);
  Viewport_ = {Values[0], Values[1], Values[2], Values[3]};
  glGetIntegerv(GL_SCISSOR_BOX, Values);
  Found_.Box = {Values[0], Values[1], Values[2], Values[3]};
  Found_.Enabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  Current_ = Found_;
}

TGuiRenderWalk::~TGuiRenderWalk() {
  if (!Started_) return;
  ApplyScissor(Found_);
  RunningWalk = Previous_;
}

// Needs a running walk. Saved_ is read through Walk_, which must therefore stay declared first.
TGuiClipScope::TGuiClipScope(float AbsoluteLeft, float AbsoluteTop, float Width, float Height)
    : Walk_(RunningWalk), Saved_(Walk_->Current_) {
  Walk_->Current_ = {true, GuiScissorBox(Walk_->Viewport_, AbsoluteLeft, AbsoluteTop, Width, Height)};
  ApplyScissor(Walk_->Current_);
}

TGuiClipScope::~TGuiClipScope() {
  Walk_->Current_ = Saved_;
  ApplyScissor(Saved_);
}

}  // namespace qorvex
