/*
 * Routes window input through a control tree and keeps track of the focused and the hovered
 * control. Button events hit-test, move focus and hover to the target and then call its handler;
 * moves update the hover only, the wheel goes to the hovered control, and keys and double clicks
 * go to the focused one. Handlers may free controls in the middle of a dispatch, so each dispatch
 * holds a run scope, which keeps the pointers readable, and tests Freed() between steps. A shared
 * list of live roots lets freed controls be forgotten by whichever root refers to them.
 */
#include "gui/gui_root_component.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace qorvex {

namespace {

// Every live root, so that freeing a subtree can clear references into it from any root.
std::vector<TDGL_Framework_GUIRootComponent*>& LiveRoots() {
  static std::vector<TDGL_Framework_GUIRootComponent*> Roots;
  return Roots;
}

}  // namespace

TDGL_Framework_GUIRootComponent::TDGL_Framework_GUIRootComponent(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_GUIObject(Parent) {
  Width = 0;
  Height = 0;
  LiveRoots().push_back(this);
}

TDGL_Framework_GUIRootComponent::~TDGL_Framework_GUIRootComponent() {
  std::vector<TDGL_Framework_GUIRootComponent*>& Roots = LiveRoots();
  // The constructor listed this root, so the search finds it. It leaves the list before the base
  // destructor runs, so a walk over the roots made from there does not meet a half-destroyed one.
  Roots.erase(std::find(Roots.begin(), Roots.end(), this));
}

void TDGL_Framework_GUIRootComponent::ForgetFreedControls() {
  // Reads Freed() through the stored pointers, so it must run after the controls are marked and
  // before they are destroyed.
  for (TDGL_Framework_GUIRootComponent* Root : LiveRoots()) {
    if (Root->FocusedControl_ != nullptr && Root->FocusedControl_->Freed()) Root->FocusedControl_ = nullptr;
    if (Root->HoveredControl_ != nullptr && Root->HoveredControl_->Freed()) Root->HoveredControl_ = nullptr;
  }
}

void TDGL_Framework_GUIRootComponent::ForgetSubtree(const TDGL_Framework_GUIObject& Subtree) {
  // Follows the parent links and also matches the top of Subtree itself. Only the pointers are
  // dropped; no focus or leave handler is called.
  if (FocusedControl_ != nullptr && FocusedControl_->IsWithin(Subtree)) FocusedControl_ = nullptr;
  if (HoveredControl_ != nullptr && HoveredControl_->IsWithin(Subtree)) HoveredControl_ = nullptr;
}

bool TDGL_Framework_GUIRootComponent::SetFocusedControl(TDGL_Framework_GUIObject* Control) {
  if (Control == nullptr || Control == this || Control->Freed() || Freed()) return false;
  if (Control == FocusedControl_) return true;
  const TGuiRunScope Running;
  if (FocusedControl_ != nullptr) FocusedControl_->SetFocused(false);
  // The old control's focus handler may have freed Control, and storing it now would keep a
  // pointer to a freed control.
  if (Control->Freed()) return false;
  // Stored before the call, so a FocusIn handler that asks the root already finds Control.
  FocusedControl_ = Control;
  Control->SetFocused(true);
  return true;
}

void TDGL_Framework_GUIRootComponent::ClearFocus() {
  TDGL_Framework_GUIObject* Focused = FocusedControl_;
  // Cleared first, so a focus that the handler sets on another control is not overwritten
  // afterwards.
  FocusedControl_ = nullptr;
  if (Focused != nullptr) {
    const TGuiRunScope Running;
    Focused->SetFocused(false);
  }
}

TDGL_Framework_GUIObject* TDGL_Framework_GUIRootComponent::TargetAt(float X, float Y) {
  TDGL_Framework_GUIObject* Target = ControlAt(X, Y);
  return Target == this ? nullptr : Target;
}

bool TDGL_Framework_GUIRootComponent::FocusAndHover(TDGL_Framework_GUIObject& Target) {
  // Pressing on B while A has focus and hover runs A's FocusOut, B's FocusIn, A's MouseLeave and
  // B's MouseEnter, in that order. Each of them may free B, hence the repeated tests. The caller
  // must hold a run scope, or Target could not be read after being freed.
  if (&Target != FocusedControl_) {
    if (FocusedControl_ != nullptr) FocusedControl_->SetFocused(false);
    if (Target.Freed()) return false;
    FocusedControl_ = &Target;
    Target.SetFocused(true);
    if (Target.Freed()) return false;
  }
  if (HoveredControl_ != nullptr && HoveredControl_ != &Target) {
    HoveredControl_->MouseLeave();
    if (Target.Freed()) return false;
  }
  HoveredControl_ = &Target;
  if (!Target.Hovered) Target.MouseEnter();
  return !Target.Freed();
}

bool TDGL_Framework_GUIRootComponent::DispatchButton(float X, float Y, TButtonCall Call,
                                                     TMouseButton Button, TShiftState Shift) {
  if (Freed() || !Visible || !Enabled) return false;
  const TGuiRunScope Running;
  TDGL_Framework_GUIObject* Target = TargetAt(X, Y);
  if (Target == nullptr) return false;
  // Call points to a virtual member, so a derived control's override is what runs.
  if (FocusAndHover(*Target)) (Target->*Call)(Button, Shift, X, Y);
  return true;
}

bool TDGL_Framework_GUIRootComponent::DispatchMouseDown(TMouseButton Button, TShiftState Shift,
                                                        float X, float Y) {
  return DispatchButton(X, Y, &TDGL_Framework_GUIObject::MouseDown, Button, Shift);
}

bool TDGL_Framework_GUIRootComponent::DispatchMouseUp(TMouseButton Button, TShiftState Shift,
                                                      float X, float Y) {
  return DispatchButton(X, Y, &TDGL_Framework_GUIObject::MouseUp, Button, Shift);
}

bool TDGL_Framework_GUIRootComponent::DispatchMouseMove(TShiftState Shift, float X, float Y) {
  if (Freed() || !Visible) return false;
  const TGuiRunScope Running;
  TDGL_Framework_GUIObject* Target = TargetAt(X, Y);
  if (Target == nullptr) {
    TDGL_Framework_GUIObject* Unhovered = HoveredControl_;
    if (Unhovered == nullptr) return false;
    // Cleared before MouseLeave, so the handler finds no hovered control and a hover set by a
    // nested dispatch survives.
    HoveredControl_ = nullptr;
    Unhovered->MouseLeave();
    return true;
  }
  if (Target != HoveredControl_) {
    if (HoveredControl_ != nullptr) {
      HoveredControl_->MouseLeave();
      // Tested before HoveredControl_ is set, so that a freed control is not stored.
      if (Target->Freed()) return true;
    }
    HoveredControl_ = Target;
    Target->MouseEnter();
    if (Target->Freed()) return true;
  }
  Target->MouseMove(Shift, X, Y);
  return true;
}

bool TDGL_Framework_GUIRootComponent::DispatchMouseWheel(TShiftState Shift, int32_t WheelDelta,
                                                         float X, float Y) {
  if (Freed() || !Visible || HoveredControl_ == nullptr) return false;
  const TGuiRunScope Running;
  bool Handled = false;
  // X and Y are only passed on: the receiver is the control last hovered, without a new hit test.
  HoveredControl_->MouseWheel(Shift, WheelDelta, X, Y, Handled);
  return Handled;
}

TDGL_Framework_GUIObject* TDGL_Framework_GUIRootComponent::FocusedTarget() {
  if (Freed() || !Visible || !Enabled || FocusedControl_ == nullptr) return nullptr;
  TDGL_Framework_GUIObject* Target = FocusedControl_;
  // Does nothing when the flag is already set. It can be off when a focus change took it from this
  // control and then stopped because the new control had been freed.
  Target->SetFocused(true);
  return Target->Freed() ? nullptr : Target;
}

void TDGL_Framework_GUIRootComponent::DispatchKeyDown(uint16_t Key, TShiftState Shift) {
  // Opened before FocusedTarget, whose focus handler may free controls; the returned pointer must
  // stay readable until the key handler is done.
  const TGuiRunScope Running;
  if (TDGL_Framework_GUIObject* Target = FocusedTarget()) Target->KeyDown(Key, Shift);
}

void TDGL_Framework_GUIRootComponent::DispatchKeyUp(uint16_t Key, TShiftState Shift) {
  const TGuiRunScope Running;
  if (TDGL_Framework_GUIObject* Target = FocusedTarget()) Target->KeyUp(Key, Shift);
}

void TDGL_Framework_GUIRootComponent::DispatchKeyPress(char Key) {
  const TGuiRunScope Running;
  if (TDGL_Framework_GUIObject* Target = FocusedTarget()) Target->KeyPress(Key);
}

void TDGL_Framework_GUIRootComponent::DispatchDblClick() {
  const TGuiRunScope Running;
  if (TDGL_Framework_GUIObject* Target = FocusedTarget()) Target->DblClick();
}

void TDGL_Framework_GUIRootComponent::SetupOrtho2D(int32_t Width, int32_t Height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is passed as Height and top as 0, which turns y downwards: at 800 by 600, (0, 0) is the
  // top-left corner and (800, 600) the bottom-right. glOrtho rejects equal opposite sides, hence
  // the test for zero.
  if (Width != 0 && Height != 0) glOrtho(0, Width, Height, 0, 1, -1);
  // Leaves the model-view matrix selected for the matrix calls that follow.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void TDGL_Framework_GUIRootComponent::DoRender(double DeltaTime, double TotalTime) {
  // Replaces the base version without calling it, so Visible has to be tested here again.
  if (Visible) RenderChildren(DeltaTime, TotalTime);
}

}  // namespace qorvex
