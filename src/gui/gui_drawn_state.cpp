/*
 * Packs what decides a control tree's look into one byte string, so that comparing two strings can
 * stand in for drawing again. AppendTreeState walks the tree depth first, AppendOwnState chooses
 * the fields by class, and the helpers append them. A false at any level passes straight up and
 * ends the walk, leaving State partly written. The controls are only read.
 */
#include "gui/gui_drawn_state.h"

#include <typeinfo>

#include "core/texture_engine.h"
#include "gui/button.h"
#include "gui/gui_lifetime.h"
#include "gui/gui_root_component.h"
#include "gui/label.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/gl_window_font.h"

namespace qorvex {

namespace {

// Copies the value's memory as it stands, so pointers count by address and numbers by bit pattern.
// Padding bytes could make equal values differ, which costs only a needless redraw. A type that
// keeps its content elsewhere, such as std::string, must not come here, since a change of that
// content could go unseen.
template <class T>
void AppendBytesOf(std::string& State, const T& Value) {
  State.append(reinterpret_cast<const char*>(&Value), sizeof(Value));
}

// With its length, so that neighbouring texts cannot run into each other.
void AppendText(std::string& State, const std::string& Text) {
  // Without lengths, "ab" then "c" and "a" then "bc" would both append "abc".
  AppendBytesOf(State, Text.size());
  State += Text;
}

// The texture a quad binds, by identity and change count; nil for none.
void AppendTextureState(const TglBitmap2D* Texture, std::string& State) {
  AppendBytesOf(State, Texture);
  if (Texture == nullptr) return;
  // A new bitmap can land at the address of a deleted one, so the pointer alone does not tell them
  // apart.
  AppendBytesOf(State, Texture->Serial());
  AppendBytesOf(State, Texture->Changes());
  AppendBytesOf(State, Texture->ID());
}

// DrawQuad and the walk's clipping read these; the hover, press and focus flags go in too, as
// input changes them between frames.
void AppendObjectState(const TDGL_Framework_GUIObject& Control, std::string& State) {
  AppendBytesOf(State, Control.Freed());
  AppendBytesOf(State, Control.Visible);
  AppendBytesOf(State, Control.GetAbsoluteRect());
  AppendBytesOf(State, Control.Width);
  AppendBytesOf(State, Control.Height);
  AppendBytesOf(State, Control.Color);
  AppendBytesOf(State, Control.Clip);
  AppendBytesOf(State, Control.TextureEngine);
  AppendText(State, Control.TextureName);
  // The texture is looked up by name each time, so a different texture under the same name changes
  // the state although no field of the control did.
  AppendTextureState(Control.TextureEngine != nullptr ? Control.TextureEngine->FindTexture(Control.TextureName) : nullptr,
                     State);
  AppendBytesOf(State, Control.TexCoords);
  AppendBytesOf(State, Control.Rotated);
  AppendBytesOf(State, Control.Enabled);
  AppendBytesOf(State, Control.Hovered);
  AppendBytesOf(State, Control.Pressed);
  AppendBytesOf(State, Control.Focused());
}

void AppendLabelState(const TDGL_Framework_Label& Label, std::string& State) {
  AppendBytesOf(State, Label.Font);
  if (Label.Font != nullptr) {
    // The pointer stays the same when a font is rebuilt in place, so its own counters go in too.
    AppendBytesOf(State, Label.Font->Generation());
    AppendBytesOf(State, Label.Font->ListBase());
    AppendBytesOf(State, Label.Font->ListsBuilt());
  }
  AppendText(State, Label.Caption);
  AppendBytesOf(State, Label.TextAlign);
  AppendBytesOf(State, Label.CaptionWidth);
  AppendBytesOf(State, Label.TextColor);
  AppendBytesOf(State, Label.TextTop);
  AppendBytesOf(State, Label.XDelta);
  AppendBytesOf(State, Label.FirstChar);
  AppendBytesOf(State, Label.AutoScroll);
}

// False while the button's DoRender would start or continue a fade at TotalTime (the same tests
// as there).
bool AppendButtonState(const TDGL_Framework_Button& Button, double TotalTime, std::string& State) {
  if (Button.FadeRestart) return false;
  // With FadeStart 10 and FadeTime 0.5, a TotalTime of 10.3 is still fading and gives false; from
  // 10.5 on the button can be described.
  if (Button.ButtonEnabled && Button.FadeTime > 0 && TotalTime - Button.FadeStart < Button.FadeTime) return false;
  AppendBytesOf(State, Button.ButtonEnabled);
  AppendBytesOf(State, Button.FadeTo);
  AppendBytesOf(State, Button.NormalColor);
  AppendBytesOf(State, Button.EnabledTextColor);
  return true;
}

// The classes whose drawing is described here, each with all it reads.
bool AppendOwnState(const TDGL_Framework_GUIObject& Control, double TotalTime, std::string& State) {
  // typeid compares the exact class, where dynamic_cast would also accept derived ones. A subclass
  // with drawing of its own thus ends at the final false until it gets a branch that appends all
  // its drawing reads.
  const std::type_info& Class = typeid(Control);
  if (Class == typeid(TDGL_Framework_GUIObject) || Class == typeid(TDGL_Framework_GUIRootComponent)) {
    AppendObjectState(Control, State);
    return true;
  }
  if (Class == typeid(TDGL_Framework_Label)) {
    AppendObjectState(Control, State);
    AppendLabelState(static_cast<const TDGL_Framework_Label&>(Control), State);
    return true;
  }
  if (Class == typeid(TDGL_Framework_Button)) {
    const auto& Button = static_cast<const TDGL_Framework_Button&>(Control);
    if (!AppendButtonState(Button, TotalTime, State)) return false;
    AppendObjectState(Control, State);
    AppendLabelState(Button, State);
    return true;
  }
  return false;
}

bool AppendTreeState(const TDGL_Framework_GUIObject& Control, double TotalTime, std::string& State, int Depth) {
  if (!Control.EventBeforeRender.empty() || !AppendOwnState(Control, TotalTime, State)) return false;
  // The count fixes the tree's shape: without it, a control with two children could give the same
  // bytes as one with a child and a grandchild.
  AppendBytesOf(State, Control.Children.Count());
  // The top control has depth 0. At the limit a control without children is still described, but
  // one with children makes the whole tree stateless, as they are not visited.
  if (Depth >= kMaxGuiDepth) return Control.Children.Count() == 0;
  for (int Index = 0; Index < Control.Children.Count(); ++Index) {
    const TDGL_Framework_GUIObject* Child = Control.Children.GetItem(Index);
    if (Child == nullptr || !AppendTreeState(*Child, TotalTime, State, Depth + 1)) return false;
  }
  return true;
}

}  // namespace

bool AppendDrawnState(const TDGL_Framework_GUIObject& Control, double TotalTime, std::string& State) {
  return AppendTreeState(Control, TotalTime, State, 0);
}

}  // namespace qorvex
