/*
 * Edits a caption through a 1-based caret position and draws the caret by putting it into the
 * caption for the length of one render. KeyDown and KeyPress run the base handler first, then
 * change the text through InsertText and DeleteChar, which both give up on a read-only field. Key
 * branches may push the caret one step outside the text; the clamp at the end of HandleKey brings
 * it back. DoRender works on the same Caption as the editing code, so it has to put the real text
 * back before it returns.
 */
#include "gui/edit_field.h"
#include "gui/text_align.h"

#include <algorithm>
#include <string_view>

#include "gui/gui_round.h"
#include "platform/clipboard.h"

namespace qorvex {

namespace {

// The text without its CR LF pairs (lone CR and LF stay).
std::string WithoutCrLf(std::string_view Text) {
  std::string Joined;
  Joined.reserve(Text.size());
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    if (Text[Index] == '\r' && Index + 1 < Text.size() && Text[Index + 1] == '\n') {
      ++Index;
      continue;
    }
    Joined += Text[Index];
  }
  return Joined;
}

}  // namespace

TDGL_Framework_Edit::TDGL_Framework_Edit(TDGL_Framework_GUIObject* Parent) : TDGL_Framework_Label(Parent) {
  Clip = true;
  AutoScroll = true;
}

void TDGL_Framework_Edit::InsertText(int32_t Position, const std::string& Text) {
  if (ReadOnly) return;
  // Position 1 is index 0. In "abc", position 9 gives 8, which is clamped to 3 and so appends; the
  // 64-bit subtraction cannot overflow even for the smallest int32_t.
  const size_t At = std::clamp<int64_t>(static_cast<int64_t>(Position) - 1, 0, static_cast<int64_t>(Caption.size()));
  std::string Changed = Caption;
  Changed.insert(At, Text);
  SetCaption(Changed);
}

void TDGL_Framework_Edit::DeleteChar(int32_t Position) {
  if (ReadOnly || Position < 1 || static_cast<size_t>(Position) > Caption.size()) return;
  std::string Changed = Caption;
  Changed.erase(static_cast<size_t>(Position) - 1, 1);
  SetCaption(Changed);
}

void TDGL_Framework_Edit::ClampCaret() {
  CaretPos = static_cast<int32_t>(std::clamp<int64_t>(CaretPos, 1, static_cast<int64_t>(Caption.size()) + 1));
}

void TDGL_Framework_Edit::Change() { FireNotify(OnChange, std::string()); }

void TDGL_Framework_Edit::Paste() {
  std::string Text;
  if (!GetClipboardText(Text)) return;
  Text = WithoutCrLf(Text);
  if (Text.empty()) return;
  InsertText(CaretPos, Text);
  CaretPos = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(CaretPos) + static_cast<int64_t>(Text.size()), INT32_MAX));
  if (MaxLength > 0 && Caption.size() > static_cast<size_t>(MaxLength)) {
    SetCaption(Caption.substr(0, static_cast<size_t>(MaxLength)));
    CaretPos = MaxLength;
  }
}

void TDGL_Framework_Edit::HandleKey(uint16_t Key, TShiftState Shift) {
  switch (Key) {
    case VK_BACK:
      // With the caret at 1 this asks for position 0, which DeleteChar ignores; the caret then
      // drops to 0 and is clamped back to 1.
      DeleteChar(CaretPos - 1);
      --CaretPos;
      Change();
      break;
    case VK_END: CaretPos = static_cast<int32_t>(Caption.size()) + 1; break;
    case VK_HOME: CaretPos = 0; break;
    case VK_LEFT: --CaretPos; break;
    case VK_RIGHT: ++CaretPos; break;
    case VK_DELETE:
      DeleteChar(CaretPos);
      Change();
      break;
    case 'V':
      if (Shift == ssCtrl) Paste();
      break;
    default: break;
  }
  ClampCaret();
}

void TDGL_Framework_Edit::TypeChar(char Key) {
  if (static_cast<unsigned char>(Key) < 32) return;
  if (!AutoScroll && CaptionWidth >= Width - 10) return;
  if (MaxLength > 0 && Caption.size() >= static_cast<size_t>(MaxLength)) return;
  InsertText(CaretPos, std::string(1, Key));
  ++CaretPos;
  ClampCaret();
  Change();
}

void TDGL_Framework_Edit::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TDGL_Framework_Label::MouseDown(Button, Shift, X, Y);
  if (Freed() || Button != TMouseButton::mbLeft || !ClickPlacesCaret || TextAlign == kAlignRight || TextAlign == kAlignCentre) {
    return;
  }
  // A click 40 units right of the left edge gives 40 / 6, rounded to 7. With FirstChar 0 and the
  // caption "abc" the clamp turns that into 4, just behind the last character.
  CaretPos = static_cast<int32_t>(std::clamp<int64_t>(
      static_cast<int64_t>(RoundToInt32Clamped((static_cast<long double>(X) - GetAbsoluteLeft()) / 6)) + FirstChar,
      1, static_cast<int64_t>(Caption.size()) + 1));
}

void TDGL_Framework_Edit::KeyDown(uint16_t Key, TShiftState Shift) {
  TDGL_Framework_Label::KeyDown(Key, Shift);
  if (!Freed()) HandleKey(Key, Shift);
}

void TDGL_Framework_Edit::KeyPress(char Key) {
  TDGL_Framework_Label::KeyPress(Key);
  if (!Freed()) TypeChar(Key);
}

void TDGL_Framework_Edit::FocusIn() { CaretPos = static_cast<int32_t>(Caption.size()) + 1; }

void TDGL_Framework_Edit::DoRender(double DeltaTime, double TotalTime) {
  const std::string Shown = Caption;
  if (PasswordChar != 0) SetCaption(std::string(Caption.size(), PasswordChar));
  if (Focused()) {
    const bool CaretOn = RoundToInt32Clamped(2 * static_cast<long double>(TotalTime)) % 2 == 0;
    // At 0.2 s the doubled time rounds to 0 and the caret shows; at 0.5 s it rounds to 1 and a
    // blank takes its place, so the caption has the same length in both phases.
    InsertText(CaretPos, std::string(1, CaretOn ? CaretChar : ' '));
    Color = FocusedColor;
  } else {
    Color = UnfocusedColor;
  }
  // A caret at 3 with FirstChar 5 scrolls back to 1, leaving some text visible before the caret.
  if (CaretPos < FirstChar) FirstChar = std::max(CaretPos - 2, 0);
  TDGL_Framework_Label::DoRender(DeltaTime, TotalTime);
  SetCaption(Shown);
}

}  // namespace qorvex
