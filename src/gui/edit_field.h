#pragma once
// TDGL_Framework_Edit: a single-line edit field. CaretPos is the 1-based insertion index, kept
// within 1 .. length + 1 after every edit. The caret blinks every half second while focused; a
// PasswordChar shows every character as that one. Paste is Ctrl+V from the clipboard
// (platform/clipboard.h). Text is Windows-1252 bytes; codes from 128 up are typed like others.
#include <cstdint>
#include <string>

#include "gui/label.h"

namespace qorvex {

class TDGL_Framework_Edit : public TDGL_Framework_Label {
  QORVEX_SCRIPT_CLASS("TQor_GUI_Edit", &TDGL_Framework_Label::StaticScriptClass())

 public:
  // Clip and AutoScroll on.
  explicit TDGL_Framework_Edit(TDGL_Framework_GUIObject* Parent);

  // Unless ReadOnly: Text before the 1-based Position (below 1 at the start, past the end
  // appended), through SetCaption.
  virtual void InsertText(int32_t Position, const std::string& Text);
  // Unless ReadOnly: deletes the character at the 1-based Position (none out of range).
  virtual void DeleteChar(int32_t Position);
  // Backspace, Delete, Home, End, Left, Right and Ctrl+V (paste, no OnChange); then the caret is
  // clamped. Backspace and Delete raise OnChange and move the caret also when ReadOnly.
  virtual void HandleKey(uint16_t Key, TShiftState Shift);
  // Codes below 32 are ignored; so is typing into a full field (MaxLength reached, or with
  // AutoScroll off a caption not narrower than Width - 10). Otherwise inserts at the caret,
  // moves it on and raises OnChange.
  virtual void TypeChar(char Key);

  // The base handler; a left click on a left-aligned field with ClickPlacesCaret puts the caret
  // at round((X - absolute left) / 6) + FirstChar.
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  // The base handler, then HandleKey.
  void KeyDown(uint16_t Key, TShiftState Shift) override;
  // The base handler, then TypeChar.
  void KeyPress(char Key) override;
  // The caret to the end.
  void FocusIn() override;
  // The caption shown for the frame (password characters, the caret) is put in through
  // SetCaption and the caption restored afterwards; Color after the focus.
  void DoRender(double DeltaTime, double TotalTime) override;

  TVec4f FocusedColor{0.8f, 0.8f, 0.8f, 1};
  TVec4f UnfocusedColor{0.3f, 0.3f, 0.3f, 1};
  char CaretChar = '|';
  int32_t CaretPos = 0;
  // After typed characters, Backspace and Delete.
  TNotifyEvent OnChange;
  bool ReadOnly = false;
  bool ClickPlacesCaret = true;
  // 0 for none.
  char PasswordChar = 0;
  // 0 for unlimited.
  int32_t MaxLength = 0;

 private:
  void ClampCaret();
  void Change();
  void Paste();
};

}  // namespace qorvex
