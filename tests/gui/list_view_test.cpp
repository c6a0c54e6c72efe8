// The list view without drawing: its operations, sorting, and the mouse and keys driven through a
// root, with indices that scripts may have set outside the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/list_error.h"
#include "gui/gui_fixture.h"
#include "gui/list_view.h"

namespace qorvex {
namespace {

// Windows virtual key codes. Those of letters equal their upper-case characters.
constexpr uint16_t kUp = 38, kDown = 40, kA = 65, kI = 73;
// The list lies away from the root's origin, so a handler that took root coordinates for its own
// would choose the wrong row or column.
constexpr float kLeft = 10, kTop = 20;

// Drives the list through its root and counts its events. No frame is drawn, so whatever a frame
// would work out, such as the bar's place or Max, has to be set by hand.
class ListViewTest : public test::GuiTest {
 protected:
  void SetUp() override {
    list = test::PlaceControl<TDGL_Framework_ListView>(*root, kLeft, kTop, 200, 150);
    // Where the first frame puts the bar.
    list->ScrollBar->Left = list->Width - list->ScrollBar->Width;
    list->ScrollBar->Height = list->Height;
    // Each selection event is counted, and its sender is checked in all cases that raise one.
    list->OnSelChanged = [this](TObject* Sender) {
      EXPECT_EQ(Sender, list);
      ++selChanges;
    };
    list->OnColumnClick = [this](TObject*) { ++columnClicks; };
  }
  // Captions run from "A", so AddItems(3) gives A, B and C. Beyond "Z" they are merely other
  // single characters, and the case with 200 items compares pointers instead.
  void AddItems(int Count) {
    for (int Index = 0; Index < Count; ++Index) list->AddItem()->Caption = std::string(1, static_cast<char>('A' + Index));
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> Result;
    for (const auto& Item : list->Items()) Result.push_back(Item->Caption);
    return Result;
  }
  // Reads the items' own flags. A single selection lives in ItemIndex alone and does not show
  // here.
  std::vector<bool> SelectedFlags() const {
    std::vector<bool> Result;
    for (const auto& Item : list->Items()) Result.push_back(Item->Selected);
    return Result;
  }
  // A click at Dy below the list's top (X 5 px into the list), with Shift.
  void ClickAt(float Dy, TShiftState Shift = {}) {
    // The root takes the point in its own coordinates, hence the list's offset is added.
    root->DispatchMouseDown(TMouseButton::mbLeft, Shift, kLeft + 5, kTop + Dy);
  }
  // A click on the middle of a row.
  void ClickRow(int Row, TShiftState Shift = {}) { ClickAt(28 + 13.0f * static_cast<float>(Row), Shift); }
  // Keys go to the focused control, so the focus is set before each press.
  void Key(uint16_t Code, TShiftState Shift = {}) {
    root->SetFocusedControl(list);
    root->DispatchKeyDown(Code, Shift);
  }

  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  // Owned by the root. A case that frees the list must not use this pointer after the flush.
  TDGL_Framework_ListView* list = nullptr;
  // Running totals over a case, unless the case sets them back itself.
  int selChanges = 0;
  int columnClicks = 0;
};

TEST_F(ListViewTest, CreationAndAdditionDefaults) {
  EXPECT_STREQ(list->ScriptClass().Name, "TQor_GUI_ListView");
  EXPECT_TRUE(list->ScrollBar->Vertical);
  EXPECT_EQ(list->ScrollBar->Width, 16);
  EXPECT_EQ(list->ScrollBar->Step, 1);
  EXPECT_TRUE(list->NeedsUpdate);
  EXPECT_EQ(list->ColumnSelColor, (TVec4f{0, 1, 1, 1}));
  EXPECT_EQ(list->ItemIndex, -1);
  EXPECT_EQ(list->ColumnIndex, -1);
  // The quad that draws the cells is a helper outside the tree, as are the columns and items
  // below.
  EXPECT_EQ(list->CellQuad->Parent(), nullptr);

  TDGL_Framework_ListColumn* Column = list->AddColumn();
  EXPECT_STREQ(Column->ScriptClass().Name, "TQor_GUI_ListColumn");
  EXPECT_EQ(Column->Caption, "Column");
  EXPECT_EQ(Column->Width, 50);
  EXPECT_EQ(Column->TextAlign, 0);
  EXPECT_EQ(Column->Parent(), nullptr);
  EXPECT_EQ(list->GetColumn(0), Column);

  // A new list already starts with NeedsUpdate true, so it is cleared here to show that AddItem
  // sets it.
  list->NeedsUpdate = false;
  TDGL_Framework_ListItem* Item = list->AddItem();
  EXPECT_STREQ(Item->ScriptClass().Name, "TQor_GUI_ListItem");
  EXPECT_TRUE(list->NeedsUpdate);
  EXPECT_EQ(Item->Caption, "Item");
  EXPECT_EQ(Item->SubItems.Count(), 0);
  EXPECT_FALSE(Item->UseCustomColor || Item->UseCustomAlign || Item->Selected);
  EXPECT_EQ(Item->HighlightMode, 0);
  EXPECT_EQ(Item->Parent(), nullptr);
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->Children.Count(), 1);  // only the bar: items and columns are not children
}

// Removing an item does not shift ItemIndex along with the items. Only deleting the selected item
// or clearing the list sets it to -1.
TEST_F(ListViewTest, DeleteItemKeepsOrClearsTheSelection) {
  AddItems(4);
  list->ItemIndex = 2;
  list->NeedsUpdate = false;
  // A, B, C, D becomes B, C, D. Index 2 named C and now names D.
  EXPECT_TRUE(list->DeleteItem(0));  // above: the number stays and now names the next item
  EXPECT_EQ(list->ItemIndex, 2);
  EXPECT_EQ(list->GetItem(2)->Caption, "D");
  EXPECT_TRUE(list->NeedsUpdate);
  EXPECT_TRUE(list->DeleteItem(2));  // the selected item
  EXPECT_EQ(list->ItemIndex, -1);
  list->NeedsUpdate = false;
  // Two items are left, so 2 is the first index past the end. A refused deletion must not ask for
  // an update either.
  for (const int Index : {-1, 2, 100}) EXPECT_FALSE(list->DeleteItem(Index)) << Index;
  EXPECT_FALSE(list->NeedsUpdate);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"B", "C"}));
  list->ItemIndex = 1;
  list->ClearItems();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->ItemIndex, -1);
  EXPECT_TRUE(list->NeedsUpdate);
}

