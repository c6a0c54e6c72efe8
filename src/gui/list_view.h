#pragma once
// TDGL_Framework_ListView: a list of rows under a header of columns, with a vertical scroll bar at
// its right edge, single or multiple selection, column clicks, keys and sorting.
//
// Geometry: the header is kHeaderHeight high; rows lie kRowStep apart from kHeaderHeight below
// the top; (Height - 40) / kRowStep rows are visible. The bar's Position is the first visible row.
//
// Indices. ItemIndex (the selected row, or the anchor in multi-select mode) and ColumnIndex are
// plain numbers that scripts may set to anything; every item reached through an index is looked
// up with a bounds check, so an index outside the list selects and draws nothing.
//
// Ownership: the list view owns its items, columns and CellQuad (all without parent) and its bar
// (a child). Items and columns that scripts hold die with the list or when deleted; their script
// handles close then. Event handlers may free the list view or change its items: the handlers
// test Freed() after each event, and Sort keeps the new order only when no item was added or
// removed meanwhile.
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/gui_object.h"
#include "gui/list_column.h"
#include "gui/list_item.h"
#include "gui/scroll_bar.h"

namespace qorvex {

class TGLWindowFont;

// (Item1, Item2, var Result, A, B, C): Result < 0 orders Item1 first, > 0 Item2 first; A, B and C
// are the caller's values passed through.
using TListCompare = std::function<void(TDGL_Framework_ListItem* Item1, TDGL_Framework_ListItem* Item2,
                                        int32_t& Result, int32_t A, int32_t B, int32_t C)>;

class TDGL_Framework_ListView : public TDGL_Framework_GUIObject {
  QORVEX_SCRIPT_CLASS("TQor_GUI_ListView", &TDGL_Framework_GUIObject::StaticScriptClass())

 public:
  static constexpr float kHeaderHeight = 20;
  static constexpr float kRowStep = 13;

  // ScrollBar vertical, Top 0, Width 16, Step 1, without change handler; CellQuad takes the
  // list's TextureEngine.
  explicit TDGL_Framework_ListView(TDGL_Framework_GUIObject* Parent);
  // Frees the items and the columns.
  ~TDGL_Framework_ListView() override;

  // Appended: caption "Column", width 50, left-aligned.
  TDGL_Framework_ListColumn* AddColumn();
  // Appended with caption "Item"; NeedsUpdate.
  TDGL_Framework_ListItem* AddItem();
  void ClearColumns();
  // NeedsUpdate; ItemIndex -1.
  void ClearItems();
  // False for an index out of range.
  bool DeleteColumn(int32_t Index);
  // False for an index out of range; else NeedsUpdate, and ItemIndex -1 when it was Index (a later
  // ItemIndex keeps its number and so names the next item).
  bool DeleteItem(int32_t Index);
  // Nil for an index out of range.
  TDGL_Framework_ListColumn* GetColumn(int32_t Index) const;
  TDGL_Framework_ListItem* GetItem(int32_t Index) const;
  int32_t GetColumnCount() const { return static_cast<int32_t>(Columns_.size()); }
  int32_t GetItemCount() const { return static_cast<int32_t>(Items_.size()); }
  const std::vector<TGuiObjectPtr<TDGL_Framework_ListColumn>>& Columns() const { return Columns_; }
  const std::vector<TGuiObjectPtr<TDGL_Framework_ListItem>>& Items() const { return Items_; }

