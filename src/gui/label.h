#pragma once
// TDGL_Framework_Label: a control with a caption of one or more lines (CR, LF or CR LF), drawn
// with a window font over the control's quad and children. The base of buttons, check boxes,
// progress bars and edit fields.
//
// SetCaption is the only way the toolkit changes Caption: it measures the text into CaptionWidth
// and, with AutoScroll, advances FirstChar until the rest from FirstChar on fits Width - 10, so
// that the end of a long text stays visible. Text is Windows-1252 bytes.
#include <cstdint>
#include <string>

#include "gui/gui_object.h"

namespace qorvex {

class TGLWindowFont;

// The font's colour set from an RGBA colour.
void SetFontColor(TGLWindowFont& Font, const TVec4f& Colour);

class TDGL_Framework_Label : public TDGL_Framework_GUIObject {
  QORVEX_SCRIPT_CLASS("TQor_GUI_Label", &TDGL_Framework_GUIObject::StaticScriptClass())

 public:
  // Color (0, 0, 0, 1).
  explicit TDGL_Framework_Label(TDGL_Framework_GUIObject* Parent);

  // Nothing when Text equals Caption. Otherwise stores it and, with a font, measures it from
  // character max(FirstChar, 1) on into CaptionWidth; with AutoScroll, FirstChar grows (the first
  // step from 0 to 1 drops nothing) until the rest is narrower than Width - 10 or no character is
  // left. One pass: each dropped character's width is subtracted.
  virtual void SetCaption(const std::string& Text);
  // Texturing off; then, with a font and a caption, each line at its alignment in TextColor,
  // the first at TextTop below the top, the next ones font height x 1.3 apart. With AutoScroll
  // the last line shows from FirstChar on.
  virtual void DrawCaption();
  // The base drawing, then the caption (over the children) when Visible.
  void DoRender(double DeltaTime, double TotalTime) override;

  // Borrowed: the menu manager's fonts outlive every control. Nil draws no text.
  TGLWindowFont* Font = nullptr;
  std::string Caption;
  // 0 left, 1 right, 2 centred; any other value draws left-aligned.
  uint8_t TextAlign = 0;
  float CaptionWidth = 0;
  TVec4f TextColor{1, 1, 1, 1};
  float TextTop = 10;
  float XDelta = 0;
  // With AutoScroll: 1-based index of the first character shown of the last line; 0 from the
  // start; past the end shows nothing of it.
  int32_t FirstChar = 0;
  bool AutoScroll = false;
};

}  // namespace qorvex
