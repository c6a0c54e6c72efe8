// The list view's operations and input; its drawing is in list_view_render.cpp.
#include "gui/list_view.h"

#include <algorithm>
#include <string>
#include <utility>

#include "gui/gui_round.h"
#include "platform/virtual_keys.h"

namespace qorvex {

namespace {

// The selection and column events carry no script name.
const std::string kNoScript;

constexpr uint16_t kKeyUp = 38;
constexpr uint16_t kKeyDown = 40;
constexpr uint16_t kKeyA = 65;
constexpr uint16_t kKeyI = 73;

// The items to sort with their places in the list.
using TItemOrder = std::vector<std::pair<TDGL_Framework_ListItem*, size_t>>;

// Stable bottom-up merge sort; Greater(X, Y) says that X goes after Y. Every index stays within
// the runs being merged, whatever Greater answers.
template <class GreaterThan>
void MergeSort(TItemOrder& Order, const GreaterThan& Greater) {
  TItemOrder Buffer(Order.size());
  // Run is the length of the pieces already sorted and doubles each pass: 5 items take passes with
  // 1, 2 and 4. The std::min calls below cut the last piece short or leave its right half empty.
  for (size_t Run = 1; Run < Order.size(); Run *= 2) {
    for (size_t Start = 0; Start < Order.size(); Start += 2 * Run) {
      const size_t Middle = std::min(Start + Run, Order.size());
      const size_t End = std::min(Start + 2 * Run, Order.size());
      size_t Left = Start, Right = Middle, Out = Start;
      while (Left < Middle && Right < End) {
        // The right item goes first only when the left one is strictly greater; on a tie the left
        // one is taken, which makes the sort stable.
        Buffer[Out++] = Greater(Order[Left], Order[Right]) ? Order[Right++] : Order[Left++];
      }
      while (Left < Middle) Buffer[Out++] = Order[Left++];
      while (Right < End) Buffer[Out++] = Order[Right++];
    }
    // The merged pass lies in Buffer; the swap makes it the input of the next pass and, after the
    // last one, the result.
    Order.swap(Buffer);
  }
}

}  // namespace

TDGL_Framework_ListView::TDGL_Framework_ListView(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_GUIObject(Parent),
      ScrollBar(NewGuiChild<TDGL_Framework_ScrollBar>(*this)),
      CellQuad(NewGuiObject<TDGL_Framework_GUIObject>()) {
  ScrollBar->SetVertical(true);
  ScrollBar->Top = 0;
  ScrollBar->Width = 16;
  ScrollBar->Step = 1;
  CellQuad->TextureEngine = TextureEngine;
}

TDGL_Framework_ListView::~TDGL_Framework_ListView() {
  Items_.clear();
  Columns_.clear();
}

TDGL_Framework_ListColumn* TDGL_Framework_ListView::AddColumn() {
  Columns_.push_back(NewGuiObject<TDGL_Framework_ListColumn>());
  return Columns_.back().get();
}

TDGL_Framework_ListItem* TDGL_Framework_ListView::AddItem() {
  Items_.push_back(NewGuiObject<TDGL_Framework_ListItem>());
  // ItemChanges_ counts additions and removals, so that Sort can tell whether its compare callback
  // altered the list. Any new method that changes Items_ must raise it too.
  ++ItemChanges_;
  NeedsUpdate = true;
  return Items_.back().get();
}

void TDGL_Framework_ListView::ClearColumns() { Columns_.clear(); }

void TDGL_Framework_ListView::ClearItems() {
  Items_.clear();
  ++ItemChanges_;
  NeedsUpdate = true;
  ItemIndex = -1;
}

bool TDGL_Framework_ListView::DeleteColumn(int32_t Index) {
  // GetColumn returns null for an index out of range, so the erase below only sees a valid one.
  if (GetColumn(Index) == nullptr) return false;
  Columns_.erase(Columns_.begin() + Index);
  return true;
}

bool TDGL_Framework_ListView::DeleteItem(int32_t Index) {
  if (GetItem(Index) == nullptr) return false;
  Items_.erase(Items_.begin() + Index);
  ++ItemChanges_;
  NeedsUpdate = true;
  if (Index == ItemIndex) ItemIndex = -1;
  return true;
}

TDGL_Framework_ListColumn* TDGL_Framework_ListView::GetColumn(int32_t Index) const {
  return Index >= 0 && Index < GetColumnCount() ? Columns_[static_cast<size_t>(Index)].get() : nullptr;
}

TDGL_Framework_ListItem* TDGL_Framework_ListView::GetItem(int32_t Index) const {
  return Index >= 0 && Index < GetItemCount() ? Items_[static_cast<size_t>(Index)].get() : nullptr;
}

float TDGL_Framework_ListView::TotalColumnWidth() const {
  float Total = 0;
  // Each column takes its width plus a gap of 2, the same gap ClickHeader steps over: two columns
  // of 50 give 104.
  for (const auto& Column : Columns_) Total += Column->Width + 2;
  return Total;
}

int32_t TDGL_Framework_ListView::SelectedCount() const {
  if (!MultiSelect) return ItemIndex != -1 ? 1 : 0;
  return static_cast<int32_t>(
      std::count_if(Items_.begin(), Items_.end(), [](const auto& Item) { return Item->Selected; }));
}

void TDGL_Framework_ListView::SelectAll() {
  if (!MultiSelect) return;
  for (const auto& Item : Items_) Item->Selected = true;
  ItemIndex = Items_.empty() ? -1 : 0;
}

// ItemIndex ends on the first row that is now marked, or at -1 when none is. With rows 0 and 2 of
// four marked, rows 1 and 3 become marked and ItemIndex is 1.
void TDGL_Framework_ListView::InvertSelection() {
  if (!MultiSelect) return;
  ItemIndex = -1;
  for (int32_t Index = 0; Index < GetItemCount(); ++Index) {
    TDGL_Framework_ListItem& Item = *Items_[static_cast<size_t>(Index)];
    Item.Selected = !Item.Selected;
    if (Item.Selected && ItemIndex == -1) ItemIndex = Index;
  }
}

void TDGL_Framework_ListView::DeselectAll() {
  if (MultiSelect) {
    for (const auto& Item : Items_) Item->Selected = false;
  }
  ItemIndex = -1;
}

// The ends may come in either order and are cut to the list: -1 and 2 cover rows 0 to 2, and 5 and
// 2 in a list of four cover rows 2 and 3. Rows outside the range keep their marks, and ItemIndex
// is left alone.
void TDGL_Framework_ListView::SelectRange(int32_t From, int32_t To, bool Value) {
  if (!MultiSelect || Items_.empty()) return;
  const int32_t First = std::max(std::min(From, To), 0);
  const int32_t Last = std::min(std::max(From, To), GetItemCount() - 1);
  for (int32_t Index = First; Index <= Last; ++Index) Items_[static_cast<size_t>(Index)]->Selected = Value;
}

void TDGL_Framework_ListView::Sort(int32_t A, int32_t B, int32_t C, const TListCompare& Compare) {
  if (!Compare || Freed()) return;
  // Compare is the caller's code: whatever it frees waits until the sort is over.
  const TGuiRunScope Running;
  TItemOrder Order;
  Order.reserve(Items_.size());
  // Order holds plain pointers while Items_ keeps ownership, so the list stays whole and unsorted
  // until the comparing is over.
  for (size_t Place = 0; Place < Items_.size(); ++Place) Order.emplace_back(Items_[Place].get(), Place);
  const uint64_t ChangesBefore = ItemChanges_;
  MergeSort(Order, [&](const TItemOrder::value_type& Item1, const TItemOrder::value_type& Item2) {
    // A Compare that leaves Result alone reports a tie, which keeps the two items in their present
    // order.
    int32_t Result = 0;
    Compare(Item1.first, Item2.first, Result, A, B, C);
    return Result > 0;
  });
  // When Compare added or removed items, the places in Order no longer match Items_, so the sorted
  // order is dropped and the list stays as Compare left it.
  if (Freed() || ItemChanges_ != ChangesBefore) return;
  std::vector<TGuiObjectPtr<TDGL_Framework_ListItem>> Sorted;
  Sorted.reserve(Items_.size());
  int32_t SelectedPlace = -1;
  for (const auto& Entry : Order) {
    const size_t Place = Entry.second;
    // In single-select mode the selection follows its item: with C, A, B and ItemIndex 0, sorting
    // to A, B, C gives ItemIndex 2. In multi-select mode the marks travel inside the items.
    if (!MultiSelect && static_cast<int64_t>(Place) == ItemIndex) SelectedPlace = static_cast<int32_t>(Sorted.size());
    Sorted.push_back(std::move(Items_[Place]));
  }
  Items_ = std::move(Sorted);
  if (!MultiSelect) ItemIndex = SelectedPlace;
}

void TDGL_Framework_ListView::MouseMove(TShiftState Shift, float X, float Y) {
  TDGL_Framework_GUIObject::MouseMove(Shift, X, Y);
  // Kept relative to the list's top for DblClick, which receives no coordinates of its own.
  if (!Freed()) LastMouseY = Y - GetAbsoluteTop();
}

void TDGL_Framework_ListView::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TDGL_Framework_GUIObject::MouseDown(Button, Shift, X, Y);
  if (Freed()) return;
  NeedsUpdate = true;
  const float Dy = Y - GetAbsoluteTop();
  // A click exactly at the header's height still counts as the header, and so does a NaN, since
  // the comparison is negated.
  if (!(Dy > kHeaderHeight)) {
    ClickHeader(X);
    return;
  }
  const int64_t FirstRow = RoundToInt32Clamped(ScrollBar->Position);
  // The nearest row is counted from the rounded scroll position: with FirstRow 4 and Dy at 28 plus
  // two row steps, Row is 6. Anything outside the list becomes -1, which stands for no row.
  int64_t Row = RoundToInt32Clamped(static_cast<long double>(FirstRow) + (Dy - 28.0L) / kRowStep);
  if (Row < -1 || Row >= GetItemCount()) Row = -1;
  ClickRow(static_cast<int32_t>(Row), Shift);
}

void TDGL_Framework_ListView::ClickRow(int32_t Row, TShiftState Shift) {
  const bool WithShift = Shift.Contains(ssShift);
  const bool WithCtrl = Shift.Contains(ssCtrl);
  if (!MultiSelect || (!WithShift && !WithCtrl)) {
    if (Row != ItemIndex) MoveSelection(Row);
    return;
  }
  // Shift is tested before Ctrl, so it wins when both are held. The range starts at ItemIndex,
  // which stays put, so a further Shift click extends from the same row.
  if (WithShift) {
    SelectRange(ItemIndex, Row, true);
    FireNotify(OnSelChanged, kNoScript);
    return;
  }
  if (Row < ItemIndex) ItemIndex = Row;
  TDGL_Framework_ListItem* Item = GetItem(Row);
  if (Item == nullptr) return;
  // Ctrl flips this one row and leaves the marks of the others.
  Item->Selected = !Item->Selected;
  FireNotify(OnSelChanged, kNoScript);
}

void TDGL_Framework_ListView::ClickHeader(float X) {
  float Offset = X - GetAbsoluteLeft();
  for (int32_t Index = 0; Index < GetColumnCount(); ++Index) {
    const float ColumnWidth = Columns_[static_cast<size_t>(Index)]->Width;
    // Offset is measured from the current column's left edge. With two columns of 50, an offset of
    // 50 hits column 0; 51 goes on as -1 and hits column 1, so the gap belongs to the column after
    // it. A click beyond the last column changes nothing.
    if (Offset - ColumnWidth <= 0) {
      if (Index == ColumnIndex) return;
      ColumnIndex = Index;
      FireNotify(OnColumnClick, kNoScript);
      return;
    }
    Offset -= ColumnWidth + 2;
  }
}

void TDGL_Framework_ListView::MoveSelection(int32_t Index) {
  if (MultiSelect) {
    // DeselectAll also resets ItemIndex, so the new index must be stored after it. The event comes
    // last, when marks and index agree; its handler may free the list, so callers check Freed()
    // before going on.
    DeselectAll();
    if (TDGL_Framework_ListItem* Item = GetItem(Index)) Item->Selected = true;
  }
  ItemIndex = Index;
  FireNotify(OnSelChanged, kNoScript);
}

void TDGL_Framework_ListView::DblClick() {
  if (LastMouseY > kHeaderHeight) TDGL_Framework_GUIObject::DblClick();
}

void TDGL_Framework_ListView::MouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y,
                                         bool& Handled) {
  TDGL_Framework_GUIObject::MouseWheel(Shift, WheelDelta, X, Y, Handled);
  if (Freed() || Handled) return;
  // Only the direction counts, so one wheel event moves one step whatever its delta: from position
  // 3, a positive delta leads to 2. The outer std::max keeps the position at 0 or above even if
  // Max is negative.
  const float Sign = WheelDelta > 0 ? 1.0f : (WheelDelta < 0 ? -1.0f : 0.0f);
  ScrollBar->Position = std::max(std::min(ScrollBar->Position - Sign, ScrollBar->Max), 0.0f);
  Handled = true;
}