  // The sum of the column widths plus 2 for each.
  float TotalColumnWidth() const;
  // Single selection: 1 when ItemIndex is not -1, else 0. Multi-select: the Selected items.
  int32_t SelectedCount() const;
  // Multi-select only: every item Selected; ItemIndex 0 (-1 without items).
  void SelectAll();
  // Multi-select only: every item's Selected toggled; ItemIndex the first selected (-1: none).
  void InvertSelection();
  // Multi-select: no item Selected. Both modes: ItemIndex -1.
  void DeselectAll();
  // Multi-select only: Selected := Value for the items from From to To, inclusive, in either
  // order; ends outside the list take in only the items that exist.
  void SelectRange(int32_t From, int32_t To, bool Value);
  // A stable merge sort by Compare, which it may call with any pair; nothing without Compare.
  // Contradicting answers give some order of the same items. In single selection ItemIndex
  // follows the selected item (-1 when ItemIndex named none).
  void Sort(int32_t A, int32_t B, int32_t C, const TListCompare& Compare);

  // The base handler; LastMouseY := Y - absolute top.
  void MouseMove(TShiftState Shift, float X, float Y) override;
  // The base handler and NeedsUpdate; below the header selects the row under the point, on the
  // header chooses the column (see list_view.cpp).
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  // Passed on only when the last move was below the header.
  void DblClick() override;
  // The base handler; unless it handled the wheel, the bar's Position moves one row against the
  // wheel within 0 .. Max, without OnChange; handled.
  void MouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y, bool& Handled) override;
  // The base handler; with items, Down (40) and Up (38) step the selection, and with exactly Ctrl
  // held in multi-select mode A (65) selects all and I (73) inverts the selection.
  void KeyDown(uint16_t Key, TShiftState Shift) override;
  // Places the bar, recomputes its range when NeedsUpdate, draws the quad and the bar, then the
  // header with HeaderFont and the visible rows with ItemFont (list_view_render.cpp).
  void DoRender(double DeltaTime, double TotalTime) override;

  TDGL_Framework_ScrollBar* ScrollBar;  // a child, made with the list and never freed apart
  // Borrowed: the menu manager's fonts outlive every control. Nil draws no header or no rows.
  TGLWindowFont* HeaderFont = nullptr;
  TGLWindowFont* ItemFont = nullptr;
  // The items changed: the bar's range is recomputed at the next frame.
  bool NeedsUpdate = true;
  TVec4f ColumnFontColor;
  TVec4f ColumnSelColor{0, 1, 1, 1};
  TVec4f ColumnColor;
  int32_t ColumnIndex = -1;
  TVec4f ItemFontColor;
  int32_t ItemIndex = -1;
  TVec4f SubItemColor;
  bool UseSubItemColor = false;
  // Drawn as the header cells and the selection bar; textured like the list.
  TGuiObjectPtr<TDGL_Framework_GUIObject> CellQuad;
  TNotifyEvent OnSelChanged;
  TNotifyEvent OnColumnClick;
  // The chosen column's header is shown in ColumnSelColor.
  bool ColumnClickable = false;
  bool MultiSelect = false;
  float LastMouseY = 0;

 private:
  // The rows visible in Height, as a real number.
  long double VisibleRows() const;
  // Step 1 of a frame: the bar's range, enabled state and thumb for the item count.
  void UpdateScrollRange();
  // A row click in each selection mode; Row is -1 or an item's index.
  void ClickRow(int32_t Row, TShiftState Shift);
  // A header click at window X.
  void ClickHeader(float X);
  // The item at Index in multi-select mode becomes the only selected one and the anchor; then
  // OnSelChanged. In single selection only the anchor moves.
  void MoveSelection(int32_t Index);
  void DrawHeader();
  void DrawRows();
  void DrawRow(const TDGL_Framework_ListItem& Item, bool Highlighted, float Y);
  // CellQuad at (X, Y), Width x Height in Colour.
  void DrawCell(float X, float Y, float CellWidth, float CellHeight, const TVec4f& Colour);

  std::vector<TGuiObjectPtr<TDGL_Framework_ListColumn>> Columns_;
  std::vector<TGuiObjectPtr<TDGL_Framework_ListItem>> Items_;
  // Counts additions and removals of items, so that Sort sees a change made by Compare.
  uint64_t ItemChanges_ = 0;
};

}  // namespace qorvex