TEST_F(ListViewTest, LookupsOutOfRangeGiveNil) {
  AddItems(2);
  list->AddColumn();
  // The extreme values catch a bounds check that adds to the index or narrows it before comparing.
  for (const int Index : {-1, 2, INT32_MIN, INT32_MAX}) EXPECT_EQ(list->GetItem(Index), nullptr) << Index;
  for (const int Index : {-1, 1, INT32_MIN}) EXPECT_EQ(list->GetColumn(Index), nullptr) << Index;
  EXPECT_FALSE(list->DeleteColumn(1));
  EXPECT_TRUE(list->DeleteColumn(0));
  EXPECT_EQ(list->GetColumnCount(), 0);
  list->AddColumn();
  list->AddColumn();
  list->ClearColumns();
  EXPECT_EQ(list->GetColumnCount(), 0);
}

// The handle stops resolving at the deletion itself, before any flush of freed objects, so a
// script cannot reach an item that is waiting to be destroyed.
TEST_F(ListViewTest, DeletedItemsCloseTheirScriptHandles) {
  TDGL_Framework_ListItem* Item = list->AddItem();
  const uint32_t Handle = Item->ScriptHandle();
  ASSERT_NE(ResolveAnyScriptObject(Handle), nullptr);
  list->DeleteItem(0);
  EXPECT_EQ(ResolveAnyScriptObject(Handle), nullptr);
}

