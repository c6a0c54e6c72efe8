/*
 * Draws a caption of one or more lines with left, right or centred alignment. SetCaption measures
 * the text and, with AutoScroll, moves FirstChar forward until the rest fits; DrawCaption later
 * uses that position and the stored width, so the two must agree on both.
 */
#include "gui/label.h"
#include "gui/text_align.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "gui/text_lines.h"
#include "platform/gl_window_font.h"

namespace qorvex {

namespace {

// The part of Text from the 1-based character Index on; empty past the end.
std::string_view FromChar(std::string_view Text, int64_t Index) {
  // An Index below 1 counts as 1, so the whole text comes back.
  const auto Start = static_cast<size_t>(std::max<int64_t>(Index, 1) - 1);
  return Start < Text.size() ? Text.substr(Start) : std::string_view{};
}

}  // namespace

void SetFontColor(TGLWindowFont& Font, const TVec4f& Colour) {
  Font.Color = {Colour.x, Colour.y, Colour.z, Colour.w};
}

TDGL_Framework_Label::TDGL_Framework_Label(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_GUIObject(Parent) {
  Color = {0, 0, 0, 1};
}

void TDGL_Framework_Label::SetCaption(const std::string& Text) {
  if (Text == Caption) return;
  Caption = Text;
  if (Font == nullptr) return;
  const auto Length = static_cast<int64_t>(Caption.size());
  // Measured once; the loop then subtracts each dropped character. With Width 100 the rest must be
  // below 90: from 120, with characters 10 wide, four are dropped, leaving 80 and moving FirstChar
  // from 1 to 5.
  int64_t RestWidth = Font->GetTextWidth(FromChar(Caption, FirstChar));
  for (;;) {
    CaptionWidth = static_cast<float>(RestWidth);
    if (!AutoScroll || CaptionWidth < Width - 10) return;
    // Dropping from FirstChar to FirstChar + 1 removes character FirstChar (none from 0 to 1).
    if (FirstChar >= 1 && FirstChar <= Length) {
      RestWidth -= Font->GetTextWidth(std::string_view(Caption).substr(static_cast<size_t>(FirstChar - 1), 1));
    }
    // Stops before the increment could overflow.
    if (FirstChar == INT32_MAX) return;
    ++FirstChar;
    if (FirstChar > Length) return;
  }
}

void TDGL_Framework_Label::DrawCaption() {
  glDisable(GL_TEXTURE_2D);
  if (Font == nullptr || Caption.empty()) return;
  const float TextLeft = GetAbsoluteLeft() + XDelta;
  const float Available = Width - XDelta;
  float Y = GetAbsoluteTop() + TextTop;
  const auto LineStep = static_cast<float>(Font->GetTextHeight() * 1.3);
  SetFontColor(*Font, TextColor);
  std::string_view Rest = Caption;
  std::string_view Line;
  bool FirstLine = true;
  while (NextTextLine(Rest, Line)) {
    const bool LastLine = Rest.empty();
    // A single line reuses the width from SetCaption; several lines are measured one by one.
    float LineWidth = FirstLine && LastLine ? CaptionWidth : static_cast<float>(Font->GetTextWidth(Line));
    if (AutoScroll && LastLine && FirstChar > 0) {
      Line = FromChar(Line, FirstChar);
      // The cut line is measured again, since alignment needs the width of what is drawn.
      LineWidth = static_cast<float>(Font->GetTextWidth(Line));
    }
    float X = TextLeft;
    if (TextAlign == kAlignRight) X = TextLeft + Available - LineWidth;
    if (TextAlign == kAlignCentre) X = TextLeft + Available / 2 - LineWidth / 2;
    Font->TextOut(Line, X, Y);
    Y += LineStep;
    FirstLine = false;
  }
}

void TDGL_Framework_Label::DoRender(double DeltaTime, double TotalTime) {
  TDGL_Framework_GUIObject::DoRender(DeltaTime, TotalTime);
  if (Visible) DrawCaption();
}

}  // namespace qorvex
