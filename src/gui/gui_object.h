#pragma once
// TDGL_Framework_GUIObject: the base of every GUI control. A rectangle placed relative to its
// parent (window pixels, origin top-left, y down; singles), drawn as one quad in Color, textured
// from TextureEngine when TextureName names a texture there, with its children drawn over it.
//
// Ownership and freeing follow gui_lifetime.h: a control made under a parent comes from
// NewGuiChild and belongs to that parent (owned apart from the Children list, see
// gui_component_list.h); one made without a parent comes from NewGuiObject as a TGuiObjectPtr
// held by its owner. SetParent moves ownership with the control.
//
// Events. Each base handler sets its flags, calls its native handler (when set), then fires its
// script event through RunScriptEvent with the control as sender. A freed control fires nothing
// more; handlers of derived classes test Freed() after calling the base.
//
// Scripts. Every control is a script object (core/script_object.h) of the script class
// "TQor_GUI_Object" unless its class declares its own; a freed control's handle is closed when
// it is detached, so neither a routine's result nor an event sender hands it out again.
//
// Integers. Geometry is script-settable (NaN, infinities, 1e30); every rounding goes through
// RoundToInt32Clamped (gui_round.h).
#include <bitset>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/script_event.h"
#include "core/script_object.h"
#include "core/tobject.h"
#include "core/vector_math.h"
#include "gui/gui_component_list.h"
#include "gui/gui_events.h"
#include "gui/gui_lifetime.h"

namespace qorvex {

class TDGL_Framework_TextureEngine;

// Texture rectangle: S1/T1 at the left/top edge, S2/T2 at the right/bottom edge.
struct TGuiTexCoords {
  float S1 = 0, T1 = 0, S2 = 1, T2 = 1;
  bool operator==(const TGuiTexCoords&) const = default;
};

// Left, top, right, bottom in window pixels.
struct TGuiRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGuiRect&) const = default;
};