TEST_F(ListViewTest, SubItemIndexErrorsNameTheIndex) {
  TDGL_Framework_ListItem* Item = list->AddItem();
  Item->SubItems.Add("one");
  Item->SubItems.Add("two");
  EXPECT_EQ(Item->SubItems.GetText(1), "two");
  EXPECT_EQ(Item->SubItems.GetLanguageText(0), nullptr);
  for (const int Index : {-1, 2}) {
    // The message is in a single-byte encoding, where FC is the u with umlaut. The literal is
    // split because the following b is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    const std::string Expected = "Listenindex \xFC" "berschreitet das Maximum (" + std::to_string(Index) + ")";
    try {
      Item->SubItems.GetText(Index);
      // Reached only when no exception came. The catch names EListError, so an exception of an
      // unrelated type would fail the case as well.
      ADD_FAILURE() << "read " << Index;
    } catch (const EListError& Error) {
      EXPECT_EQ(Error.what(), Expected);
    }
    try {
      Item->SubItems.Delete(Index);
      ADD_FAILURE() << "deleted " << Index;
    } catch (const EListError& Error) {
      EXPECT_EQ(Error.what(), Expected);
    }
  }
  // The refused deletions must have left both texts in place. Removing the first moves "two" to
  // index 0.
  Item->SubItems.Delete(0);
  EXPECT_EQ(Item->SubItems.Count(), 1);
  EXPECT_EQ(Item->SubItems.GetText(0), "two");
}

TEST_F(ListViewTest, TotalColumnWidthAddsTheGaps) {
  EXPECT_EQ(list->TotalColumnWidth(), 0);
  list->AddColumn();
  list->AddColumn()->Width = 100.5f;
  // Each column adds its gap, the last one too: 52 + 102.5 = 154.5. The values are exact in float,
  // so plain equality holds.
  EXPECT_EQ(list->TotalColumnWidth(), 50 + 2 + 100.5f + 2);
}

