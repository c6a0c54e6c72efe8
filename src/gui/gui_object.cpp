/*
 * Carries out what controls have in common: input handlers, per-frame drawing, hit-testing, focus
 * and ownership within the tree. Most input handlers set their state flags and then go through
 * Fire; Render runs the before-render script and then DoRender, which draws the quad and recurses
 * into the children. A handler or script may free the control it was called on, so MouseUp and
 * Render test Freed_ again before they go on. Owned_ keeps the children alive while Children lists
 * them for drawing and hit-testing; Adopt and Release change both together with Parent_.
 */
#include "gui/gui_object.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/script_event.h"
#include "core/texture_engine.h"
#include "gui/gui_round.h"
#include "gui/gui_scissor.h"

namespace qorvex {

TDGL_Framework_GUIObject::TDGL_Framework_GUIObject(TDGL_Framework_GUIObject* Parent) {
  if (Parent != nullptr) TextureEngine = Parent->TextureEngine;
}

TDGL_Framework_GUIObject::~TDGL_Framework_GUIObject() {
  // Controls destroyed with a freed ancestor were detached with it.
  if (!Freed_) DetachSubtree();
  // The list holds plain pointers, so it is emptied before their targets go. Clearing Parent_
  // first keeps the children's destructors from reaching this half-destroyed control.
  Children.Items_.clear();
  for (std::unique_ptr<TDGL_Framework_GUIObject>& Child : Owned_) Child->Parent_ = nullptr;
  Owned_.clear();
}

void TDGL_Framework_GUIObject::MouseEnter() {
  if (Freed_) return;
  Hovered = true;
  FireNotify(OnMouseEnter, EventMouseEnter);
}

void TDGL_Framework_GUIObject::MouseLeave() {
  if (Freed_) return;
  Hovered = false;
  // A button still held when the mouse leaves no longer counts as pressed here.
  Pressed = false;
  FireNotify(OnMouseLeave, EventMouseLeave);
}

void TDGL_Framework_GUIObject::MouseMove(TShiftState Shift, float X, float Y) {
  if (Freed_) return;
  Hovered = true;
  Fire(OnMouseMove, EventMouseMove, Shift, RoundToInt32Clamped(X), RoundToInt32Clamped(Y));
}

void TDGL_Framework_GUIObject::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (Freed_) return;
  Pressed = true;
  Fire(OnMouseDown, EventMouseDown, Button, Shift, RoundToInt32Clamped(X), RoundToInt32Clamped(Y));
}

void TDGL_Framework_GUIObject::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (Freed_) return;
  Pressed = false;
  Fire(OnMouseUp, EventMouseUp, Button, Shift, RoundToInt32Clamped(X), RoundToInt32Clamped(Y));
  // OnMouseUp may have freed the control. It stays in memory until a flush outside any run, so
  // Freed_ can still be read.
  if (!Freed_ && Button == TMouseButton::mbLeft) Click();
}

// Needs no Freed_ test of its own, since it sets no flag and Fire makes the test.
void TDGL_Framework_GUIObject::Click() { FireNotify(OnClick, EventClick); }

void TDGL_Framework_GUIObject::DblClick() { FireNotify(OnDblClick, EventDblClick); }

void TDGL_Framework_GUIObject::MouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y,
                                          bool& Handled) {
  if (Freed_ || !OnMouseWheel) return;
  // Opened by hand because this event bypasses Fire, which would otherwise count it as running.
  const TGuiRunScope Running;
  OnMouseWheel(this, Shift, WheelDelta, TPoint{RoundToInt32Clamped(X), RoundToInt32Clamped(Y)},
               Handled);
}

void TDGL_Framework_GUIObject::KeyDown(uint16_t Key, TShiftState Shift) {
  if (Freed_) return;
  // Key can reach 65535 while the set holds 256 bits, and the bitset's operator[] does not check
  // its index.
  if (Key < KeyStates.size()) KeyStates[Key] = true;
  Fire(OnKeyDown, EventKeyDown, Key, Shift);  // the handler changes this copy of Key only
}

void TDGL_Framework_GUIObject::KeyPress(char Key) { Fire(OnKeyPress, EventKeyPress, Key); }

