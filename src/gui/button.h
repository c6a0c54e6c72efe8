#pragma once
// TDGL_Framework_Button: a centred label that fades between its colours as the mouse enters,
// leaves, presses and releases it. ButtonEnabled is the button's own enabled state (apart from
// Enabled): a button with it off still fades on hover but draws NormalColor with grey text, and
// takes no press, release (so it never clicks), move or key.
#include "gui/label.h"

namespace qorvex {

class TDGL_Framework_Button : public TDGL_Framework_Label {
  QORVEX_SCRIPT_CLASS("TQor_GUI_Button", &TDGL_Framework_Label::StaticScriptClass())

 public:
  // Centred; FadeFrom and FadeTo NormalColor.
  explicit TDGL_Framework_Button(TDGL_Framework_GUIObject* Parent);

  // Fade to HoverColor.
  void MouseEnter() override;
  // Fade to DownColor when DownState, else NormalColor.
  void MouseLeave() override;
  void MouseMove(TShiftState Shift, float X, float Y) override;
  // Fade to DownColor.
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  // Fade to HoverColor.
  void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void KeyDown(uint16_t Key, TShiftState Shift) override;
  void KeyPress(char Key) override;
  void KeyUp(uint16_t Key, TShiftState Shift) override;
  // A pending FadeRestart starts the fade at TotalTime. Color blends from FadeFrom to FadeTo over
  // FadeTime (FadeTo once it has passed) and TextColor is EnabledTextColor; with ButtonEnabled
  // off, NormalColor and grey text. Then the label drawing.
  void DoRender(double DeltaTime, double TotalTime) override;

  TVec4f DownColor{1, 1, 1, 1};
  TVec4f HoverColor{0.7f, 0.7f, 0.7f, 1};
  TVec4f NormalColor{0.5f, 0.5f, 0.5f, 1};
  TVec4f EnabledTextColor{1, 1, 1, 1};
  bool ButtonEnabled = true;
  // The button rests in DownColor after the mouse leaves.
  bool DownState = false;
  double FadeTime = 0.3;
  // A fade was requested; the next DoRender starts it.
  bool FadeRestart = false;
  double FadeStart = 0;
  TVec4f FadeFrom, FadeTo;

 private:
  // FadeFrom := Color, FadeTo := Target, FadeRestart.
  void FadeToColor(const TVec4f& Target);
};

}  // namespace qorvex