TEST_F(ListViewTest, SelectionOperationsInBothModes) {
  AddItems(4);
  // Single selection: the multi-select operations leave the items alone.
  list->ItemIndex = 2;
  // The flags are all false in single selection, so the count of 1 comes from ItemIndex.
  EXPECT_EQ(list->SelectedCount(), 1);
  list->SelectAll();
  list->InvertSelection();
  list->SelectRange(0, 3, true);
  EXPECT_EQ(SelectedFlags(), (std::vector<bool>(4, false)));
  EXPECT_EQ(list->ItemIndex, 2);
  list->DeselectAll();
  EXPECT_EQ(list->ItemIndex, -1);
  EXPECT_EQ(list->SelectedCount(), 0);

  // From here the flags carry the selection. ItemIndex serves as the anchor, which inverting or
  // selecting everything moves to the first selected item.
  list->MultiSelect = true;
  list->SelectRange(3, 1, true);  // either order
  EXPECT_EQ(SelectedFlags(), (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(list->SelectedCount(), 3);
  list->SelectRange(2, 2, false);
  EXPECT_EQ(SelectedFlags(), (std::vector<bool>{false, true, false, true}));
  list->InvertSelection();
  EXPECT_EQ(SelectedFlags(), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(list->ItemIndex, 0);
  // The flags are now false, false, true, false. Inverting gives true, true, false, true, whose
  // first selected item is again 0.
  list->GetItem(0)->Selected = false;
  list->InvertSelection();
  EXPECT_EQ(list->ItemIndex, 0);
  list->SelectAll();
  EXPECT_EQ(list->SelectedCount(), 4);
  EXPECT_EQ(list->ItemIndex, 0);
  // Everything was selected, so inverting leaves nothing and the index has no item to name: it
  // becomes -1.
  list->InvertSelection();
  EXPECT_EQ(list->ItemIndex, -1);
  list->ItemIndex = 3;
  list->SelectRange(-5, 100, true);  // only the items that exist
  EXPECT_EQ(list->SelectedCount(), 4);
  list->DeselectAll();
  EXPECT_EQ(list->SelectedCount(), 0);
  EXPECT_EQ(list->ItemIndex, -1);
  list->ClearItems();
  // With no items there is no first one, so the index must stay at -1 and not become 0.
  list->SelectAll();
  EXPECT_EQ(list->ItemIndex, -1);
}

// Compare callback for Sort, which reads the order from the sign of Result. A is used as a factor:
// 1 sorts ascending, -1 descending.
void ByCaption(TDGL_Framework_ListItem* Item1, TDGL_Framework_ListItem* Item2, int32_t& Result, int32_t A,
               int32_t, int32_t) {
  Result = A * Item1->Caption.compare(Item2->Caption);
}

// Sorting in single selection keeps the same item selected, so ItemIndex changes to that item's
// new place.
TEST_F(ListViewTest, SortByCaptionFollowsTheSelection) {
  for (const char* Caption : {"C", "A", "B"}) list->AddItem()->Caption = Caption;
  list->ItemIndex = 0;  // "C"
  std::vector<std::vector<int32_t>> Passed;
  // Records the three extra numbers on each call, to show that Sort hands them on unchanged and in
  // order.
  list->Sort(1, 2, 3, [&Passed](TDGL_Framework_ListItem* Item1, TDGL_Framework_ListItem* Item2, int32_t& Result,
                                int32_t A, int32_t B, int32_t C) {
    Passed.push_back({A, B, C});
    ByCaption(Item1, Item2, Result, A, B, C);
  });
  EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "B", "C"}));
  // "C" was at 0 and is now last. The descending sort below brings it back to 0.
  EXPECT_EQ(list->ItemIndex, 2);
  ASSERT_FALSE(Passed.empty());
  for (const auto& Values : Passed) EXPECT_EQ(Values, (std::vector<int32_t>{1, 2, 3}));
  list->Sort(-1, 0, 0, ByCaption);  // descending
  EXPECT_EQ(Captions(), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(list->ItemIndex, 0);
  list->Sort(1, 0, 0, {});  // no Compare: nothing
  EXPECT_EQ(Captions(), (std::vector<std::string>{"C", "B", "A"}));
  list->ItemIndex = -1;
  // No selection stays no selection; -1 must not be taken for an item to find again.
  list->Sort(1, 0, 0, ByCaption);
  EXPECT_EQ(list->ItemIndex, -1);
}

// The sort has to be stable. Captions repeat every three items and Tag holds the order of
// addition, so within equal captions the tags must still rise.
TEST_F(ListViewTest, SortKeepsEqualItemsInOrder) {
  for (int Index = 0; Index < 40; ++Index) {
    TDGL_Framework_ListItem* Item = list->AddItem();
    Item->Caption = std::string(1, static_cast<char>('a' + Index % 3));
    Item->Tag = Index;
  }
  list->Sort(1, 0, 0, ByCaption);
  for (int Index = 1; Index < 40; ++Index) {
    const TDGL_Framework_ListItem& Before = *list->GetItem(Index - 1);
    const TDGL_Framework_ListItem& After = *list->GetItem(Index);
    ASSERT_LE(Before.Caption, After.Caption);
    if (Before.Caption == After.Caption) {
      EXPECT_LT(Before.Tag, After.Tag);
    }
  }
}

// In multi-select the flags travel with their items while ItemIndex stays a bare number. "B" moves
// from 0 to 1 with its flag, and the index remains 0, which now names "A".
TEST_F(ListViewTest, SortInMultiSelectLeavesTheAnchor) {
  for (const char* Caption : {"B", "A"}) list->AddItem()->Caption = Caption;
  list->MultiSelect = true;
  list->GetItem(0)->Selected = true;
  list->ItemIndex = 0;
  list->Sort(1, 0, 0, ByCaption);
  EXPECT_EQ(list->ItemIndex, 0);
  EXPECT_EQ(SelectedFlags(), (std::vector<bool>{false, true}));
}

// A script's Compare may contradict itself. The order is then arbitrary, but no item may be lost
// or doubled and the selection must still name an existing item.
TEST_F(ListViewTest, RandomCompareLeavesAPermutation) {
  AddItems(200);
  std::set<TDGL_Framework_ListItem*> Before;
  for (const auto& Item : list->Items()) Before.insert(Item.get());
  // The fixed seed makes each run see the same sequence of answers.
  std::mt19937 Random(7);
  list->ItemIndex = 150;
  list->Sort(0, 0, 0, [&Random](TDGL_Framework_ListItem*, TDGL_Framework_ListItem*, int32_t& Result, int32_t,
                                int32_t, int32_t) { Result = static_cast<int32_t>(Random() % 3) - 1; });
  std::set<TDGL_Framework_ListItem*> After;
  for (const auto& Item : list->Items()) After.insert(Item.get());
  EXPECT_EQ(list->GetItemCount(), 200);
  // The sets hold pointers. Equal sets together with a count of 200 rule out both a missing and a
  // repeated item.
  EXPECT_EQ(After, Before);
  ASSERT_NE(list->GetItem(list->ItemIndex), nullptr);
}

TEST_F(ListViewTest, CompareThatClearsTheListAbandonsTheSort) {
  AddItems(5);
  bool Cleared = false;
  list->Sort(1, 0, 0, [&](TDGL_Framework_ListItem* Item1, TDGL_Framework_ListItem* Item2, int32_t& Result,
                          int32_t, int32_t, int32_t) {
    // Clears on the first call only. Later calls, if any, still read both items, so these must
    // outlive their removal from the list.
    if (!Cleared) list->ClearItems();
    Cleared = true;
    Result = Item2->Caption.compare(Item1->Caption);  // the items are still alive while the sort runs
  });
  FlushFreedGuiObjects();
  // The list stays empty: the sort must not write back the items it was ordering when they were
  // cleared.
  EXPECT_EQ(list->GetItemCount(), 0);
}

// Mouse ----------------------------------------------------------------------------------------

TEST_F(ListViewTest, ClickJustBelowTheHeaderSelectsTheFirstRow) {
  AddItems(3);
  ClickAt(25);  // round(-3 / 13) = 0
  EXPECT_EQ(list->ItemIndex, 0);
  EXPECT_EQ(selChanges, 1);
  EXPECT_TRUE(list->NeedsUpdate);
}

// An event comes only when ItemIndex really changes. Clicking below the last item gives -1 and
// counts as a change once; a second such click does not.
TEST_F(ListViewTest, SingleSelectionClicks) {
  AddItems(3);
  ClickRow(1);
  EXPECT_EQ(list->ItemIndex, 1);
  EXPECT_EQ(selChanges, 1);
  ClickRow(1);  // the same row: nothing
  EXPECT_EQ(selChanges, 1);
  ClickRow(2);
  EXPECT_EQ(list->ItemIndex, 2);
  EXPECT_EQ(selChanges, 2);
  ClickRow(5);  // below the last item
  EXPECT_EQ(list->ItemIndex, -1);
  EXPECT_EQ(selChanges, 3);
  ClickRow(6);
  EXPECT_EQ(selChanges, 3);
  EXPECT_EQ(SelectedFlags(), (std::vector<bool>(3, false)));
}

TEST_F(ListViewTest, ClickFollowsTheScrollPosition) {
  AddItems(20);
  list->ScrollBar->Position = 4.4f;
  ClickRow(2);
  // Row 2 at position 4.4 gives 6.4, which is item 6.
  EXPECT_EQ(list->ItemIndex, 6);
}

// One click and the state expected after it. The member selChanges is the total since the case
// began, not the number for this click.
struct MultiClick {
  int row;
  TShiftState shift;
  std::vector<bool> selected;
  int itemIndex;
  int selChanges;
};

TEST_F(ListViewTest, MultiSelectClicks) {
  AddItems(5);
  list->MultiSelect = true;
  const TShiftState Shift = ssShift, Ctrl = ssCtrl;
  const MultiClick Steps[] = {
      {1, {}, {false, true, false, false, false}, 1, 1},
      {3, Shift, {false, true, true, true, false}, 1, 2},    // the range from the anchor
      {0, Shift, {true, true, true, true, false}, 1, 3},     // upwards
      {2, {}, {false, false, true, false, false}, 2, 4},     // a plain click selects only its row
      {4, Ctrl, {false, false, true, false, true}, 2, 5},    // Ctrl toggles; the anchor stays below
      {0, Ctrl, {true, false, true, false, true}, 0, 6},     // and moves upwards
      {2, Ctrl, {true, false, false, false, true}, 0, 7},
      {7, Ctrl, {true, false, false, false, true}, -1, 7},   // row -1: above the anchor, no toggle, no event
  };
  // The steps build on one another: each starts from the flags and the anchor that the previous
  // one left, so their order matters.
  for (const MultiClick& Step : Steps) {
    ClickRow(Step.row, Step.shift);
    EXPECT_EQ(SelectedFlags(), Step.selected) << Step.row;
    EXPECT_EQ(list->ItemIndex, Step.itemIndex) << Step.row;
    EXPECT_EQ(selChanges, Step.selChanges) << Step.row;
  }
}

// The column event comes only when the chosen column changes. Clicks at 0 and 40 both hit column 0
// and count once; 41 lies in the gap and already chooses column 1.
TEST_F(ListViewTest, HeaderClicksChooseColumnsAcrossTheGaps) {
  list->AddColumn()->Width = 40;
  list->AddColumn()->Width = 30;
  list->AddColumn()->Width = 20;
  // Columns at 0..40, 42..72, 74..94 from the list's left; a gap belongs to the next column.
  struct HeaderClick {
    float x;
    int column;
    int clicks;
  };
  const HeaderClick Clicks[] = {{0, 0, 1},  {40, 0, 1}, {41, 1, 2}, {72, 1, 2},
                                {73, 2, 3}, {94, 2, 3}, {95, 2, 3}, {150, 2, 3}, {5, 0, 4}};
  // 95 and 150 lie beyond the last column, which ends at 94. They leave column 2 chosen and raise
  // no event.
  for (const HeaderClick& Click : Clicks) {
    root->DispatchMouseDown(TMouseButton::mbLeft, {}, kLeft + Click.x, kTop + 10);
    EXPECT_EQ(list->ColumnIndex, Click.column) << Click.x;
    EXPECT_EQ(columnClicks, Click.clicks) << Click.x;
  }
  // A press at height 10 is in the header and must not touch the rows' selection.
  EXPECT_EQ(selChanges, 0);
}

// A double click arrives without coordinates, so the list decides by the last mouse position it
// saw. That is why a move comes before each one.
TEST_F(ListViewTest, DoubleClickFiresOnlyBelowTheHeader) {
  AddItems(2);
  int DoubleClicks = 0;
  list->OnDblClick = [&DoubleClicks](TObject*) { ++DoubleClicks; };
  list->EventDblClick = "ListDblClick";
  root->DispatchMouseMove({}, kLeft + 5, kTop + 10);
  ClickAt(10);
  root->DispatchDblClick();
  EXPECT_EQ(DoubleClicks, 0);
  root->DispatchMouseMove({}, kLeft + 5, kTop + 30);
  // Kept relative to the list: the move went to kTop + 30 in the root.
  EXPECT_EQ(list->LastMouseY, 30);
  root->DispatchDblClick();
  EXPECT_EQ(DoubleClicks, 1);
  // The script event follows the same rule as the native one and was sent once, for the double
  // click below the header.
  EXPECT_EQ(target.Scripts(), (std::vector<std::string>{"ListDblClick"}));
}

TEST_F(ListViewTest, WheelMovesOneRowWithinTheRange) {
  AddItems(20);
  // No frame has worked out the range, so it is set by hand. Positions then run from 0 to 2.
  list->ScrollBar->Max = 2;
  int BarChanges = 0;
  list->ScrollBar->OnChange = [&BarChanges] { ++BarChanges; };
  root->DispatchMouseMove({}, kLeft + 5, kTop + 50);
  const struct {
    int delta;
    float position;
  } Steps[] = {{-120, 1}, {-1, 2}, {-120, 2}, {120, 1}, {360, 0}, {120, 0}, {0, 0}};
  // Only the sign of the delta counts: -1 moves a whole row just as -120 does. A step past either
  // end stays at that end, and a delta of 0 moves nothing.
  for (const auto& Step : Steps) {
    // The wheel counts as handled even when the bar is already at its limit.
    EXPECT_TRUE(root->DispatchMouseWheel({}, Step.delta, kLeft + 5, kTop + 50)) << Step.delta;
    EXPECT_EQ(list->ScrollBar->Position, Step.position) << Step.delta;
  }
  // The wheel sets the position without raising the bar's own OnChange.
  EXPECT_EQ(BarChanges, 0);
  // A native handler that takes the wheel leaves the bar alone.
  list->OnMouseWheel = [](TObject*, TShiftState, int32_t, TPoint, bool& Handled) { Handled = true; };
  // Without the handler this turn would have moved the bar from 0 to 1.
  root->DispatchMouseWheel({}, -120, kLeft + 5, kTop + 50);
  EXPECT_EQ(list->ScrollBar->Position, 0);
}

// Keys -----------------------------------------------------------------------------------------

struct KeyStep {
  // One press, starting from the index in the second member. Here selChanges belongs to this press
  // alone, since the counter is reset before it.
  uint16_t key;
  int from, to;
  int selChanges;
};

// With nothing selected both arrows go to item 0. At either end the index stays and no event
// comes.
TEST_F(ListViewTest, ArrowKeysStepWithinTheList) {
  AddItems(3);
  const KeyStep Steps[] = {
      {kDown, -1, 0, 1}, {kDown, 0, 1, 1}, {kDown, 2, 2, 0}, {kUp, -1, 0, 1},
      {kUp, 2, 1, 1},    {kUp, 0, 0, 0},   {kA, 1, 1, 0},    {kDown, 5, 5, 0},  // past the end: no step
      {kUp, 5, 4, 1},    // steps, marking nothing
  };
  for (const bool Multi : {false, true}) {
    list->MultiSelect = Multi;
    for (const KeyStep& Step : Steps) {
      list->ItemIndex = Step.from;
      selChanges = 0;
      // Marks every item beforehand, so that a step in multi-select has to clear the others and
      // not merely mark the new one.
      for (const auto& Item : list->Items()) Item->Selected = true;
      Key(Step.key);
      EXPECT_EQ(list->ItemIndex, Step.to) << Step.key << " from " << Step.from;
      EXPECT_EQ(selChanges, Step.selChanges) << Step.key << " from " << Step.from;
      if (Multi && Step.selChanges == 1) {
        // A step selects only the new item.
        std::vector<bool> Expected(3, false);
        // Up from 5 gives 4, still past the three items. No flag is expected then, and the vector
        // must not be indexed with it.
        if (Step.to < 3) Expected[static_cast<size_t>(Step.to)] = true;
        EXPECT_EQ(SelectedFlags(), Expected) << Step.key << " from " << Step.from;
      }
    }
  }
}

// The shortcuts work only in multi-select and with Ctrl alone. Ctrl with Shift, a bare A and
// single selection all leave flags, index and counter as they were.
TEST_F(ListViewTest, CtrlAAndCtrlISelect) {
  AddItems(3);
  struct CtrlKey {
    bool multi;
    TShiftState shift;
    uint16_t key;
    std::vector<bool> selected;
    int itemIndex;
    int selChanges;
  };
  const CtrlKey Cases[] = {
      {true, ssCtrl, kA, {true, true, true}, 0, 1},
      {true, ssCtrl, kI, {true, false, true}, 0, 1},  // from {false, true, false}
      {true, ssCtrl | ssShift, kA, {false, true, false}, 2, 0},
      {true, {}, kA, {false, true, false}, 2, 0},
      {false, ssCtrl, kA, {false, true, false}, 2, 0},
  };
  for (const CtrlKey& Case : Cases) {
    list->MultiSelect = Case.multi;
    list->ItemIndex = 2;
    // Each case starts from false, true, false with the index at 2, so a shortcut that works shows
    // in the flags and also in the index, which moves to the first selected item, 0.
    for (size_t Index = 0; Index < 3; ++Index) list->GetItem(static_cast<int32_t>(Index))->Selected = Index == 1;
    selChanges = 0;
    Key(Case.key, Case.shift);
    EXPECT_EQ(SelectedFlags(), Case.selected) << Case.key;
    EXPECT_EQ(list->ItemIndex, Case.itemIndex) << Case.key;
    EXPECT_EQ(selChanges, Case.selChanges) << Case.key;
  }
}

TEST_F(ListViewTest, KeysWithoutItemsDoNothing) {
  list->MultiSelect = true;
  // The letters come with Ctrl so that they reach the shortcuts, and the arrows without it so that
  // they try to step.
  for (const uint16_t Code : {kDown, kUp, kA, kI}) Key(Code, Code == kA || Code == kI ? ssCtrl : TShiftState{});
  EXPECT_EQ(list->ItemIndex, -1);
  EXPECT_EQ(selChanges, 0);
  EXPECT_TRUE(list->KeyStates[kDown]);  // the base handler still ran
}

// Scripts can store any index. Clicks, keys, counting and sorting must cope with one that has no
// item, in both selection modes.
TEST_F(ListViewTest, IndexBeyondTheItemsIsNeverLookedUp) {
  AddItems(3);
  for (const bool Multi : {false, true}) {
    list->MultiSelect = Multi;
    for (const TShiftState Shift : {ssShift, ssCtrl}) {
      list->ItemIndex = 5;  // as "SetItemIndex" stores it
      ClickRow(1, Shift);
      list->ItemIndex = 5;
      // Both ends are without an item here: the anchor lies past the list and the clicked row is
      // -1.
      ClickRow(9, Shift);  // -1
    }
    list->ItemIndex = 5;
    Key(kUp);
    Key(kDown);
    // The key presses may have moved the index, so it is put past the end again for the count and
    // the sort.
    list->ItemIndex = 5;
    if (!Multi) {
      // Single selection counts 1 for an index that is set, without looking for its item.
      EXPECT_EQ(list->SelectedCount(), 1);
    }
    list->Sort(1, 0, 0, ByCaption);
    // In single selection there is no item to follow, so the sort sets the index to -1. In
    // multi-select the sort leaves the index alone.
    EXPECT_EQ(list->ItemIndex, Multi ? 5 : -1);
  }
}

// The handler frees the list while the list is still inside its own key handling. After the event
// nothing there may rely on the list still being part of the tree.
TEST_F(ListViewTest, SelectionHandlerThatFreesTheListEndsTheClick) {
  AddItems(3);
  list->MultiSelect = true;
  list->OnSelChanged = [this](TObject*) { FreeGuiChild(list); };
  Key(kDown, {});
  EXPECT_EQ(root->Children.Count(), 0);
  // The freed list is destroyed here at the latest, once the key press has returned. The pointer
  // in the fixture must not be used afterwards.
  FlushFreedGuiObjects();
}

}  // namespace
}  // namespace qorvex