void TDGL_Framework_GUIObject::KeyUp(uint16_t Key, TShiftState Shift) {
  if (Freed_) return;
  if (Key < KeyStates.size()) KeyStates[Key] = false;
  Fire(OnKeyUp, EventKeyUp, Key, Shift);
}

void TDGL_Framework_GUIObject::FireNotify(const TNotifyEvent& Handler, const std::string& Script) {
  Fire(Handler, Script);
}

void TDGL_Framework_GUIObject::DoRender(double DeltaTime, double TotalTime) {
  if (!Visible) return;
  DrawQuad();
  RenderChildren(DeltaTime, TotalTime);
}

void TDGL_Framework_GUIObject::Render(double DeltaTime, double TotalTime) {
  if (Freed_) return;
  const TGuiRunScope Running;
  // True only at the top of the tree; the nested Render calls made through RenderChildren pass
  // false.
  const TGuiRenderWalk Walk(Parent_ == nullptr);
  RunScriptEvent(this, EventBeforeRender);
  if (Freed_) return;
  // Clip and the geometry are read after the script, so what it changes already applies to this
  // frame.
  if (!Clip) {
    DoRender(DeltaTime, TotalTime);
    return;
  }
  // A named object, so the clip lasts until the children are drawn too.
  const TGuiClipScope Clipped(GetAbsoluteLeft(), GetAbsoluteTop(), Width, Height);
  DoRender(DeltaTime, TotalTime);
}

void TDGL_Framework_GUIObject::DrawQuad() const {
  if (TextureEngine == nullptr || !TextureEngine->BindTexture(TextureName, GL_TEXTURE_2D)) {
    glDisable(GL_TEXTURE_2D);
  }
  glColor4f(Color.x, Color.y, Color.z, Color.w);
  const TGuiRect R = GetAbsoluteRect();
  const TGuiTexCoords& T = TexCoords;
  glBegin(GL_QUADS);
  // Both branches visit the corners top-left, bottom-left, bottom-right, top-right; only the
  // texture coordinates differ. With the default coordinates, the rotated quad's left side samples
  // T = 0, with S going from 0 at the bottom to 1 at the top, and its right side samples T = 1.
  if (!Rotated) {
    glTexCoord2f(T.S1, T.T1), glVertex3f(R.Left, R.Top, 0);
    glTexCoord2f(T.S1, T.T2), glVertex3f(R.Left, R.Bottom, 0);
    glTexCoord2f(T.S2, T.T2), glVertex3f(R.Right, R.Bottom, 0);
    glTexCoord2f(T.S2, T.T1), glVertex3f(R.Right, R.Top, 0);
  } else {
    // A quarter turn: the texture's top edge runs down the quad's right side.
    glTexCoord2f(T.S2, T.T1), glVertex3f(R.Left, R.Top, 0);
    glTexCoord2f(T.S1, T.T1), glVertex3f(R.Left, R.Bottom, 0);
    glTexCoord2f(T.S1, T.T2), glVertex3f(R.Right, R.Bottom, 0);
    glTexCoord2f(T.S2, T.T2), glVertex3f(R.Right, R.Top, 0);
  }
  glEnd();
}

void TDGL_Framework_GUIObject::RenderChildren(double DeltaTime, double TotalTime) {
  // Goes by index and reads the count anew on each pass, because a child's script may add or free
  // siblings and so change Items_ during the loop.
  for (int Index = 0; Index < Children.Count(); ++Index) {
    Children.Items_[static_cast<size_t>(Index)]->Render(DeltaTime, TotalTime);
  }
}

float TDGL_Framework_GUIObject::GetAbsoluteLeft() const {
  float Absolute = 0;
  // Each Left is relative to the parent: 5 in a panel at 20 in a page at 100 gives 125.
  for (const TDGL_Framework_GUIObject* At = this; At != nullptr; At = At->Parent_) Absolute += At->Left;
  return Absolute;
}

float TDGL_Framework_GUIObject::GetAbsoluteTop() const {
  float Absolute = 0;
  for (const TDGL_Framework_GUIObject* At = this; At != nullptr; At = At->Parent_) Absolute += At->Top;
  return Absolute;
}