void TDGL_Framework_ListView::KeyDown(uint16_t Key, TShiftState Shift) {
  TDGL_Framework_GUIObject::KeyDown(Key, Shift);
  if (Freed() || Items_.empty()) return;
  // The keys work on a copy, so a key that leads nowhere, such as Down on the last row, fires no
  // event. With nothing selected, both Up and Down pick row 0.
  int32_t Index = ItemIndex;
  if (Key == kKeyDown) {
    if (Index == -1) {
      Index = 0;
    } else if (Index < GetItemCount() - 1) {
      ++Index;
    }
  } else if (Key == kKeyUp) {
    if (Index == -1 || Index == 0) {
      Index = 0;
    } else if (Index != INT32_MIN) {
      --Index;
    }
  }
  if (Index != ItemIndex) {
    MoveSelection(Index);
    if (Freed()) return;
  }
  // The comparison is with Ctrl alone, so Ctrl together with another modifier does not trigger the
  // shortcuts.
  if (Shift != ssCtrl || !MultiSelect) return;
  if (Key == kKeyA) {
    SelectAll();
    FireNotify(OnSelChanged, kNoScript);
  } else if (Key == kKeyI) {
    InvertSelection();
    FireNotify(OnSelChanged, kNoScript);
  }
}

}  // namespace qorvex