class TDGL_Framework_GUIObject : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_GUI_Object", nullptr)

 public:
  // Create(Parent): takes over Parent's TextureEngine (nil: none). The factories below make
  // controls; the parent adopts the new control after construction.
  explicit TDGL_Framework_GUIObject(TDGL_Framework_GUIObject* Parent);
  // Detaches the control (when its owner destroys it directly), then destroys its subtree.
  ~TDGL_Framework_GUIObject() override;
  TDGL_Framework_GUIObject(const TDGL_Framework_GUIObject&) = delete;
  TDGL_Framework_GUIObject& operator=(const TDGL_Framework_GUIObject&) = delete;

  // Virtual operations, in slot order (Create is the constructor). X, Y are window coordinates.
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void MouseMove(TShiftState Shift, float X, float Y);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  // Clicks after a left-button release.
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  virtual void Click();
  virtual void DblClick();
  // Only the native handler, with the caller's Handled flag; no script event.
  virtual void MouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y, bool& Handled);
  // KeyStates records codes 0..255; others are passed on unrecorded.
  virtual void KeyDown(uint16_t Key, TShiftState Shift);
  virtual void KeyPress(char Key);
  virtual void KeyUp(uint16_t Key, TShiftState Shift);
  virtual void FocusIn() {}
  virtual void FocusOut() {}
  // Nothing when invisible; else the quad, then the children (DrawQuad, RenderChildren).
  virtual void DoRender(double DeltaTime, double TotalTime);

  // The per-frame entry: fires EventBeforeRender (also when invisible), then DoRender, clipped to
  // the control's rectangle (children included) when Clip is set. A walk of a tree keeps the
  // scissor state itself (gui_scissor.h) and leaves GL's scissor flag and box as it found them.
  void Render(double DeltaTime, double TotalTime);

  float GetAbsoluteLeft() const;
  float GetAbsoluteTop() const;
  TGuiRect GetAbsoluteRect() const;
  // Within the absolute rectangle, both edges included.
  bool ContainsPoint(float X, float Y) const;
  // The deepest listed control under the point: children from the last to the first, the first
  // that is Enabled, Visible and contains the point answers with its own ControlAt; else this
  // control (whose own rectangle is not tested).
  TDGL_Framework_GUIObject* ControlAt(float X, float Y);
  // FocusIn or FocusOut when Value differs from Focused(), then stores it.
  void SetFocused(bool Value);

  // Moves the control, which must have a parent, to the end of NewParent's Children, ownership
  // included; nil detaches it and hands it back (otherwise the result is nil). The old root's
  // references into the moved subtree are cleared. Nothing for a freed control or parent, when
  // NewParent is the control or one of its descendants, or when the subtree would lie deeper
  // than kMaxGuiDepth.
  TGuiObjectPtr<TDGL_Framework_GUIObject> SetParent(TDGL_Framework_GUIObject* NewParent);
  // A parentless control joins NewParent, which takes it over: Object is emptied and the control
  // returned. On refusal (as above) Object keeps it and the result is nil.
  template <class T>
  static T* SetParent(TGuiObjectPtr<T>& Object, TDGL_Framework_GUIObject& NewParent) {
    if (Object == nullptr || Object->Parent() != nullptr || !CanJoin(*Object, NewParent)) {
      return nullptr;
    }
    T* Joined = Object.get();
    NewParent.Adopt(std::unique_ptr<TDGL_Framework_GUIObject>(Object.release()));
    return Joined;
  }

  TDGL_Framework_GUIObject* Parent() const { return Parent_; }
  bool Focused() const { return Focused_; }
  // True once the control was freed and waits for FlushFreedGuiObjects().
  bool Freed() const { return Freed_; }
  // Levels between the control and the parentless control at the top of its tree.
  int Level() const;

  TDGL_Framework_GUIComponentList Children{this};
  std::string Name;
  int32_t Tag = 0;
  float TagFloat = 0;
  bool Visible = true;
  float Left = 0, Top = 0, Width = 30, Height = 30;
  TVec4f Color{1, 1, 1, 1};
  bool Enabled = true;
  bool Clip = false;
  std::string TextureName;
  TGuiTexCoords TexCoords;
  bool Rotated = false;
  // Borrowed: the skin pool's texture list outlives every control.
  TDGL_Framework_TextureEngine* TextureEngine = nullptr;

  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnMouseEnter, OnMouseLeave;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnClick, OnDblClick;
  TMouseWheelEvent OnMouseWheel;

  std::string EventKeyDown, EventKeyUp, EventKeyPress, EventMouseEnter, EventMouseLeave,
      EventMouseDown, EventMouseUp, EventMouseMove, EventClick, EventDblClick, EventBeforeRender;

  // One of core's language texts (language_texts.h) the menu manager refreshes the caption from;
  // nil for none. Borrowed: the texts live as long as the process.
  const std::string* LanguageText = nullptr;
  bool Pressed = false;
  bool Hovered = false;
  std::bitset<256> KeyStates;

 protected:
  // Binds TextureName (texturing off when that fails or there is no list), sets Color and draws
  // one quad at the absolute rectangle.
  void DrawQuad() const;
  // Render of every listed child, first to last.
  void RenderChildren(double DeltaTime, double TotalTime);
  // An event: the native handler (when set) with this control as Sender and Arguments, then the
  // script, both as running; nothing of it once the control is freed.
  template <class Handler, class... Args>
  void Fire(const Handler& Native, const std::string& Script, Args&&... Arguments) {
    if (Freed_) return;
    const TGuiRunScope Running;
    if (Native) Native(this, std::forward<Args>(Arguments)...);
    if (!Freed_) RunScriptEvent(this, Script);
  }
  // Fire for (Sender) events.
  void FireNotify(const TNotifyEvent& Handler, const std::string& Script);

 private:
  friend class TDGL_Framework_GUIComponentList;
  friend class TDGL_Framework_GUIRootComponent;
  friend struct TGuiObjectDeleter;
  friend bool FreeGuiChild(TDGL_Framework_GUIObject* Child);
  template <class T, class... Args>
  friend T* NewGuiChild(TDGL_Framework_GUIObject& Parent, Args&&... Arguments);

  // Takes a parentless control into the owned set and lists it; a child adopted by a freed
  // control is freed with it.
  void Adopt(std::unique_ptr<TDGL_Framework_GUIObject> Child);
  // Takes Child out of the owned set (and off the list) and hands it back without parent.
  std::unique_ptr<TDGL_Framework_GUIObject> Release(TDGL_Framework_GUIObject* Child);
  // True when Node may be owned by Target: neither freed, no cycle, not too deep.
  static bool CanJoin(const TDGL_Framework_GUIObject& Node, const TDGL_Framework_GUIObject& Target);
  // Levels below the control down to its deepest owned descendant.
  int LevelsBelow() const;
  bool IsWithin(const TDGL_Framework_GUIObject& Ancestor) const;
  // Marks the subtree freed, takes it off its parent's list and clears every root reference
  // into it.
  void DetachSubtree();
  // Each control of a freed subtree passes here once: marked freed, its script handle closed.
  void MarkFreed();

  TDGL_Framework_GUIObject* Parent_ = nullptr;
  std::vector<std::unique_ptr<TDGL_Framework_GUIObject>> Owned_;
  bool Focused_ = false;
  bool Freed_ = false;
};

// A new T(&Parent, Arguments...) owned by Parent and appended to its Children. Throws
// std::length_error when the child, or a child that its constructor made, would lie deeper than
// kMaxGuiDepth.
template <class T, class... Args>
T* NewGuiChild(TDGL_Framework_GUIObject& Parent, Args&&... Arguments) {
  if (Parent.Level() >= kMaxGuiDepth) throw std::length_error("GUI controls nested too deep");
  auto Child = std::make_unique<T>(&Parent, std::forward<Args>(Arguments)...);
  if (Parent.Level() + 1 + Child->LevelsBelow() > kMaxGuiDepth) {
    throw std::length_error("GUI controls nested too deep");
  }
  T* Created = Child.get();
  Parent.Adopt(std::move(Child));
  return Created;
}

// A new T(nil, Arguments...) without parent, for its owner to hold.
template <class T, class... Args>
TGuiObjectPtr<T> NewGuiObject(Args&&... Arguments) {
  return TGuiObjectPtr<T>(new T(nullptr, std::forward<Args>(Arguments)...));
}

// Frees a control that has a parent (see gui_lifetime.h); false for nil or a parentless control,
// which its owner frees by dropping its TGuiObjectPtr.
bool FreeGuiChild(TDGL_Framework_GUIObject* Child);

}  // namespace qorvex