TGuiRect TDGL_Framework_GUIObject::GetAbsoluteRect() const {
  const float AbsoluteLeft = GetAbsoluteLeft();
  const float AbsoluteTop = GetAbsoluteTop();
  return {AbsoluteLeft, AbsoluteTop, AbsoluteLeft + Width, AbsoluteTop + Height};
}

bool TDGL_Framework_GUIObject::ContainsPoint(float X, float Y) const {
  const TGuiRect R = GetAbsoluteRect();
  // A NaN in the rectangle makes a comparison false, so such a control is not hit.
  return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

TDGL_Framework_GUIObject* TDGL_Framework_GUIObject::ControlAt(float X, float Y) {
  // Runs backwards because later children are drawn over earlier ones; with three children it
  // visits 2, 1, 0. The first match decides: its siblings are not tried even when none of its own
  // children is hit, and a child's part outside its parent's rectangle is reached only where the
  // parent is the control the search began at.
  for (int Index = Children.Count(); Index-- > 0;) {
    TDGL_Framework_GUIObject* Child = Children.Items_[static_cast<size_t>(Index)];
    if (Child->Enabled && Child->Visible && Child->ContainsPoint(X, Y)) return Child->ControlAt(X, Y);
  }
  return this;
}

void TDGL_Framework_GUIObject::SetFocused(bool Value) {
  if (Freed_ || Value == Focused_) return;
  // Derived classes' focus handlers may fire events.
  const TGuiRunScope Running;
  if (Value) {
    FocusIn();
  } else {
    FocusOut();
  }
  // Stored last, so FocusIn and FocusOut still see the old value. The run scope keeps the object
  // in memory for this write even if they freed it.
  Focused_ = Value;
}

int TDGL_Framework_GUIObject::Level() const {
  int Levels = 0;
  for (const TDGL_Framework_GUIObject* At = Parent_; At != nullptr; At = At->Parent_) ++Levels;
  return Levels;
}

int TDGL_Framework_GUIObject::LevelsBelow() const {
  int Deepest = 0;
  for (const std::unique_ptr<TDGL_Framework_GUIObject>& Child : Owned_) {
    // A control without children gives 0, one with a child and a grandchild gives 2.
    Deepest = std::max(Deepest, Child->LevelsBelow() + 1);
  }
  return Deepest;
}

bool TDGL_Framework_GUIObject::IsWithin(const TDGL_Framework_GUIObject& Ancestor) const {
  for (const TDGL_Framework_GUIObject* At = this; At != nullptr; At = At->Parent_) {
    if (At == &Ancestor) return true;
  }
  return false;
}

bool TDGL_Framework_GUIObject::CanJoin(const TDGL_Framework_GUIObject& Node,
                                       const TDGL_Framework_GUIObject& Target) {
  // IsWithin starts at the control itself, so this also refuses joining a node to itself.
  if (Node.Freed_ || Target.Freed_ || Target.IsWithin(Node)) return false;
  // With Target at level 60 and three levels below Node, the deepest control lands at 60 + 1 + 3 =
  // 64 and is accepted; a fourth level is refused.
  return Target.Level() + 1 + Node.LevelsBelow() <= kMaxGuiDepth;
}

void TDGL_Framework_GUIObject::Adopt(std::unique_ptr<TDGL_Framework_GUIObject> Child) {
  TDGL_Framework_GUIObject* Adopted = Child.get();
  Adopted->Parent_ = this;
  Owned_.push_back(std::move(Child));
  Children.Items_.push_back(Adopted);
  // Comes last, because detaching takes the child off the list it has just joined. Owned_ still
  // holds it, so it is destroyed together with this control.
  if (Freed_) Adopted->DetachSubtree();
}

std::unique_ptr<TDGL_Framework_GUIObject> TDGL_Framework_GUIObject::Release(
    TDGL_Framework_GUIObject* Child) {
  // Child must be owned by this control: the search below relies on finding it.
  Children.Remove(Child);
  const auto Found = std::find_if(Owned_.begin(), Owned_.end(),
                                  [Child](const auto& Owned) { return Owned.get() == Child; });
  // Moved out before the erase, which then removes an empty pointer instead of destroying the
  // control.
  std::unique_ptr<TDGL_Framework_GUIObject> Taken = std::move(*Found);
  Owned_.erase(Found);
  Taken->Parent_ = nullptr;
  return Taken;
}

}  // namespace qorvex
