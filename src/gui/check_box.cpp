/*
 * Joins a box button to a label so that a click on either ends in the same Click, and keeps the
 * box's texture rectangle in step with Checked. The box's size follows Height anew in each
 * DoRender.
 */
#include "gui/check_box.h"

namespace qorvex {

TDGL_Framework_CheckBox::TDGL_Framework_CheckBox(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_Label(Parent), BoxButton(NewGuiChild<TDGL_Framework_Button>(*this)) {
  BoxButton->Left = 0;
  BoxButton->Top = 0;
  BoxButton->Width = 20;
  BoxButton->Height = 20;
  constexpr TVec4f kWhite{1, 1, 1, 1};
  // FadeFrom and FadeTo were copied from the grey NormalColor at construction, so they need white
  // as well, or the button's DoRender would tint the box grey until its first fade.
  for (TVec4f* Colour : {&BoxButton->Color, &BoxButton->DownColor, &BoxButton->HoverColor,
                         &BoxButton->NormalColor, &BoxButton->EnabledTextColor, &BoxButton->TextColor,
                         &BoxButton->FadeFrom, &BoxButton->FadeTo}) {
    *Colour = kWhite;
  }
  BoxButton->OnClick = [this](TObject*) { Click(); };
}

void TDGL_Framework_CheckBox::Click() {
  if (Freed()) return;
  // Toggled before the base Click, so its handlers read the new value of Checked.
  if (AllowToggle) SetChecked(!Checked);
  TDGL_Framework_Label::Click();
}

void TDGL_Framework_CheckBox::DoRender(double DeltaTime, double TotalTime) {
  XDelta = Height + 3;
  BoxButton->Width = Height;
  BoxButton->Height = Height;
  TextColor = Checked ? CheckedTextColor : UncheckedTextColor;
  TDGL_Framework_Label::DoRender(DeltaTime, TotalTime);
}

void TDGL_Framework_CheckBox::SetChecked(bool Value) {
  Checked = Value;
  UpdateCheckImage();
}

void TDGL_Framework_CheckBox::SetAllowToggle(bool Value) {
  AllowToggle = Value;
  BoxButton->ButtonEnabled = Value;
}

void TDGL_Framework_CheckBox::UpdateCheckImage() {
  BoxButton->TexCoords = Checked ? CheckedRect : UncheckedRect;
}

}  // namespace qorvex
