// The list view's frame: the bar's range, the header and the visible rows.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/integer_rounding.h"
#include "gui/text_align.h"
#include "gui/gui_round.h"
#include "gui/list_cell_text.h"
#include "gui/label.h"
#include "gui/list_view.h"
#include "platform/gl_window_font.h"

namespace qorvex {

namespace {

const TVec4f kWhite{1, 1, 1, 1};

// The text x of a cell at X, Width wide, for a text TextWidth wide; alignments other than 1 and 2
// draw left-aligned.
float AlignedTextX(uint8_t Align, float X, float Width, float TextWidth) {
  if (Align == kAlignRight) return X + Width - 2 - TextWidth;
  if (Align == kAlignCentre) return Width / 2 - TextWidth / 2 + X + 2;
  return X + 2;
}

// Text shortened to its column and drawn at the column's alignment, the baseline at Y.
void DrawCellText(TGLWindowFont& Font, std::string_view Text, uint8_t Align, float X, float Width, float Y) {
  const TFontRangeList& Widths = Font.Widths();
  const TListCellText Cell =
      ShortenListCell(Text, Width, [&Widths](uint8_t Code) { return Widths.CharWidth(Code); });
  const float TextX = AlignedTextX(Align, X, Width, static_cast<float>(Cell.Width));
  Font.TextOut(Cell.Kept, TextX, Y);
  if (Cell.Dotted) Font.TextOut("..", TextX + static_cast<float>(Font.GetTextWidth(Cell.Kept)), Y);
}

}  // namespace

long double TDGL_Framework_ListView::VisibleRows() const {
  return (static_cast<long double>(Height) - 40) / kRowStep;
}

void TDGL_Framework_ListView::UpdateScrollRange() {
  const long double Rows = VisibleRows();
  const long double Count = GetItemCount();
  TDGL_Framework_ScrollBar& Bar = *ScrollBar;
  if (Count > Rows) {
    Bar.Max = static_cast<float>(Count - Rows);
    Bar.Enabled = true;
    Bar.Visible = true;
    const float Track = Bar.Height - Bar.UpButton->Height - Bar.DownButton->Height - 5;
    const auto Thumb = static_cast<float>(Track - (Count - Rows) * kRowStep / 2);
    Bar.Thumb->Height = std::min(std::max(30.0f, Thumb), Track);
  } else {
    Bar.Position = 0;
    Bar.Max = 1;
    Bar.Enabled = false;
    Bar.Visible = false;
  }
}

void TDGL_Framework_ListView::DoRender(double DeltaTime, double TotalTime) {
  if (!Visible) return;
  // The range depends on the bar's height, so the bar is placed first.
  ScrollBar->Left = Width - ScrollBar->Width;
  ScrollBar->Top = 0;
  ScrollBar->Height = Height;
  if (NeedsUpdate) {
    UpdateScrollRange();
    NeedsUpdate = false;
  }
  TDGL_Framework_GUIObject::DoRender(DeltaTime, TotalTime);
  if (Freed()) return;
  // The list's own quad may have left its texture on, and glyph bitmaps are textured like any
  // fragment.
  glDisable(GL_TEXTURE_2D);
  if (HeaderFont != nullptr) DrawHeader();
  if (ItemFont != nullptr) DrawRows();
}

void TDGL_Framework_ListView::DrawCell(float X, float Y, float CellWidth, float CellHeight,
                                       const TVec4f& Colour) {
  CellQuad->Left = X;
  CellQuad->Top = Y;
  CellQuad->Width = CellWidth;
  CellQuad->Height = CellHeight;
  CellQuad->Color = Colour;
  CellQuad->DoRender(0, 0);
  glDisable(GL_TEXTURE_2D);
}

void TDGL_Framework_ListView::DrawHeader() {
  const float HeaderTop = GetAbsoluteTop();
  float X = GetAbsoluteLeft();
  for (int32_t Index = 0; Index < GetColumnCount(); ++Index) {
    const TDGL_Framework_ListColumn& Column = *Columns_[static_cast<size_t>(Index)];
    DrawCell(X, HeaderTop, Column.Width, kHeaderHeight, ColumnColor);
    SetFontColor(*HeaderFont, Index == ColumnIndex && ColumnClickable ? ColumnSelColor : ColumnFontColor);
    DrawCellText(*HeaderFont, Column.Caption, Column.TextAlign, X, Column.Width, HeaderTop + 13);
    X += Column.Width + 2;
  }
}

void TDGL_Framework_ListView::DrawRows() {
  const int64_t First = RoundToInt32Clamped(ScrollBar->Position);
  const long double LastReal = static_cast<long double>(First) + VisibleRows();
  // Height is script-settable: the last row is held to the items before it becomes an integer.
  const int64_t LastItem = GetItemCount() - 1;
  const int64_t Last = std::isnan(LastReal) ? First - 1 : LastReal >= LastItem ? LastItem : TruncToInt64(LastReal);
  // Rows above the first item (a negative Position) stay empty.
  const int64_t Start = std::max<int64_t>(First, 0);
  float Y = GetAbsoluteTop() + kHeaderHeight + static_cast<float>(Start - First) * kRowStep;
  for (int64_t Row = Start; Row <= Last; ++Row, Y += kRowStep) {
    const TDGL_Framework_ListItem& Item = *Items_[static_cast<size_t>(Row)];
    DrawRow(Item, MultiSelect ? Item.Selected : Row == ItemIndex, Y);
  }
}

void TDGL_Framework_ListView::DrawRow(const TDGL_Framework_ListItem& Item, bool Highlighted, float Y) {
  const TVec4f& Colour = Item.UseCustomColor ? Item.CustomColor : ItemFontColor;
  float X = GetAbsoluteLeft();
  if ((Highlighted || Item.HighlightMode == 1) && Item.HighlightMode != -1) {
    // The selection bar takes the row's text colour; the texts go white on it.
    DrawCell(X, Y + 3, TotalColumnWidth(), kRowStep, Colour);
    SetFontColor(*ItemFont, kWhite);
  } else {
    SetFontColor(*ItemFont, Colour);
  }
  const int32_t Cells = std::min(GetColumnCount(), Item.SubItems.Count() + 1);
  for (int32_t Index = 0; Index < Cells; ++Index) {
    const TDGL_Framework_ListColumn& Column = *Columns_[static_cast<size_t>(Index)];
    uint8_t Align = Column.TextAlign;
    if (Index == 0) {
      if (Item.UseCustomAlign) Align = Item.CustomAlign;
      DrawCellText(*ItemFont, Item.Caption, Align, X, Column.Width, Y + 13);
    } else {
      if (Index == 1 && !Item.UseCustomColor && UseSubItemColor) SetFontColor(*ItemFont, SubItemColor);
      DrawCellText(*ItemFont, Item.SubItems.GetText(Index - 1), Align, X, Column.Width, Y + 13);
    }
    X += Column.Width + 2;
  }
}

}  // namespace qorvex
