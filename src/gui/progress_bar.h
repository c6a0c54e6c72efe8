#pragma once
// TDGL_Framework_ProgressBar: a label drawn twice, as the background in BackColor over the full
// width and as the bar in BarColor over the done fraction of it, with the caption (with AutoText
// the percentage) over both. It has no children of its own (they would be drawn twice).
#include <cstdint>

#include "gui/label.h"

namespace qorvex {

class TDGL_Framework_ProgressBar : public TDGL_Framework_Label {
  QORVEX_SCRIPT_CLASS("TQor_GUI_ProgressBar", &TDGL_Framework_Label::StaticScriptClass())

 public:
  explicit TDGL_Framework_ProgressBar(TDGL_Framework_GUIObject* Parent);

  // Nothing when invisible. The fraction is Progress / ProgressMax, 0 when ProgressMax is 0 or
  // the fraction is not finite. With AutoText the caption becomes the fraction x 100 in fixed
  // notation with Digits decimals and "%". Width is back afterwards, also when drawing throws.
  void DoRender(double DeltaTime, double TotalTime) override;

  float Progress = 0;
  float ProgressMax = 100;
  bool AutoText = true;
  int32_t Digits = 1;
  TVec4f BackColor{0.2f, 0.2f, 0.2f, 1};
  TVec4f BarColor{1, 1, 1, 1};
};

}  // namespace qorvex
