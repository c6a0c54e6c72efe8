#pragma once
// TDGL_Framework_ScrollBox: a list of text lines drawn one LineHeight apart from ScrollPos down,
// optionally word-wrapped to Width, optionally with colour and alignment markup (text_layout.h),
// fading out towards the top and bottom edges and, with AutoScroll, moving up by itself like a
// ticker that restarts at its bottom edge. Text is Windows-1252 bytes.
//
// Markup lines keep their parse, wrap count and pieces in their entry's layout cache, rebuilt
// when the entry changes or the Width, Font, TextAlign or WordWrap they were made for differ, so
// a frame neither parses nor wraps.
#include <cstdint>
#include <string>

#include "gui/gui_lines.h"
#include "gui/gui_object.h"
#include "gui/text_layout.h"

namespace qorvex {

class TGLWindowFont;

class TDGL_Framework_ScrollBox : public TDGL_Framework_GUIObject {
 public:
  explicit TDGL_Framework_ScrollBox(TDGL_Framework_GUIObject* Parent);

  // Stores a changed value; becoming True rewraps.
  virtual void SetWordWrap(bool Value);
  // Without a font or with UseMarkup appends Text; otherwise appends its lines wrapped to Width,
  // as one change.
  virtual void AddLine(const std::string& Text);
  // Without UseMarkup and with notification off: re-adds every entry, blank ones directly, the
  // others through AddLine. Notification is back as it was afterwards, also on failure.
  virtual void Rewrap();
  // LineCount := with UseMarkup and WordWrap the sum of the wrap counts of the entries' plain
  // texts at Width; otherwise the number of entries.
  virtual void CalcLineCount();
  // After each change of Lines: with WordWrap and without UseMarkup Rewrap, then CalcLineCount,
  // then OnLinesChanged.
  void LinesChanged();
  // Draws the cached pieces of markup line Index, its first row on baseline Y, X the left edge.
  void DrawMarkupLine(size_t Index, float X, float Y);

  // The base handler; with Selectable the row under the mouse becomes HighlightLine, raising
  // OnSelect when it changed.
  void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  // The base drawing, then the lines with texturing off and blending on (blending back as it
  // was afterwards). With AutoScroll ScrollPos moves up by ScrollSpeed x DeltaTime; once all
  // text has passed the top edge, ScrollPos restarts at Height.
  void DoRender(double DeltaTime, double TotalTime) override;

  // The text width through Font; empty without a font.
  TTextMeasure Measure() const;

  TGuiLines Lines;
  float ScrollPos = 0;
  bool AutoScroll = true;
  float ScrollSpeed = 15;
  float LineHeight = 15;
  // Borrowed: the menu manager's fonts outlive every control. Nil draws no text.
  TGLWindowFont* Font = nullptr;
  TVec4f TextColor{1, 1, 1, 1};
  // 0 left, 1 right, 2 centred.
  uint8_t TextAlign = 0;
  bool FadeEdges = true;
  bool WordWrap = false;
  int32_t HighlightLine = -1;
  bool Selectable = false;
  TVec4f HighlightColor{0.2f, 1, 0.2f, 1};
  bool UseMarkup = false;
  int32_t LineCount = 0;
  TNotifyEvent OnLinesChanged;
  TNotifyEvent OnSelect;

 private:
  // The layout of entry Index, parsed and placed for the current settings.
  const TGuiLineLayout& LayoutOf(size_t Index);
  // Color scaled down towards the edges (FadeEdges) for baseline offset Y.
  TVec4f Faded(TVec4f Color, float Y) const;
};

}  // namespace qorvex
