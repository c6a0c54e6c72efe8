/*
 * Wraps, scrolls, fades and draws a list of text lines. Plain text is wrapped by splitting it into
 * several entries of Lines, one per row, while a markup entry stays whole and its rows live in the
 * layout that LayoutOf caches. A change of Lines arrives in LinesChanged, which rewraps, recounts
 * and then tells the listener. DoRender walks the entries down from ScrollPos, draws those between
 * the edges and restarts the ticker when the text has run out at the top.
 */
#include "gui/scroll_box.h"
#include "gui/text_align.h"

#include <epoxy/gl.h>

#include <bit>
#include <cstdint>

#include "gui/gui_blend_scope.h"
#include "gui/gui_round.h"
#include "gui/label.h"
#include "platform/gl_window_font.h"

namespace qorvex {

namespace {

// Switches notification off and back to its former state when leaving the scope.
class TNotifyOff {
 public:
  // Remembering the former state lets these scopes nest: an inner one puts back "off", not "on".
  explicit TNotifyOff(TGuiLines& Lines) : Lines_(Lines), WasOn_(Lines.Notify()) { Lines_.SetNotify(false); }
  ~TNotifyOff() { Lines_.SetNotify(WasOn_); }
  TNotifyOff(const TNotifyOff&) = delete;
  TNotifyOff& operator=(const TNotifyOff&) = delete;

