#pragma once
// The scissor state of the GUI toolkit's drawing.
//
// GL's attribute stack may hold only 16 entries, so the toolkit does not push GL's scissor
// attribute per clipped control; it keeps the flag and box itself. A walk of a tree (the Render
// of a parentless control, or of any control drawn while no walk runs) reads GL's viewport and
// scissor state at its start and puts the scissor state back at its end, so a scissor change a
// script makes inside the tree ends with the tree. Each clipped control saves the walk's state,
// sets its own box (replacing, not intersecting, an ancestor's) and restores the saved state
// after its subtree.
//
// The box of a control: x = viewport x + round(absolute left), y = viewport y + viewport height -
// (round(absolute top) + round(Height)), width round(Width), height round(Height), each rounding
// held to 32 bits and a negative width or height made 0. The viewport term places the box right
// when a root is drawn into a viewport smaller than the window (an in-game menu's texture).
#include <cstdint>

namespace qorvex {

struct TGuiIntRect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TGuiIntRect&) const = default;
};

struct TGuiScissorState {
  bool Enabled = false;
  TGuiIntRect Box;
};

// The scissor box of a control at (AbsoluteLeft, AbsoluteTop) of Width x Height.
TGuiIntRect GuiScissorBox(const TGuiIntRect& Viewport, float AbsoluteLeft, float AbsoluteTop,
                          float Width, float Height);

class TGuiRenderWalk {
 public:
  // Starts a walk when OwnWalk is set or none runs; otherwise joins the running one.
  explicit TGuiRenderWalk(bool OwnWalk);
  // Puts GL's scissor flag and box back as the walk found them, when it started the walk.
  ~TGuiRenderWalk();
  TGuiRenderWalk(const TGuiRenderWalk&) = delete;
  TGuiRenderWalk& operator=(const TGuiRenderWalk&) = delete;

 private:
  friend class TGuiClipScope;

  TGuiRenderWalk* Previous_ = nullptr;
  bool Started_ = false;
  TGuiIntRect Viewport_;
  TGuiScissorState Found_;
  TGuiScissorState Current_;
};

// Clips to a control's rectangle within the running walk for its lifetime.
class TGuiClipScope {
 public:
  TGuiClipScope(float AbsoluteLeft, float AbsoluteTop, float Width, float Height);
  ~TGuiClipScope();
  TGuiClipScope(const TGuiClipScope&) = delete;
  TGuiClipScope& operator=(const TGuiClipScope&) = delete;

 private:
  TGuiRenderWalk* Walk_;
  TGuiScissorState Saved_;
};

}  // namespace qorvex
