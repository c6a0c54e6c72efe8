#pragma once
// TDGL_Framework_GUIRootComponent: the top of a control tree. It turns window input into calls on
// the control under the mouse (ControlAt; the root itself counts as none) or on the focused
// control, and draws its children each frame. Its own rectangle is never tested.
//
// FocusedControl and HoveredControl never point at a freed control: freeing a subtree clears the
// references of every live root into it, and SetParent clears the old root's references into the
// moved subtree. A dispatch counts as running (gui_lifetime.h) and stops as soon as its target is
// freed, reporting the event as taken.
#include <cstdint>

#include "gui/gui_object.h"

namespace qorvex {

class TDGL_Framework_GUIRootComponent : public TDGL_Framework_GUIObject {
 public:
  // Visible and Enabled, at 0, 0 with size 0.
  explicit TDGL_Framework_GUIRootComponent(TDGL_Framework_GUIObject* Parent);
  ~TDGL_Framework_GUIRootComponent() override;

  TDGL_Framework_GUIObject* FocusedControl() const { return FocusedControl_; }
  TDGL_Framework_GUIObject* HoveredControl() const { return HoveredControl_; }

  // False for nil, the root or a freed control; true when Control is focused afterwards (the old
  // focused control loses the focus first).
  bool SetFocusedControl(TDGL_Framework_GUIObject* Control);
  // The focused control (when any) loses the focus and none is focused afterwards
  // (SetFocusedControl takes no nil).
  void ClearFocus();
  // The results say whether the root took the event. Buttons need a visible and enabled root
  // and a control under the point; that control takes the focus and the hover, then the button.
  bool DispatchMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  bool DispatchMouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  // Moves need only a visible root: hover tracking continues while it is disabled.
  bool DispatchMouseMove(TShiftState Shift, float X, float Y);
  // The hovered control's Handled flag.
  bool DispatchMouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y);
  // To the focused control of a visible and enabled root.
  void DispatchKeyDown(uint16_t Key, TShiftState Shift);
  void DispatchKeyUp(uint16_t Key, TShiftState Shift);
  void DispatchKeyPress(char Key);
  void DispatchDblClick();
  // Projection: orthographic, 0..Width left to right, 0..Height top to bottom, near 1, far -1;
  // model-view: identity. A zero side leaves the projection at identity (no projection exists).
  static void SetupOrtho2D(int32_t Width, int32_t Height);

  // When Visible, the children's Render; no quad.
  void DoRender(double DeltaTime, double TotalTime) override;

 private:
  friend class TDGL_Framework_GUIObject;

  // Clears the references of every live root that point at freed controls.
  static void ForgetFreedControls();
  // Clears this root's references into Subtree.
  void ForgetSubtree(const TDGL_Framework_GUIObject& Subtree);
  // The control under the point; nil for none or the root.
  TDGL_Framework_GUIObject* TargetAt(float X, float Y);
  // The focus and hover steps of a button dispatch; false when Target was freed meanwhile.
  bool FocusAndHover(TDGL_Framework_GUIObject& Target);
  using TButtonCall = void (TDGL_Framework_GUIObject::*)(TMouseButton, TShiftState, float, float);
  // A button to the control under the point after FocusAndHover; the result as the dispatches'.
  bool DispatchButton(float X, float Y, TButtonCall Call, TMouseButton Button, TShiftState Shift);
  // The focus step of key and double-click dispatch: the focused control, or nil.
  TDGL_Framework_GUIObject* FocusedTarget();

  TDGL_Framework_GUIObject* FocusedControl_ = nullptr;
  TDGL_Framework_GUIObject* HoveredControl_ = nullptr;
};

}  // namespace qorvex
