// The unit "Qor_GUI" on the viewer's menu manager: the pages, the routines of each script class,
// the classes a routine takes, the list views' items and columns, the memo's text, the events
// the routines name and the limits on what scripts make and store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/list_error.h"
#include "core/script_object.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit_field.h"
#include "gui/label.h"
#include "gui/list_view.h"
#include "gui/progress_bar.h"
#include "gui/text_box.h"
#include "scriptbindings/binding_limits.h"
#include "scriptbindings/gui_unit.h"
#include "support/probe_binding_unit.h"
#include "gui_unit_world.h"

namespace qorvex::test {
namespace {

// Calls the unit's routines mostly one at a time through CallRoutine and compares the results with
// the C++ controls behind the handles. Call and the result readers built on it expect success,
// while Failure expects an error and gives its text, so a test states the outcome by the helper it
// picks. Where script syntax or the end of a run matters, RunClean or RunMain compiles a body and
// the test reads Log. The tests of limits go exactly up to a limit, make one more call and then
// check that the refused call changed nothing.
TScriptHostCell ResultCell(const TCallOutcome& Outcome) {
  return TScriptHostCell(Outcome.Result.Get(), -1);
}

// The world is a base class and not a member, so tests use MenusRoot, Log and Harness by their
// plain names; each test gets a new set of menus.
class GuiUnit : public testing::Test, public GuiUnitWorld {
 protected:
  // Calls Routine and expects no error.
  TCallOutcome Call(const std::string& Routine, const std::vector<TCallValue>& Values) {
    TCallOutcome Outcome = CallRoutine(Routine, Values);
    EXPECT_FALSE(Outcome.Error) << Routine << ": " << *Outcome.Error;
    return Outcome;
  }
  // A nil result comes back as a null pointer, which several tests expect.
  TScriptObject* ObjectResult(const std::string& Routine, const std::vector<TCallValue>& Values) {
    return ResolveAnyScriptObject(ResultCell(Call(Routine, Values)).Handle());
  }
  // Boolean results are read through it too, as 0 or 1.
  int64_t IntegerResult(const std::string& Routine, const std::vector<TCallValue>& Values) {
    return ResultCell(Call(Routine, Values)).Integer();
  }
  std::string StringResult(const std::string& Routine, const std::vector<TCallValue>& Values) {
    return ResultCell(Call(Routine, Values)).String();
  }
  // The error of a call expected to fail.
  std::string Failure(const std::string& Routine, const std::vector<TCallValue>& Values) {
    const TCallOutcome Outcome = CallRoutine(Routine, Values);
    EXPECT_TRUE(Outcome.Error) << Routine;
    // Without an error the check above has already failed; the empty text lets the test go on and
    // report more.
    return Outcome.Error.value_or("");
  }
  template <class T>
  T& Create(const char* Routine, TDGL_Framework_GUIObject& Parent) {
    // The cast checks that the creator made the C++ class the test names, not just some control.
    auto* Made = dynamic_cast<T*>(ObjectResult(Routine, {HandleOf(&Parent)}));
    EXPECT_NE(Made, nullptr) << Routine;
    return *Made;
  }
  // Items and columns are added through the script routines, so they start with the same values
  // that scripts get. The list view becomes the last child of the menus root, which the look-up
  // tests rely on.
  TDGL_Framework_ListView& MakeList(int Items, int Columns) {
    auto& List = Create<TDGL_Framework_ListView>("Qor_GUI_Create_ListView", *MenusRoot);
    for (int Index = 0; Index < Items; ++Index) Call("TQor_GUI_ListView.AddItem", {HandleOf(&List)});
    for (int Index = 0; Index < Columns; ++Index) Call("TQor_GUI_ListView.AddColumn", {HandleOf(&List)});
    return List;
  }
};

// ---- the edge cases of the unit ----

TEST_F(GuiUnit, PagesGiveTheMenusRootTheLobbyItsOwnRootAndTheMainMenuItsForm) {
  // Four pages share the menus root, so a control put on one of them lies in the same tree as the
  // controls of the others.
  for (const char* Page :
       {"Qor_GUI_Menu_GetSinglePlayerMenu", "Qor_GUI_Menu_GetListServerMenu", "Qor_GUI_Menu_GetOptionsMenu",
        "Qor_GUI_Menu_GetIngameMenuMenu"}) {
    EXPECT_EQ(ObjectResult(Page, {}), MenusRoot) << Page;
  }
  // The lobby lies in a root of its own inside the menus root, so it can be drawn over the game.
  TScriptObject* Lobby = ObjectResult("Qor_GUI_Menu_GetMultiPlayerLobbyMenu", {});
  ASSERT_NE(Lobby, nullptr);
  EXPECT_NE(Lobby, MenusRoot);
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetParent", {HandleOf(Lobby)}), MenusRoot);
  EXPECT_EQ(ObjectResult("Qor_GUI_Menu_GetMainMenu", {}), MainMenuForm);
  // A script that walks up through the parents ends here with nil.
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetParent", {HandleOf(MenusRoot)}), nullptr);
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetParent", {HandleOf(MainMenuForm)}), MenusRoot);
}

TEST_F(GuiUnit, WithoutMenusEveryPageIsNil) {
  // The pages are asked for after the menus are gone: they give nil instead of an error, and Root
  // is nil too.
  FreeMenus();
  RunClean("", "if Root = nil then Qor_Debug_WriteString('options', 'nil');\r\n"
               "if Qor_GUI_Menu_GetMainMenu = nil then Qor_Debug_WriteString('main', 'nil');\r\n"
               "if Qor_GUI_Menu_GetIngameMenuMenu = nil then Qor_Debug_WriteString('ingame', 'nil');");
  EXPECT_EQ(Log, (std::vector<std::string>{"options nil", "main nil", "ingame nil"}));
}

// The log window's form holds the text box "logwindow".
TEST_F(GuiUnit, GetObjectNComparesWithRegardToCase) {
  TQorvexMenuManager& Manager = *Menus.Manager();
  const int64_t Form = HandleOf(Manager.LogForm);
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetObjectN", {Form, std::string("logwindow")}), Manager.LogBox);
  // A name that differs only in case gives nil, not an error.
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetObjectN", {Form, std::string("LogWindow")}), nullptr);
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetObjectN", {Form, std::string("LOGWINDOW")}), nullptr);
}

TEST_F(GuiUnit, ItemIndexIsStoredUnchecked) {
  // Without columns every column index is out of range, here 15, -21 and 6; of the item indexes
  // only 2 names an item.
  TDGL_Framework_ListView& List = MakeList(3, 0);
  int SelChanges = 0;
  // The counter proves that storing an index from a script does not report a changed selection.
  List.OnSelChanged = [&SelChanges](TObject*) { ++SelChanges; };
  for (const int32_t Index : {5, -7, 2}) {
    Call("TQor_GUI_ListView.SetItemIndex", {HandleOf(&List), int64_t{Index}});
    EXPECT_EQ(IntegerResult("TQor_GUI_ListView.GetItemIndex", {HandleOf(&List)}), Index);
    Call("TQor_GUI_ListView.SetColumnIndex", {HandleOf(&List), int64_t{Index} * 3});
    EXPECT_EQ(List.ColumnIndex, Index * 3);
  }
  EXPECT_EQ(SelChanges, 0);
}

// The byte fields keep the low 8 bits: 258 is 2 (centred), 300 is 44.
TEST_F(GuiUnit, AlignmentsKeepTheLowEightBits) {
  TDGL_Framework_ListView& List = MakeList(1, 1);
  auto& Label = Create<TDGL_Framework_Label>("Qor_GUI_Create_Label", *MenusRoot);
  const struct {
    const char* Setter;
    const char* Getter;
    TScriptObject* Object;
  } Rows[] = {
      {"TQor_GUI_Label.SetTextAlign", "TQor_GUI_Label.GetTextAlign", &Label},
      {"TQor_GUI_ListItem.SetCustomAlign", "TQor_GUI_ListItem.GetCustomAlign", List.GetItem(0)},
      {"TQor_GUI_ListColumn.SetTextAlign", "TQor_GUI_ListColumn.GetTextAlign", List.GetColumn(0)},
  };
  for (const auto& Row : Rows) {
    // -1 has all its bits set, so its low byte is 255, and the getter gives that and not -1.
    for (const auto& [Given, Kept] : {std::pair{258, 2}, std::pair{300, 44}, std::pair{-1, 255}}) {
      Call(Row.Setter, {HandleOf(Row.Object), int64_t{Given}});
      EXPECT_EQ(IntegerResult(Row.Getter, {HandleOf(Row.Object)}), Kept) << Row.Setter << " " << Given;
    }
  }
  EXPECT_EQ(Label.TextAlign, 255);
}

TEST_F(GuiUnit, DownStateStartsAFadeOnlyWhenItChanges) {
  auto& Button = Create<TDGL_Framework_Button>("Qor_GUI_Create_Button", *MenusRoot);
  // A hover colour unlike the normal one makes the direction of the fade visible in FadeFrom and
  // FadeTo.
  Button.HoverColor = {0.7f, 0.2f, 0.3f, 1};
  const TVec4f Normal = Button.NormalColor;
  const TVec4f From = Button.FadeFrom;
  const TVec4f To = Button.FadeTo;
  // The button starts up, so 0 is no change and leaves the fade's colours as they were.
  Call("TQor_GUI_Button.SetDownState", {HandleOf(&Button), int64_t{0}});
  EXPECT_FALSE(Button.FadeRestart);
  EXPECT_EQ(Button.FadeFrom, From);
  EXPECT_EQ(Button.FadeTo, To);

  // Going down fades from the normal colour to the hover colour; going up, further below, swaps
  // the two.
  Call("TQor_GUI_Button.SetDownState", {HandleOf(&Button), int64_t{1}});
  EXPECT_TRUE(Button.DownState);
  EXPECT_TRUE(Button.FadeRestart);
  EXPECT_EQ(Button.FadeFrom, Normal);
  EXPECT_EQ(Button.FadeTo, Button.HoverColor);

  // The flag still stands from the call before, so it is cleared by hand; otherwise the next check
  // could not tell a second start from the first.
  Button.FadeRestart = false;
  Call("TQor_GUI_Button.SetDownState", {HandleOf(&Button), int64_t{1}});
  EXPECT_FALSE(Button.FadeRestart);
  // Only the byte 1 is True: 2 goes up.
  Call("TQor_GUI_Button.SetDownState", {HandleOf(&Button), int64_t{2}});
  EXPECT_FALSE(Button.DownState);
  EXPECT_TRUE(Button.FadeRestart);
  EXPECT_EQ(Button.FadeFrom, Button.HoverColor);
  EXPECT_EQ(Button.FadeTo, Normal);
  // The getter gives 0, not the 2 that was passed.
  EXPECT_EQ(IntegerResult("TQor_GUI_Button.GetDownState", {HandleOf(&Button)}), 0);
}

// These four setters accept a name without an error, but their getters give back an empty text,
// and the two handlers checked at the end stay unassigned.
TEST_F(GuiUnit, ChangeSelectionAndColumnClickEventsKeepNoName) {
  auto& Bar = Create<TDGL_Framework_ProgressBar>("Qor_GUI_Create_ProgressBar", *MenusRoot);
  auto& Edit = Create<TDGL_Framework_Edit>("Qor_GUI_Create_Edit", *MenusRoot);
  TDGL_Framework_ListView& List = MakeList(0, 0);
  const struct {
    const char* Kind;
    const char* Event;
    TScriptObject* Object;
  } Rows[] = {{"TQor_GUI_ProgressBar", "Changed", &Bar},
              {"TQor_GUI_Edit", "Changed", &Edit},
              {"TQor_GUI_ListView", "SelChanged", &List},
              {"TQor_GUI_ListView", "ColumnClick", &List}};
  for (const auto& Row : Rows) {
    const std::string Prefix = std::string(Row.Kind) + ".Event_";
    Call(Prefix + "Set" + Row.Event, {HandleOf(Row.Object), std::string("Units.Changed")});
    EXPECT_EQ(StringResult(Prefix + "Get" + Row.Event, {HandleOf(Row.Object)}), "") << Prefix << Row.Event;
  }
  EXPECT_FALSE(Edit.OnChange);
  EXPECT_FALSE(List.OnSelChanged);
}

TEST_F(GuiUnit, CreatedLabelIs30By30AtTheOriginWithoutCaption) {
  // Brackets around the caption make an empty text visible in the log line.
  RunClean("L: TQor_GUI_Label;",
           "L := Qor_GUI_Create_Label(Root);\r\n"
           "Qor_Debug_WriteFloat('place', L.GetLeft + L.GetTop);\r\n"
           "Qor_Debug_WriteFloat('width', L.GetWidth);\r\nQor_Debug_WriteFloat('height', L.GetHeight);\r\n"
           "Qor_Debug_WriteString('caption', '[' + L.GetCaption + ']');");
  EXPECT_EQ(Log, (std::vector<std::string>{"place 0.00", "width 30.00", "height 30.00", "caption []"}));
}

// The last line gets its break too, so two letters give six bytes: A, CR, LF, B, CR, LF.
TEST_F(GuiUnit, MemoTextIsEachLineFollowedByALineBreak) {
  auto& Memo = Create<TDGL_Framework_Textbox>("Qor_GUI_Create_Memo", *MenusRoot);
  // Word wrap would end each line with a space.
  Memo.Box->SetWordWrap(false);
  Memo.Box->Lines.Add("A");
  Memo.Box->Lines.Add("B");
  EXPECT_EQ(StringResult("TQor_GUI_Memo.GetText", {HandleOf(&Memo)}), "A\r\nB\r\n");
}

// The lines split at CR LF, CR and LF; a final line break adds no line; text and lines give each
// other back.
TEST_F(GuiUnit, MemoSetTextSplitsAtLineBreaksAndRoundTrips) {
  auto& Memo = Create<TDGL_Framework_Textbox>("Qor_GUI_Create_Memo", *MenusRoot);
  int Changes = 0;
  Memo.Box->OnLinesChanged = [&Changes](TObject*) { ++Changes; };
  const int64_t Handle = HandleOf(&Memo);
  // The two LF after 'three' enclose an empty line, and the CR LF at the end adds none, which
  // makes five lines.
  Call("TQor_GUI_Memo.SetText", {Handle, std::string("one\r\ntwo\rthree\n\nfive\r\n")});
  EXPECT_EQ(Memo.Box->Lines.Texts(), (std::vector<std::string>{"one", "two", "three", "", "five"}));
  // One call reports one change, not one for each of the five lines.
  EXPECT_EQ(Changes, 1);
  const std::string Text = StringResult("TQor_GUI_Memo.GetText", {Handle});
  // The breaks come back as CR LF, whichever kind was given. The round trip is therefore exact
  // only from this text on.
  EXPECT_EQ(Text, "one\r\ntwo\r\nthree\r\n\r\nfive\r\n");
  Call("TQor_GUI_Memo.SetText", {Handle, Text});
  EXPECT_EQ(StringResult("TQor_GUI_Memo.GetText", {Handle}), Text);
  // An empty text means no lines, not a single empty one.
  Call("TQor_GUI_Memo.SetText", {Handle, std::string()});
  EXPECT_EQ(Memo.Box->Lines.Count(), 0u);
  EXPECT_EQ(StringResult("TQor_GUI_Memo.GetText", {Handle}), "");
}

TEST_F(GuiUnit, MemoAutoHideScrollBarGoesThroughTheMemo) {
  auto& Memo = Create<TDGL_Framework_Textbox>("Qor_GUI_Create_Memo", *MenusRoot);
  EXPECT_EQ(IntegerResult("TQor_GUI_Memo.GetAutoHideScrollBar", {HandleOf(&Memo)}), 0);
  // An empty memo of this height has nothing to scroll. The setter itself has to hide the bar,
  // because no frame is drawn before the check.
  Memo.Height = 300;
  Call("TQor_GUI_Memo.SetAutoHideScrollBar", {HandleOf(&Memo), int64_t{1}});
  EXPECT_TRUE(Memo.AutoHideScrollBar);
  // The bar is hidden: the lines do not fill the memo.
  EXPECT_FALSE(Memo.ScrollBar->Visible);
}


// ---- classes ----

TEST_F(GuiUnit, LabelRoutinesTakeTheLabelKindsOnly) {
  // These four derive from the label class, so its routines work on them; the cast to
  // TDGL_Framework_Label below depends on the same relation.
  TScriptObject* Kinds[] = {&Create<TDGL_Framework_Button>("Qor_GUI_Create_Button", *MenusRoot),
                            &Create<TDGL_Framework_CheckBox>("Qor_GUI_Create_CheckBox", *MenusRoot),
                            &Create<TDGL_Framework_ProgressBar>("Qor_GUI_Create_ProgressBar", *MenusRoot),
                            &Create<TDGL_Framework_Edit>("Qor_GUI_Create_Edit", *MenusRoot)};
  for (TScriptObject* Kind : Kinds) {
    Call("TQor_GUI_Label.SetCaption", {HandleOf(Kind), std::string("Hello")});
    EXPECT_EQ(StringResult("TQor_GUI_Label.GetCaption", {HandleOf(Kind)}), "Hello");
    EXPECT_EQ(dynamic_cast<TDGL_Framework_Label&>(*Kind).Caption, "Hello");
  }
  TDGL_Framework_ListView& List = MakeList(1, 1);
  const auto Memo = HandleOf(&Create<TDGL_Framework_Textbox>("Qor_GUI_Create_Memo", *MenusRoot));
  // The refused handles include 0, which is how nil arrives. The error must begin with the
  // routine's name, which rfind with position 0 tests.
  for (const int64_t Other : {HandleOf(&List), HandleOf(List.GetItem(0)), HandleOf(List.GetColumn(0)), Memo,
                              HandleOf(MenusRoot), int64_t{0}}) {
    EXPECT_EQ(Failure("TQor_GUI_Label.SetCaption", {Other, std::string("x")}).rfind("TQor_GUI_Label.SetCaption: ", 0),
              0u);
  }
  EXPECT_EQ(List.GetItem(0)->Caption, "Item");
  // A button's own routines refuse a label, an object routine takes every control.
  const int64_t Label = HandleOf(&Create<TDGL_Framework_Label>("Qor_GUI_Create_Label", *MenusRoot));
  Failure("TQor_GUI_Button.GetDownState", {Label});
  Call("TQor_GUI_Object.SetTag", {HandleOf(List.GetItem(0)), int64_t{7}});
  EXPECT_EQ(List.GetItem(0)->Tag, 7);
}

TEST_F(GuiUnit, LookUpsOutOfRangeGiveNil) {
  TDGL_Framework_ListView& List = MakeList(2, 2);
  const int64_t Handle = HandleOf(&List);
  // With two entries, -1 and 2 are the nearest indexes outside and 1 is the last inside.
  for (const int64_t Index : {int64_t{-1}, int64_t{2}, int64_t{1000}}) {
    EXPECT_EQ(ObjectResult("TQor_GUI_ListView.GetItem", {Handle, Index}), nullptr);
    EXPECT_EQ(ObjectResult("TQor_GUI_ListView.GetColumn", {Handle, Index}), nullptr);
  }
  EXPECT_EQ(ObjectResult("TQor_GUI_ListView.GetItem", {Handle, int64_t{1}}), List.GetItem(1));
  EXPECT_EQ(ObjectResult("TQor_GUI_ListView.GetColumn", {Handle, int64_t{1}}), List.GetColumn(1));
  const int64_t Root = HandleOf(MenusRoot);
  // The root has other children as well, so its count is taken after the list view was added; that
  // makes the list view the last one, at Count - 1.
  const int64_t Count = MenusRoot->Children.Count();
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetObjectI", {Root, int64_t{-1}}), nullptr);
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetObjectI", {Root, Count}), nullptr);
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetObjectI", {Root, Count - 1}), &List);
  EXPECT_EQ(ObjectResult("TQor_GUI_Object.GetObjectI", {Root, int64_t{0}}), MenusRoot->Children.GetItem(0));
}

TEST_F(GuiUnit, DeletedAndClearedEntriesCloseTheirHandles) {
  TDGL_Framework_ListView& List = MakeList(3, 2);
  // Handles are taken before the deletion, because the entries cannot be asked for them
  // afterwards.
  const int64_t Second = HandleOf(List.GetItem(1));
  const int64_t Column = HandleOf(List.GetColumn(0));
  // The selected item is the one deleted, which resets the selection to -1.
  List.ItemIndex = 1;
  Call("TQor_GUI_ListView.DeleteItem", {HandleOf(&List), int64_t{1}});
  EXPECT_EQ(List.GetItemCount(), 2);
  EXPECT_EQ(List.ItemIndex, -1);
  EXPECT_NE(Failure("TQor_GUI_ListItem.GetCaption", {Second}), "");
  Call("TQor_GUI_ListView.DeleteColumn", {HandleOf(&List), int64_t{0}});
  EXPECT_EQ(List.GetColumnCount(), 1);
  EXPECT_NE(Failure("TQor_GUI_ListColumn.GetWidth", {Column}), "");

  // After the deletions index 0 names the first item and the column that used to be second; both
  // go with the clear calls.
  const int64_t First = HandleOf(List.GetItem(0));
  const int64_t Last = HandleOf(List.GetColumn(0));
  List.ItemIndex = 0;
  Call("TQor_GUI_ListView.ClearItems", {HandleOf(&List)});
  Call("TQor_GUI_ListView.ClearColumns", {HandleOf(&List)});
  EXPECT_EQ(IntegerResult("TQor_GUI_ListView.GetItemCount", {HandleOf(&List)}), 0);
  EXPECT_EQ(IntegerResult("TQor_GUI_ListView.GetColumnCount", {HandleOf(&List)}), 0);
  EXPECT_EQ(List.ItemIndex, -1);
  EXPECT_NE(Failure("TQor_GUI_ListItem.SubItems_GetCount", {First}), "");
  EXPECT_NE(Failure("TQor_GUI_ListColumn.GetCaption", {Last}), "");
}

TEST_F(GuiUnit, DeletingOutOfRangeChangesNothing) {
  TDGL_Framework_ListView& List = MakeList(3, 2);
  List.ItemIndex = 2;
  for (const int64_t Index : {int64_t{-1}, int64_t{3}, int64_t{2000000000}}) {
    Call("TQor_GUI_ListView.DeleteItem", {HandleOf(&List), Index});
    // There is one column fewer than there are items, so positive indexes are lowered by one: 3
    // becomes 2, the first index past two columns, while -1 stays.
    Call("TQor_GUI_ListView.DeleteColumn", {HandleOf(&List), Index + (Index > 0 ? -1 : 0)});
  }
  EXPECT_EQ(List.GetItemCount(), 3);
  EXPECT_EQ(List.GetColumnCount(), 2);
  // The selection 2 survives, since only a deletion that takes place may reset it.
  EXPECT_EQ(List.ItemIndex, 2);
}

TEST_F(GuiUnit, SubItemsOutOfRangeRaiseTheListIndexError) {
  TDGL_Framework_ListView& List = MakeList(1, 0);
  const int64_t Item = HandleOf(List.GetItem(0));
  for (const char* Text : {"a", "b", "c"}) Call("TQor_GUI_ListItem.SubItems_Add", {Item, std::string(Text)});
  EXPECT_EQ(IntegerResult("TQor_GUI_ListItem.SubItems_GetCount", {Item}), 3);
  EXPECT_EQ(StringResult("TQor_GUI_ListItem.SubItems_GetText", {Item, int64_t{2}}), "c");
  // Unlike GetItem and GetColumn, which give nil, these routines end with the list's own index
  // error, its text placed after the routine's name.
  for (const char* Routine : {"TQor_GUI_ListItem.SubItems_GetText", "TQor_GUI_ListItem.SubItems_Delete"}) {
    for (const int64_t Index : {int64_t{-1}, int64_t{3}}) {
      EXPECT_EQ(Failure(Routine, {Item, Index}),
                std::string(Routine) + ": " + ListIndexError(Index).what());
    }
  }
  Call("TQor_GUI_ListItem.SubItems_Delete", {Item, int64_t{0}});
  // Deleting index 0 moves the rest down, so 'b' is first now.
  EXPECT_EQ(List.GetItem(0)->SubItems.GetText(0), "b");
  EXPECT_EQ(List.GetItem(0)->SubItems.GetLanguageText(0), nullptr);
  EXPECT_EQ(List.GetItem(0)->SubItems.Count(), 2);
}

TEST_F(GuiUnit, ListViewPropertiesReadBack) {
  // Each colour is logged as R + 10 G + 100 B + 1000 A, so exchanged channels would change the
  // sum: 0.25 + 5 + 75 + 1000 = 1,080.25. The font line does the same with the untouched default
  // of 0.8, 0.8, 0.8, 1: 0.8 + 8 + 80 + 1000 = 1,088.80.
  RunClean("V: TQor_GUI_ListView; C: TQor_GUI_ListColumn; I: TQor_GUI_ListItem; R, G, B, A: single;",
           "V := Qor_GUI_Create_ListView(Root);\r\n"
           "C := V.AddColumn; I := V.AddItem;\r\n"
           "Qor_Debug_WriteString('new', C.GetCaption + ' ' + FloatToStr(C.GetWidth) + ' ' + IntToStr(C.GetTextAlign) + ' ' + I.GetCaption);\r\n"
           "C.SetCaption('Name'); C.SetWidth(120.0); I.SetCaption('First');\r\n"
           "I.SetUseCustomColor(True); I.SetCustomColor(0.25, 0.5, 0.75, 1.0); I.SetUseCustomAlign(True);\r\n"
           "V.SetColumnClickable(True); V.SetUseSubItemColor(True);\r\n"
           "V.SetSubItemColor(0.5, 0.25, 0.0, 1.0); V.SetColumnSelColor(1.0, 0.0, 0.0, 0.5);\r\n"
           "I.GetCustomColor(R, G, B, A);\r\n"
           "Qor_Debug_WriteFloat('custom', R + G * 10.0 + B * 100.0 + A * 1000.0);\r\n"
           "V.GetColumnFontColor(R, G, B, A);\r\n"
           "Qor_Debug_WriteFloat('font', R + G * 10.0 + B * 100.0 + A * 1000.0);\r\n"
           "Qor_Debug_WriteBool('flags', V.GetColumnClickable and V.GetUseSubItemColor and I.GetUseCustomColor and I.GetUseCustomAlign);");
  EXPECT_EQ(Log, (std::vector<std::string>{"new Column 50 0 Item", "custom 1,080.25", "font 1,088.80", "flags True"}));
  auto& List = dynamic_cast<TDGL_Framework_ListView&>(*MenusRoot->Children.GetItem(MenusRoot->Children.Count() - 1));
  EXPECT_EQ(List.GetColumn(0)->Caption, "Name");
  EXPECT_EQ(List.GetColumn(0)->Width, 120.0f);
  EXPECT_EQ(List.SubItemColor, (TVec4f{0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(List.ColumnSelColor, (TVec4f{1, 0, 0, 0.5f}));
  EXPECT_EQ(List.GetItem(0)->CustomColor, (TVec4f{0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(GuiUnit, ObjectAndKindPropertiesReadBack) {
  // The bar lies at (0, 0) inside the label at (12, 7.5), so its absolute place is the label's: 12
  // + 7.5 * 1000 = 7,512. The 'off' line joins three False values with or, so a single True would
  // show; 'read' joins its values with and, so a single False would. The last line goes down from
  // the root to the bar and back up to its parent.
  RunClean("L: TQor_GUI_Label; P: TQor_GUI_ProgressBar; E: TQor_GUI_Edit; C: TQor_GUI_CheckBox; R, G, B, A: single;",
           "L := Qor_GUI_Create_Label(Root); L.SetName('Title'); L.SetLeft(12.0); L.SetTop(7.5);\r\n"
           "L.SetWidth(100.0); L.SetHeight(20.0); L.SetTag(-3); L.SetTagFloat(2.5); L.SetVisible(False);\r\n"
           "L.SetEnabled(False); L.SetColor(0.1, 0.2, 0.3, 0.4); L.SetTextColor(1.0, 1.0, 0.0, 1.0);\r\n"
           "L.SetTextTop(4.0); L.SetXDelta(6.0); L.Event_SetMouseEnter('Units.Enter'); L.Event_SetOnKeyPress('Units.Key');\r\n"
           "P := Qor_GUI_Create_ProgressBar(L); P.SetProgress(25.0); P.SetProgressMax(50.0); P.SetDigits(3); P.SetAutoText(False);\r\n"
           "E := Qor_GUI_Create_Edit(L); E.SetReadOnly(True);\r\n"
           "C := Qor_GUI_Create_CheckBox(L); C.SetChecked(True);\r\n"
           "Qor_Debug_WriteFloat('absolute', P.GetAbsoluteLeft + P.GetAbsoluteTop * 1000.0);\r\n"
           "L.GetColor(R, G, B, A); Qor_Debug_WriteFloat('color', R + G + B + A);\r\n"
           "Qor_Debug_WriteString('events', L.Event_GetMouseEnter + ' ' + L.Event_GetOnKeyPress + ' [' + L.Event_GetClick + ']');\r\n"
           "Qor_Debug_WriteBool('read', E.GetReadOnly and C.GetChecked);\r\n"
           "Qor_Debug_WriteBool('off', P.GetAutoText or L.GetVisible or L.GetEnabled);\r\n"
           "Qor_Debug_WriteFloat('bar', P.GetProgress + P.GetProgressMax); Qor_Debug_WriteInt('digits', P.GetDigits);\r\n"
           "if Root.GetObjectN('Title').GetObjectI(0).GetParent.GetName = 'Title' then Qor_Debug_WriteString('tree', 'ok');");
  EXPECT_EQ(Log, (std::vector<std::string>{"absolute 7,512.00", "color 1.00", "events Units.Enter Units.Key []",
                                          "read True", "off False", "bar 75.00", "digits 3", "tree ok"}));
  auto* Label = dynamic_cast<TDGL_Framework_Label*>(MenusRoot->Children.FindByName("Title"));
  ASSERT_NE(Label, nullptr);
  EXPECT_EQ(Label->Tag, -3);
  EXPECT_EQ(Label->TagFloat, 2.5f);
  EXPECT_EQ(Label->TextTop, 4.0f);
  EXPECT_EQ(Label->XDelta, 6.0f);
  EXPECT_EQ(Label->TextColor, (TVec4f{1, 1, 0, 1}));
  // Children keep the order of their making: bar 0, edit field 1, check box 2.
  auto* Box = dynamic_cast<TDGL_Framework_CheckBox*>(Label->Children.GetItem(2));
  ASSERT_NE(Box, nullptr);
  // SetChecked shows the checked image.
  EXPECT_EQ(Box->BoxButton->TexCoords, Box->CheckedRect);
}

// ---- events ----

TEST_F(GuiUnit, ClickScriptRunsOnceWithTheButtonAsEventObject) {
  Harness.AddLevelUnit("Clicked", "unit Clicked;\r\nuses Qor_DebugUtils;\r\nbegin\r\n"
                                  " Qor_Debug_WriteString('clicked', 'once');\r\nend.\r\n");
  RunClean("B: TQor_GUI_Button;", "B := Qor_GUI_Create_Button(Root); B.SetName('Probe');\r\n"
                                  "B.SetLeft(400.0); B.Event_SetClick('Units.Clicked');");
  // Naming the handler does not run it.
  EXPECT_EQ(Log, std::vector<std::string>{});
  TDGL_Framework_GUIObject* Button = MenusRoot->Children.FindByName("Probe");
  ASSERT_NE(Button, nullptr);
  EXPECT_FALSE(Button->OnMouseEnter);
  // The button covers x from 400 to 430, so (405, 5) hits it. Press and release together make one
  // click.
  EXPECT_TRUE(MenusRoot->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, 405, 5));
  EXPECT_TRUE(MenusRoot->DispatchMouseUp(TMouseButton::mbLeft, {}, 405, 5));
  EXPECT_EQ(Log, std::vector<std::string>{"clicked once"});
  // The manager still holds the button's handle after the script has ended.
  EXPECT_EQ(Harness.Manager.EventObject, Button->ScriptHandle());
  EXPECT_EQ(Harness.RunTimeError(), "");
}

// ---- limits ----

TEST_F(GuiUnit, CreatorWithoutParentIsAnErrorAndMakesNothing) {
  const size_t Made = ScriptMadeObjectCount();
  for (const char* Creator : {"Qor_GUI_Create_Button", "Qor_GUI_Create_CheckBox", "Qor_GUI_Create_Edit",
                              "Qor_GUI_Create_Label", "Qor_GUI_Create_ListView", "Qor_GUI_Create_ProgressBar",
                              "Qor_GUI_Create_Memo"}) {
    EXPECT_EQ(Failure(Creator, {int64_t{0}}), std::string(Creator) + ": Parent is nil: a control needs a parent");
  }
  EXPECT_EQ(ScriptMadeObjectCount(), Made);
  // Nothing waits to be freed either, which shows that no control was built and then thrown away.
  EXPECT_EQ(FlushFreedGuiObjects(), 0u);
  // The same refusal inside a compiled script ends the run, so the statement after it logs
  // nothing.
  RunMain("L: TQor_GUI_Label;", "L := Qor_GUI_Create_Label(nil); Qor_Debug_WriteString('not', 'reached');");
  EXPECT_EQ(Log, std::vector<std::string>{});
  EXPECT_NE(Harness.RunTimeError().find("Qor_GUI_Create_Label: Parent is nil"), std::string::npos)
      << Harness.RunTimeError();
}

// A chain of labels ends at the toolkit's depth: the menus root is level 0, the 64th label lies
// at level 64 and takes no child.
TEST_F(GuiUnit, ChainOfControlsIsRefusedAtTheDepthLimit) {
  // 70 rounds go past the limit: the 65th creator call is the one that fails, and the log ends
  // after 64 lines.
  RunMain("L: TQor_GUI_Object; I: integer;",
          "L := Root;\r\nfor I := 1 to 70 do begin\r\n"
          " L := Qor_GUI_Create_Label(L); Qor_Debug_WriteInt('made', I);\r\nend;");
  ASSERT_EQ(Log.size(), static_cast<size_t>(kMaxGuiDepth));
  EXPECT_EQ(Log.back(), "made 64");
  EXPECT_NE(Harness.RunTimeError().find("Qor_GUI_Create_Label: GUI controls nested too deep"), std::string::npos)
      << Harness.RunTimeError();
  // The first label is the root's newest child; from there each label has one child until the
  // last.
  TDGL_Framework_GUIObject* Deepest = MenusRoot->Children.GetItem(MenusRoot->Children.Count() - 1);
  while (Deepest->Children.Count() > 0) Deepest = Deepest->Children.GetItem(0);
  EXPECT_EQ(Deepest->Level(), kMaxGuiDepth);
  // A list view brings a scroll bar with buttons: it is refused one level higher already.
  EXPECT_NE(Failure("Qor_GUI_Create_ListView", {HandleOf(Deepest->Parent())}), "");
  EXPECT_EQ(Deepest->Parent()->Children.Count(), 1);
}

// Fills the count of script-made objects up to one below the limit while it lives.
class MadeObjectsNearTheLimit {
 public:
  // Adding one before comparing stops the loop one short of the limit, at 65,535 of 65,536, which
  // leaves room for exactly one more object.
  MadeObjectsNearTheLimit() {
    while (ScriptMadeObjectCount() + 1 < kMaxScriptMadeObjects) {
      Fillers_.push_back(std::make_unique<TTestProbe>());
      // Only marked objects are counted; without the mark the loop would not end.
      Fillers_.back()->MarkScriptMade();
    }
  }

 private:
  std::vector<std::unique_ptr<TTestProbe>> Fillers_;
};

TEST_F(GuiUnit, CreatorsAndAddingObeyTheLimitOfMadeObjects) {
  // Made before the count is filled, because the list view needs a place of its own.
  TDGL_Framework_ListView& List = MakeList(0, 0);
  const struct {
    const char* Routine;
    int64_t Object;
  } Rows[] = {{"Qor_GUI_Create_Label", HandleOf(MenusRoot)},
              {"Qor_GUI_Create_ListView", HandleOf(MenusRoot)},
              {"TQor_GUI_ListView.AddItem", HandleOf(&List)},
              {"TQor_GUI_ListView.AddColumn", HandleOf(&List)}};
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Routine);
    const int Children = MenusRoot->Children.Count();
    const int Entries = List.GetItemCount() + List.GetColumnCount();
    {
      // Lives only for this block: its end frees the probes, and the next row would otherwise find
      // no place left.
      const MadeObjectsNearTheLimit Filled;
      EXPECT_NE(ObjectResult(Row.Routine, {Row.Object}), nullptr);
      // The count rises by one even for a list view, so its scroll bar and buttons are not counted
      // as script-made.
      EXPECT_EQ(ScriptMadeObjectCount(), kMaxScriptMadeObjects);
      EXPECT_EQ(Failure(Row.Routine, {Row.Object}),
                std::string(Row.Routine) + ": too many objects made by scripts (65536)");
    }
    // One more in all: the first call added its object and the refused one added nothing.
    EXPECT_EQ(MenusRoot->Children.Count() + List.GetItemCount() + List.GetColumnCount(), Children + Entries + 1);
  }
}

TEST_F(GuiUnit, SubItemsAndColumnsStopAt256) {
  // 255 columns are made here and the 256th by the next call, which must still succeed.
  TDGL_Framework_ListView& List = MakeList(1, kMaxScriptListColumns - 1);
  const int64_t Handle = HandleOf(&List);
  EXPECT_NE(ObjectResult("TQor_GUI_ListView.AddColumn", {Handle}), nullptr);
  EXPECT_EQ(Failure("TQor_GUI_ListView.AddColumn", {Handle}),
            "TQor_GUI_ListView.AddColumn: the list view holds 256 columns, no more allowed");
  EXPECT_EQ(List.GetColumnCount(), 256);
  const int64_t Item = HandleOf(List.GetItem(0));
  for (int Index = 0; Index < kMaxScriptListSubItems; ++Index) {
    // Each text is its own index, so '255' at the end shows that the refused text replaced
    // nothing.
    Call("TQor_GUI_ListItem.SubItems_Add", {Item, std::to_string(Index)});
  }
  EXPECT_EQ(Failure("TQor_GUI_ListItem.SubItems_Add", {Item, std::string("more")}),
            "TQor_GUI_ListItem.SubItems_Add: the item holds 256 sub-items, no more allowed");
  EXPECT_EQ(List.GetItem(0)->SubItems.Count(), 256);
  EXPECT_EQ(List.GetItem(0)->SubItems.GetText(255), "255");
}

TEST_F(GuiUnit, MemoTakesOneMebibyteAnd65536Lines) {
  auto& Memo = Create<TDGL_Framework_Textbox>("Qor_GUI_Create_Memo", *MenusRoot);
  // The lines as given, not wrapped at the memo's width.
  Memo.Box->SetWordWrap(false);
  const int64_t Handle = HandleOf(&Memo);
  std::string Lines;
  for (size_t Index = 0; Index < kMaxScriptMemoLines; ++Index) Lines += "x\n";
  Call("TQor_GUI_Memo.SetText", {Handle, Lines});
  EXPECT_EQ(Memo.Box->Lines.Count(), kMaxScriptMemoLines);
  EXPECT_EQ(Failure("TQor_GUI_Memo.SetText", {Handle, Lines + "y"}),
            "TQor_GUI_Memo.SetText: Text holds more than 65536 lines");
  std::string Big(kMaxScriptMemoText, 'a');
  // Overwriting one letter with a break keeps the text at exactly 1,048,576 bytes and splits it
  // into two lines.
  Big[kMaxScriptMemoText / 2] = '\n';
  EXPECT_EQ(Failure("TQor_GUI_Memo.SetText", {Handle, Big + "b"}),
            "TQor_GUI_Memo.SetText: Text holds 1048577 bytes, at most 1048576 allowed");
  // Both refusals left the earlier lines in place.
  EXPECT_EQ(Memo.Box->Lines.Count(), kMaxScriptMemoLines);
  Call("TQor_GUI_Memo.SetText", {Handle, Big});
  EXPECT_EQ(Memo.Box->Lines.Count(), 2u);
  // The text read back is three bytes longer: the LF becomes CR LF, and the last line gets a CR LF
  // of its own.
  EXPECT_EQ(StringResult("TQor_GUI_Memo.GetText", {Handle}).size(), kMaxScriptMemoText + 3);
}

// Every stored text takes kMaxStoredScriptText bytes and refuses one more, unchanged.
TEST_F(GuiUnit, StoredTextsStopAtTheLimit) {
  auto& Label = Create<TDGL_Framework_Label>("Qor_GUI_Create_Label", *MenusRoot);
  TDGL_Framework_ListView& List = MakeList(1, 1);
  const std::string Longest(kMaxStoredScriptText, 'n');
  const struct {
    const char* Setter;
    TScriptObject* Object;
    // Reads the stored text from the C++ object, so the check does not depend on a script getter.
    std::string (*Read)(TScriptObject&);
  } Rows[] = {
      {"TQor_GUI_Object.SetName", &Label, [](TScriptObject& O) { return dynamic_cast<TDGL_Framework_Label&>(O).Name; }},
      {"TQor_GUI_Label.SetCaption", &Label,
       [](TScriptObject& O) { return dynamic_cast<TDGL_Framework_Label&>(O).Caption; }},
      {"TQor_GUI_Object.Event_SetClick", &Label,
       [](TScriptObject& O) { return dynamic_cast<TDGL_Framework_Label&>(O).EventClick; }},
      {"TQor_GUI_ListItem.SetCaption", List.GetItem(0),
       [](TScriptObject& O) { return dynamic_cast<TDGL_Framework_ListItem&>(O).Caption; }},
      {"TQor_GUI_ListItem.SubItems_Add", List.GetItem(0),
       [](TScriptObject& O) { return dynamic_cast<TDGL_Framework_ListItem&>(O).SubItems.GetText(0); }},
      {"TQor_GUI_ListColumn.SetCaption", List.GetColumn(0),
       [](TScriptObject& O) { return dynamic_cast<TDGL_Framework_ListColumn&>(O).Caption; }},
  };
  for (const auto& Row : Rows) {
    Call(Row.Setter, {HandleOf(Row.Object), Longest});
    EXPECT_EQ(Row.Read(*Row.Object), Longest) << Row.Setter;
    EXPECT_NE(Failure(Row.Setter, {HandleOf(Row.Object), Longest + "n"}).find("at most 65536 allowed"),
              std::string::npos);
    EXPECT_EQ(Row.Read(*Row.Object), Longest) << Row.Setter;
  }
  // SubItems_Add appends and does not replace, so a wrongly accepted text would show in the count
  // and not in text 0.
  EXPECT_EQ(List.GetItem(0)->SubItems.Count(), 1);
}

}  // namespace
}  // namespace qorvex::test
