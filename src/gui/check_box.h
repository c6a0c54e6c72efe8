#pragma once
// TDGL_Framework_CheckBox: a label with a box button at its left. Clicking the box or the caption
// toggles Checked (while AllowToggle) and fires the check box's click once; the box shows
// CheckedRect or UncheckedRect of its texture.
#include "gui/button.h"
#include "gui/label.h"

namespace qorvex {

class TDGL_Framework_CheckBox : public TDGL_Framework_Label {
  QORVEX_SCRIPT_CLASS("TQor_GUI_CheckBox", &TDGL_Framework_Label::StaticScriptClass())

 public:
  // BoxButton: 20 x 20 at (0, 0), every colour white, its OnClick calls this Click.
  explicit TDGL_Framework_CheckBox(TDGL_Framework_GUIObject* Parent);

  // Toggles when AllowToggle, then the base Click (handler and script).
  void Click() override;
  // XDelta := Height + 3, the box Height x Height, TextColor after Checked; then the label.
  void DoRender(double DeltaTime, double TotalTime) override;
  // Sets Checked and the box's texture rectangle; fires nothing.
  void SetChecked(bool Value);
  // Sets AllowToggle and the box's ButtonEnabled (a disabled box does not click).
  void SetAllowToggle(bool Value);
  // The box's TexCoords := CheckedRect or UncheckedRect.
  void UpdateCheckImage();

  // The box: a child, owned by this check box as every child is.
  TDGL_Framework_Button* BoxButton;
  bool Checked = false;
  bool AllowToggle = true;
  TGuiTexCoords CheckedRect{0, 0, 0, 0};
  TGuiTexCoords UncheckedRect{0, 0, 0, 0};
  TVec4f UncheckedTextColor{1, 1, 1, 1};
  TVec4f CheckedTextColor{0, 1, 0, 1};
};

}  // namespace qorvex
