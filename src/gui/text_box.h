#pragma once
// TDGL_Framework_Textbox: a scroll box with a vertical scroll bar at its right edge (the scripts'
// memo). The bar's range follows the box's line count; moving the bar scrolls the box, and the
// wheel over the box or the text box steps the bar by one line.
#include <cstdint>
#include <string>

#include "gui/gui_object.h"
#include "gui/scroll_bar.h"
#include "gui/scroll_box.h"

namespace qorvex {

class TDGL_Framework_Textbox : public TDGL_Framework_GUIObject {
  QORVEX_SCRIPT_CLASS("TQor_GUI_Memo", &TDGL_Framework_GUIObject::StaticScriptClass())

 public:
  // Color (0, 0, 0, 0); Box at (0, 0) without AutoScroll, with FadeEdges, ScrollPos 2 x
  // LineHeight; ScrollBar vertical, Top 0, Width 16, Step LineHeight.
  explicit TDGL_Framework_Textbox(TDGL_Framework_GUIObject* Parent);

  // Stores a changed value and updates the bar.
  virtual void SetAutoHideScrollBar(bool Value);
  // Appends Text to the box: blank text directly, other text through the box's AddLine when the
  // box wraps or uses markup, directly otherwise. ScrollToEnd moves the bar to its Max without
  // notification and scrolls the box there.
  virtual void AddLine(const std::string& Text, bool ScrollToEnd);
  // The bar is enabled (and with AutoHideScrollBar visible) when the lines and two more fill the
  // height; Max is the lines' height less Height plus three lines (1 with the bar disabled when
  // that is not positive); the thumb's length is max(15, L - Max / 2), at most L, L being the
  // bar's length between its arrows less 5. Position stays, also above a lower Max: pages that
  // replace the text reset it themselves.
  virtual void UpdateScrollBar();
  // The box fills the text box left of the bar, less one pixel; the bar lies at the right edge,
  // as high as the text box.
  virtual void Arrange();
  // The box's ScrollPos := 2 x LineHeight - the bar's Position while the bar is enabled, else
  // 2 x LineHeight.
  void ScrollBarChanged();

  // The base handler, then the bar's wheel rule.
  void MouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y, bool& Handled) override;
  // Arrange, then the base drawing.
  void DoRender(double DeltaTime, double TotalTime) override;

  // Children of the text box, made with it and never freed or moved apart from it.
  TDGL_Framework_ScrollBox* Box;
  TDGL_Framework_ScrollBar* ScrollBar;
  bool AutoHideScrollBar = false;
};

}  // namespace qorvex
