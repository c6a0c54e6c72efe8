/*
 * Turns mouse events into colour fades and gates presses, moves and keys on ButtonEnabled. The
 * events carry no time, so FadeToColor records the two end colours and raises FadeRestart; the
 * next DoRender takes its TotalTime as the start and works out Color from the time elapsed since.
 */
#include "gui/button.h"

namespace qorvex {

namespace {

constexpr TVec4f kDisabledTextColor{0.3f, 0.3f, 0.3f, 1};

float Blend(float From, float To, double Fraction) {
  return static_cast<float>(From + (To - From) * Fraction);
}

}  // namespace

// NormalColor is declared before FadeFrom and FadeTo, so it already has its value when they copy
// it; declared below them it would be copied unset.
TDGL_Framework_Button::TDGL_Framework_Button(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_Label(Parent), FadeFrom(NormalColor), FadeTo(NormalColor) {
  TextAlign = 2;
}

void TDGL_Framework_Button::FadeToColor(const TVec4f& Target) {
  // Starting from the colour shown now, not from the old target, lets a fade interrupted halfway
  // turn round without a jump.
  FadeFrom = Color;
  FadeTo = Target;
  FadeRestart = true;
}

void TDGL_Framework_Button::MouseEnter() {
  FadeToColor(HoverColor);
  TDGL_Framework_Label::MouseEnter();
}

void TDGL_Framework_Button::MouseLeave() {
  FadeToColor(DownState ? DownColor : NormalColor);
  TDGL_Framework_Label::MouseLeave();
}

void TDGL_Framework_Button::MouseMove(TShiftState Shift, float X, float Y) {
  if (ButtonEnabled) TDGL_Framework_Label::MouseMove(Shift, X, Y);
}

void TDGL_Framework_Button::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (!ButtonEnabled) return;
  FadeToColor(DownColor);
  TDGL_Framework_Label::MouseDown(Button, Shift, X, Y);
}

void TDGL_Framework_Button::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (!ButtonEnabled) return;
  FadeToColor(HoverColor);
  TDGL_Framework_Label::MouseUp(Button, Shift, X, Y);
}

void TDGL_Framework_Button::KeyDown(uint16_t Key, TShiftState Shift) {
  if (ButtonEnabled) TDGL_Framework_Label::KeyDown(Key, Shift);
}

void TDGL_Framework_Button::KeyPress(char Key) {
  if (ButtonEnabled) TDGL_Framework_Label::KeyPress(Key);
}

void TDGL_Framework_Button::KeyUp(uint16_t Key, TShiftState Shift) {
  if (ButtonEnabled) TDGL_Framework_Label::KeyUp(Key, Shift);
}

void TDGL_Framework_Button::DoRender(double DeltaTime, double TotalTime) {
  if (FadeRestart) {
    FadeStart = TotalTime;
    FadeRestart = false;
  }
  if (ButtonEnabled) {
    const double Elapsed = TotalTime - FadeStart;
    // A FadeTime of 0 or less goes straight to FadeTo and avoids the division. With a FadeTime of
    // 0.3 and 0.15 elapsed, a fade from 0.5 to 0.7 gives 0.6.
    if (FadeTime > 0 && Elapsed < FadeTime) {
      const double Fraction = Elapsed / FadeTime;
      Color = {Blend(FadeFrom.x, FadeTo.x, Fraction), Blend(FadeFrom.y, FadeTo.y, Fraction),
               Blend(FadeFrom.z, FadeTo.z, Fraction), Blend(FadeFrom.w, FadeTo.w, Fraction)};
    } else {
      Color = FadeTo;
    }
    TextColor = EnabledTextColor;
  } else {
    Color = NormalColor;
    TextColor = kDisabledTextColor;
  }
  TDGL_Framework_Label::DoRender(DeltaTime, TotalTime);
}

}  // namespace qorvex