 private:
  TGuiLines& Lines_;
  bool WasOn_;
};

// Equal bit patterns: a NaN width matches itself, so it is not rebuilt every frame.
bool SameFloat(float A, float B) { return std::bit_cast<uint32_t>(A) == std::bit_cast<uint32_t>(B); }


}  // namespace

TDGL_Framework_ScrollBox::TDGL_Framework_ScrollBox(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_GUIObject(Parent) {
  Lines.OnChange = [this] { LinesChanged(); };
}

TTextMeasure TDGL_Framework_ScrollBox::Measure() const {
  if (Font == nullptr) return {};
  // The function captures the font pointer, not the box, so it keeps measuring with this font even
  // if Font is changed later.
  const TGLWindowFont* Measuring = Font;
  return [Measuring](std::string_view Text) { return Measuring->GetTextWidth(Text); };
}

// Switching off does not join anything: rows split earlier stay separate entries, as the unsplit
// text is not kept.
void TDGL_Framework_ScrollBox::SetWordWrap(bool Value) {
  if (Value == WordWrap) return;
  WordWrap = Value;
  if (Value) Rewrap();
}

void TDGL_Framework_ScrollBox::AddLine(const std::string& Text) {
  if (Font == nullptr || UseMarkup) {
    Lines.Add(Text);
    return;
  }
  // Groups the pieces into one change, so LinesChanged does not run for each piece.
  const TGuiLinesUpdate Batch(Lines);
  for (std::string& Piece : WrapText(Text, Measure(), Width, Width)) Lines.Add(std::move(Piece));
}

void TDGL_Framework_ScrollBox::Rewrap() {
  if (UseMarkup) return;
  // Clear and Add would otherwise call LinesChanged, which calls Rewrap again without end.
  const TNotifyOff Silent(Lines);
  // Clear empties the source, so the texts are copied first. Each existing row is wrapped on its
  // own; a wider box does not merge rows.
  const std::vector<std::string> Copy = Lines.Texts();
  Lines.Clear();
  for (const std::string& Line : Copy) {
    if (IsBlankText(Line)) {
      Lines.Add(Line);
    } else {
      AddLine(Line);
    }
  }
}

// Markup entries wrapping to 3, 1 and 2 rows count as 6. Plain text needs no sum, because its rows
// already are entries. The 64-bit sum is capped before it is narrowed.
void TDGL_Framework_ScrollBox::CalcLineCount() {
  if (!(UseMarkup && WordWrap)) {
    LineCount = static_cast<int32_t>(std::min<size_t>(Lines.Count(), INT32_MAX));
    return;
  }
  int64_t Sum = 0;
  for (size_t i = 0; i < Lines.Count(); ++i) Sum += LayoutOf(i).WrapCount;
  LineCount = static_cast<int32_t>(std::min<int64_t>(Sum, INT32_MAX));
}

void TDGL_Framework_ScrollBox::LinesChanged() {
  // Rewrapping changes the number of entries, so it precedes the count, and the listener runs last
  // to see both final.
  if (WordWrap && !UseMarkup) Rewrap();
  CalcLineCount();
  FireNotify(OnLinesChanged, {});
}

const TGuiLineLayout& TDGL_Framework_ScrollBox::LayoutOf(size_t Index) {
  TGuiLineLayout& Layout = Lines.Layout(Index);
  // Two stages: the parse depends on the text alone and survives a resize, while the placement
  // below is redone when a setting it was made with differs. A new parse always drops the old
  // placement.
  if (!Layout.Parsed) {
    Layout.Markup = ParseMarkupLine(Lines[Index]);
    Layout.Parsed = true;
    Layout.Placed = false;
  }
  if (Layout.Placed && SameFloat(Layout.Width, Width) && Layout.Font == Font && Layout.TextAlign == TextAlign &&
      Layout.WordWrap == WordWrap) {
    return Layout;
  }
  const TTextMeasure Measuring = Measure();
  Layout.Width = Width;
  Layout.Font = Font;
  Layout.TextAlign = TextAlign;
  Layout.WordWrap = WordWrap;
  Layout.WrapCount = static_cast<int32_t>(WrapText(Layout.Markup.PlainText, Measuring, Width, Width).size());
  Layout.Pieces = PlaceMarkupLine(Layout.Markup, Measuring, Width, TextAlign, WordWrap);
  Layout.Placed = true;
  return Layout;
}

// With LineHeight 15 and Height 150 the scale rises from 0 at Y 15 through 0.5 at 22.5 to 1 at 30,
// and falls from 1 at 120 to 0 at 135. Y is relative to the box top.
TVec4f TDGL_Framework_ScrollBox::Faded(TVec4f Base, float Y) const {
  if (!FadeEdges) return Base;
  float Scale = 1;
  if (Y < 2 * LineHeight) Scale = (Y - LineHeight) / LineHeight;
  if (Y > Height - 2 * LineHeight) Scale = (Height - LineHeight - Y) / LineHeight;
  return {Base.x * Scale, Base.y * Scale, Base.z * Scale, Base.w * Scale};
}

void TDGL_Framework_ScrollBox::DrawMarkupLine(size_t Index, float X, float Y) {
  if (Font == nullptr) return;
  const float BoxTop = GetAbsoluteTop();
  for (const TMarkupPiece& Piece : LayoutOf(Index).Pieces) {
    const float PieceY = Y + static_cast<float>(Piece.Row) * LineHeight;
    // PieceY is absolute, so the box top is taken off for the fade; each wrapped row fades by its
    // own height.
    SetFontColor(*Font, Faded(Piece.HasColor ? Piece.Color : TextColor, PieceY - BoxTop));
    Font->TextOut(Piece.Text, X + Piece.X, PieceY);
  }
}

void TDGL_Framework_ScrollBox::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TDGL_Framework_GUIObject::MouseUp(Button, Shift, X, Y);
  if (Freed() || !Selectable) return;
  const int32_t HalfHeight = Font != nullptr ? Font->GetTextHeight() / 2 : 0;
  // Rows are drawn on their baseline, so half the text height is added to aim at the middle of the
  // glyphs. With ScrollPos 0, LineHeight 15 and text 12 high, a click 39 below the top gives (39 +
  // 6) / 15 = 3, the row with baseline 45.
  const int32_t Row = RoundToInt32Clamped(
      (static_cast<long double>(Y) - GetAbsoluteTop() - ScrollPos + HalfHeight) / LineHeight);
  if (Row == HighlightLine) return;
  HighlightLine = Row;
  FireNotify(OnSelect, {});
}

void TDGL_Framework_ScrollBox::DoRender(double DeltaTime, double TotalTime) {
  if (!Visible) return;
  TDGL_Framework_GUIObject::DoRender(DeltaTime, TotalTime);
  if (Freed()) return;
  glDisable(GL_TEXTURE_2D);
  const TGuiBlendScope Blending;
  if (AutoScroll) ScrollPos = static_cast<float>(ScrollPos - ScrollSpeed * DeltaTime);
  // Starts one row early because the loop advances before it draws; entry 0 thus lands on
  // ScrollPos.
  float Y = ScrollPos - LineHeight;
  if (Font != nullptr) {
    const float BoxLeft = GetAbsoluteLeft();
    const float BoxTop = GetAbsoluteTop();
    for (size_t i = 0; i < Lines.Count(); ++i) {
      // The previous entry's rows decide the advance: after a markup entry of 3 rows the next one
      // starts 3 LineHeights lower.
      const float Step = i > 0 && UseMarkup ? static_cast<float>(LayoutOf(i - 1).WrapCount) : 1.0f;
      Y += Step * LineHeight;
      // Skips instead of leaving the loop, since Y must reach the last entry for the restart test
      // below.
      if (!(LineHeight <= Y && Y <= Height - LineHeight)) continue;
      if (UseMarkup) {
        DrawMarkupLine(i, BoxLeft, BoxTop + Y);
        continue;
      }
      const std::string& Line = Lines[i];
      if (Line.empty()) continue;
      SetFontColor(*Font, Faded(static_cast<int64_t>(i) == HighlightLine ? HighlightColor : TextColor, Y));
      const auto LineWidth = static_cast<float>(Font->GetTextWidth(Line));
      float X = BoxLeft;
      if (TextAlign == kAlignRight) X = BoxLeft + Width - LineWidth;
      if (TextAlign == kAlignCentre) X = BoxLeft + Width / 2 - LineWidth / 2;
      Font->TextOut(Line, X, BoxTop + Y);
    }
  }
  // Y now holds the last entry's baseline. Once that is above the first drawable row, the text
  // enters again from the bottom.
  if (Y < LineHeight) ScrollPos = Height;
}

}  // namespace qorvex
