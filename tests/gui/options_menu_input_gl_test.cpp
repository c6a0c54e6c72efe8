// The Input page of the options window in the menu manager: the key list as built from the key
// table (with and without "-developer"), the buttons' rule, the capture of a key, a mouse button
// or a wheel turn, Remove Key, and rows that a language change or a script changes meanwhile.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/language_files.h"
#include "gui/button.h"
#include "gui/edit_field.h"
#include "gui/form.h"
#include "gui/gui_root_component.h"
#include "gui/label.h"
#include "gui/list_view.h"
#include "gui/options_pages_fixture.h"
#include "platform/disk_path.h"
#include "support/scoped_command_line.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using TInput = TMenuManager_OptionsMenu_Input;
using TOptions = TMenuManager_OptionsMenu;

// Indexes into kDefaultRows, counted from 0 with headers and blanks included. The "-developer"
// rows are added from index 14 on, so Jump and Say keep their places there, while Cancel moves
// from 18 to 29.
constexpr int32_t kJumpRow = 9;
constexpr int32_t kSayRow = 12;
constexpr int32_t kCancelRow = 18;

// Only a Key row may be rebound. Header and Blank rows carry the custom colour and alignment, and
// Fixed is a row that shows a key but can't be changed.
enum class RowKind { Header, Blank, Key, Fixed };

// What a list row must show. An empty key string stands for a sub-item without text, not for a
// missing one, because ExpectRow checks the number of sub-items separately.
struct ExpectedRow {
  const char* caption;
  const char* key1;
  const char* key2;
  RowKind kind;
};

// The rows over the default key table, without "-developer".
const std::array<ExpectedRow, 19> kDefaultRows = {{
    {"Movement", "", "", RowKind::Header},
    {"Move forward", "W", "Arrow up", RowKind::Key},
    {"Move backward", "S", "Arrow down", RowKind::Key},
    {"Strafe left", "A", "Arrow left", RowKind::Key},
    {"Strafe right", "D", "Arrow right", RowKind::Key},
    {"Turn left", "Q", "Delete", RowKind::Key},
    {"Turn right", "E", "Page down", RowKind::Key},
    {"Run", "Shift", "", RowKind::Key},
    {"Toggle Running", "Caps lock", "", RowKind::Key},
    {"Jump", "Space", "Right mouse button", RowKind::Key},
    {"", "", "", RowKind::Blank},
    {"Multiplayer", "", "", RowKind::Header},
    {"Say", "T", "Z", RowKind::Key},
    {"Open Lobby", "F1", "", RowKind::Key},
    {"", "", "", RowKind::Blank},
    {"Miscellaneous", "", "", RowKind::Header},
    {"Make Screen Shot", "F12", "", RowKind::Key},
    {"Play next song", "N", "", RowKind::Key},
    {"Cancel", "Escape", "", RowKind::Fixed},
}};

// Shared helpers over the Input page. They read the page's controls afresh on each call, so
// nothing here holds a row across a rebuild of the list.
class InputPageTest : public test::OptionsPagesTest {
 protected:
  TDGL_Framework_ListView& list() const { return *input().KeyList; }
  std::array<TDGL_Framework_Button*, 4> buttons() const {
    return {input().ChangeKey1Button, input().ChangeKey2Button, input().RemoveKey1Button, input().RemoveKey2Button};
  }
  // Row selected as a click selects it: ItemIndex, then the selection event.
  void Select(int32_t Row) {
    // Both steps are needed: writing ItemIndex alone leaves the buttons as they were, and
    // KeySelected is what updates them for the new row.
    list().ItemIndex = Row;
    input().KeySelected(&list());
  }
  // The four buttons must switch together, so a count of 1 to 3 is recorded as a failure. The
  // method still returns then, with false, and the test goes on.
  bool ButtonsEnabled() const {
    int32_t Enabled = 0;
    for (const TDGL_Framework_Button* Button : buttons()) Enabled += Button->Enabled ? 1 : 0;
    EXPECT_TRUE(Enabled == 0 || Enabled == 4) << Enabled;
    return Enabled == 4;
  }
  // Jump selected and "Change Key n" clicked through the manager's input.
  void StartCapture(int32_t Slot) {
    // Jump is selected first because the Change buttons are disabled until a changeable row is
    // chosen. A failed ASSERT below leaves only this helper; the calling test runs on.
    Select(kJumpRow);
    ClickOn(Slot == 1 ? *input().ChangeKey1Button : *input().ChangeKey2Button);
    ASSERT_TRUE(input().CapturePanel->Visible);
    ASSERT_TRUE(input().IsCapturing());
  }
  // Column counts sub-items, not list columns: 0 is the text under "Key 1" and 1 the text under
  // "Key 2", since the caption fills the first column.
  std::string SubItem(int32_t Row, int32_t Column) const {
    return list().GetItem(Row)->SubItems.TextOrEmpty(Column);
  }
};

void ExpectRow(const TDGL_Framework_ListItem& Item, const ExpectedRow& Expected) {
  EXPECT_EQ(Item.Caption, Expected.caption);
  EXPECT_EQ(Item.Tag, TInput::kKeyRowTag);
  EXPECT_EQ(Item.SubItems.TextOrEmpty(0), Expected.key1);
  EXPECT_EQ(Item.SubItems.TextOrEmpty(1), Expected.key2);
  // A changeable row has exactly two sub-items. The third one marks the rows that can't be
  // changed, headers and blanks as well as fixed keys such as Cancel.
  EXPECT_EQ(Item.SubItems.Count(), Expected.kind == RowKind::Key ? 2 : 3);
  const bool Header = Expected.kind == RowKind::Header || Expected.kind == RowKind::Blank;
  EXPECT_EQ(Item.UseCustomColor, Header);
  if (Header) {
    EXPECT_EQ(Item.CustomColor, (TVec4f{0.2f, 1.0f, 0.2f, 1.0f}));
    EXPECT_TRUE(Item.UseCustomAlign);
    EXPECT_EQ(Item.CustomAlign, 0);
  }
  // Three values are told apart: 1 for a header with text, -1 for a blank row, and 0 for rows with
  // an action, whether changeable or fixed.
  const int16_t Highlight = Expected.kind == RowKind::Header ? 1 : Expected.kind == RowKind::Blank ? -1 : 0;
  EXPECT_EQ(Item.HighlightMode, Highlight);
}

TEST_F(InputPageTest, PageAsBuilt) {
  ShowTab(TOptions::kInputTab);
  const TDGL_Framework_GUIObject* Page = options().PageRoots[TOptions::kInputTab];
  EXPECT_EQ(list().Parent(), Page);
  EXPECT_EQ(list().Width, 580);
  EXPECT_EQ(list().Height, 290);
  ASSERT_EQ(list().GetColumnCount(), 3);
  EXPECT_EQ(list().GetColumn(1)->Caption, "Key 1");
  EXPECT_TRUE(list().UseSubItemColor);
  EXPECT_EQ(list().ItemFontColor, (TVec4f{1, 1, 1, 1}));
  // The key texts must stand out from the action names, so the test asks only that the two colours
  // differ and leaves the exact shade open.
  EXPECT_NE(list().SubItemColor, list().ItemFontColor);
  // No row has been selected yet, so there is nothing the buttons could act on.
  for (const TDGL_Framework_Button* Button : buttons()) EXPECT_FALSE(Button->Enabled);
  // The panel lies in the page, centred, hidden with its tab.
  const TDGL_Framework_Form& Panel = *input().CapturePanel;
  EXPECT_EQ(Panel.Parent(), Page);
  EXPECT_FALSE(Panel.Visible);
  EXPECT_EQ(Panel.Left, 230);
  EXPECT_EQ(Panel.Top, 120);
  EXPECT_EQ(Panel.Children.GetItem(TMenuManager_Base::kFormCaptionIndex)->LanguageText,
            &Qor_Text_Menu_Options_Input_ChangeKey_Title);
  EXPECT_EQ(input().CaptureLabel->Caption, "Press any key");
  EXPECT_EQ(input().CaptureEdit->Parent(), &Panel);
}

TEST_F(InputPageTest, RowsShowTheKeyTable) {
  ShowTab(TOptions::kInputTab);
  ASSERT_EQ(list().GetItemCount(), 19);
  for (int32_t Row = 0; Row < 19; ++Row) {
    // Names the row in a failure message, since the checks in ExpectRow share the same lines for
    // all 19 rows.
    SCOPED_TRACE(Row);
    ExpectRow(*list().GetItem(Row), kDefaultRows[static_cast<size_t>(Row)]);
  }
  // The current table, not the defaults.
  KeysOf(TKeyAction::Say) = {kKeyWheelAway, 0};
  // The table was written directly, past the page, so the list has to be refilled before its texts
  // can show the new key. The 0 in the second slot means no key and gives an empty text.
  manager->FillKeyList();
  EXPECT_EQ(SubItem(kSayRow, 0), "Mouse wheel up");
  EXPECT_EQ(SubItem(kSayRow, 1), "");
}

TEST_F(InputPageTest, DeveloperRowsListTheDebuggingKeys) {
  // Created before the tab is shown, so that the switch is already in force when the rows are
  // examined, and kept until the test ends.
  const test::ScopedCommandLine Line({"-developer"});
  ShowTab(TOptions::kInputTab);
  // Eleven rows more than the 19 of the default list, which is why Cancel is expected at 18 + 11 =
  // 29.
  ASSERT_EQ(list().GetItemCount(), 30);
  ExpectRow(*list().GetItem(14), {"", "", "", RowKind::Blank});
  ExpectRow(*list().GetItem(15), {"Debugging", "", "", RowKind::Header});
  ExpectRow(*list().GetItem(16), {"Collision check", "F2", "", RowKind::Fixed});
  ExpectRow(*list().GetItem(23), {"Show debug info", "F9", "", RowKind::Fixed});
  ExpectRow(*list().GetItem(24), {"Switch Bloom", "F11", "", RowKind::Fixed});
  ExpectRow(*list().GetItem(29), {"Cancel", "Escape", "", RowKind::Fixed});
  // A debugging row names an action and a key just as a Key row does, yet it is fixed and must
  // leave the buttons off.
  Select(16);
  EXPECT_FALSE(ButtonsEnabled());
}

TEST_F(InputPageTest, ButtonsAreEnabledExactlyOnChangeableRows) {
  ShowTab(TOptions::kInputTab);
  // Walks down the whole list in order, so the buttons are seen switching both ways: off on header
  // 0, on for rows 1 to 9, off on blank 10 and header 11, on again at 12.
  for (int32_t Row = 0; Row < 19; ++Row) {
    SCOPED_TRACE(Row);
    Select(Row);
    EXPECT_EQ(ButtonsEnabled(), kDefaultRows[static_cast<size_t>(Row)].kind == RowKind::Key);
  }
  // An index of -1 means that no row is selected. The row before it was Cancel, so this checks
  // that the handler copes with having no row, not that the buttons change.
  Select(-1);
  EXPECT_FALSE(ButtonsEnabled());
}

TEST_F(InputPageTest, AClickOnARowEnablesTheButtons) {
  ShowTab(TOptions::kInputTab);
  const TGuiRect Rect = list().GetAbsoluteRect();
  // Skips the column header and the nine rows above Jump, then goes 6 pixels into the row so that
  // the click doesn't fall on a row's edge.
  const auto Y = static_cast<int32_t>(Rect.Top + TDGL_Framework_ListView::kHeaderHeight +
                                      TDGL_Framework_ListView::kRowStep * kJumpRow + 6);
  // Unlike Select, this sends a real mouse press through the manager, so finding the row under the
  // pointer and raising the selection event are tested too.
  manager->MouseDown(TMouseButton::mbLeft, ssLeft, static_cast<int32_t>(Rect.Left + 20), Y);
  EXPECT_EQ(list().ItemIndex, kJumpRow);
  EXPECT_TRUE(ButtonsEnabled());
}

// A capture: the slot, what ends it, and the code and name the slot shows afterwards (none:
// unchanged).
enum class Event { Key, Escape, PanelClick, LabelClick, EditClick };
// The button matters only for the three click events. For Key, code is both the key pressed and
// the value expected in the slot; for Escape, code and name go unread.
struct CaptureCase {
  int32_t slot;
  Event event;
  TMouseButton button;
  int32_t code;
  const char* name;
};

class CaptureTest : public InputPageTest, public testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureTest, TheEventWritesTheCapturedSlot) {
  const CaptureCase& Case = GetParam();
  ShowTab(TOptions::kInputTab);
  // A copy, taken before the capture starts, against which the slot that wasn't captured is
  // compared in every case.
  const TKeyAssign Before = KeysOf(TKeyAction::Jump);
  StartCapture(Case.slot);
  EXPECT_TRUE(Plays(default_playlists::kBtnClick));
  // While the capture runs, the list and its buttons are locked, so the user can't choose another
  // row or start a second capture under it.
  EXPECT_FALSE(ButtonsEnabled());
  EXPECT_FALSE(list().Enabled);
  EXPECT_EQ(manager->MenusRoot->FocusedControl(), input().CaptureEdit);
  switch (Case.event) {
    case Event::Key:
      manager->KeyDown(static_cast<uint16_t>(Case.code), TShiftState());
      break;
    case Event::Escape:
      // Escape ends the capture instead of being bound, so a user can't assign it to an action
      // here.
      manager->KeyDown(TInput::kEscapeKey, TShiftState());
      break;
    case Event::PanelClick:
    case Event::LabelClick:
    case Event::EditClick: {
      // The press must count wherever it lands in the panel: on the edit, on the label or on the
      // bare panel. Each of these controls could otherwise take the click for itself.
      const TDGL_Framework_GUIObject* Target = input().CaptureEdit;
      if (Case.event == Event::PanelClick) Target = input().CapturePanel;
      if (Case.event == Event::LabelClick) Target = input().CaptureLabel;
      // The panel right of its label and edit, away from its frame and caption.
      const bool Panel = Case.event == Event::PanelClick;
      const TGuiRect Rect = Target->GetAbsoluteRect();
      const auto X = static_cast<int32_t>(Rect.Left + (Panel ? 110 : 10));
      const auto Y = static_cast<int32_t>(Rect.Top + (Panel ? 50 : 5));
      manager->MouseDown(Case.button, TShiftState(), X, Y);
      break;
    }
  }
  EXPECT_FALSE(input().CapturePanel->Visible);
  EXPECT_FALSE(input().IsCapturing());
  EXPECT_TRUE(list().Enabled);
  EXPECT_TRUE(ButtonsEnabled());
  const TKeyAssign After = KeysOf(TKeyAction::Jump);
  // The slot not being captured must stay as it was, whatever ended the capture. For slot 1 that
  // is Key2, for slot 2 it is Key1.
  const int32_t Other = Case.slot == 1 ? After.Key2 : After.Key1;
  EXPECT_EQ(Other, Case.slot == 1 ? Before.Key2 : Before.Key1);
  const int32_t Written = Case.slot == 1 ? After.Key1 : After.Key2;
  if (Case.event == Event::Escape) {
    EXPECT_EQ(After, Before);
    EXPECT_EQ(SubItem(kJumpRow, 0), "Space");
    return;
  }
  EXPECT_EQ(Written, Case.code);
  // Slots count from 1 and sub-items from 0. For the case with slot 2 and code 123, Key2 becomes
  // 123 and sub-item 1 reads "F12", while Key1 still holds Space.
  EXPECT_EQ(SubItem(kJumpRow, Case.slot - 1), Case.name);
}

// Mouse buttons are stored as key codes in the same table as the keys: left is 1, right is 2 and
// middle is 4. Giving W to Jump is accepted although another action has it.
INSTANTIATE_TEST_SUITE_P(
    Events, CaptureTest,
    testing::Values(CaptureCase{1, Event::Key, TMouseButton::mbLeft, 65, "A"},
                    CaptureCase{2, Event::Key, TMouseButton::mbLeft, 123, "F12"},
                    // W belongs to "Move forward" as well.
                    CaptureCase{2, Event::Key, TMouseButton::mbLeft, 87, "W"},
                    CaptureCase{1, Event::Escape, TMouseButton::mbLeft, 0, ""},
                    CaptureCase{2, Event::Escape, TMouseButton::mbLeft, 0, ""},
                    CaptureCase{1, Event::PanelClick, TMouseButton::mbLeft, 1, "Left mouse button"},
                    CaptureCase{2, Event::LabelClick, TMouseButton::mbRight, 2, "Right mouse button"},
                    CaptureCase{1, Event::EditClick, TMouseButton::mbMiddle, 4, "Middle mouse button"},
                    CaptureCase{2, Event::PanelClick, TMouseButton::mbMiddle, 4, "Middle mouse button"}));

TEST_F(InputPageTest, TheWheelStepOfTheMenusCapturesOnlyWhileThePanelShows) {
  ShowTab(TOptions::kInputTab);
  EXPECT_FALSE(manager->IsCapturingKey());
  StartCapture(1);
  EXPECT_TRUE(manager->IsCapturingKey());
  // A capture left on a hidden tab takes no wheel turn.
  ClickOn(*options().Tabs[TOptions::kHUDTab]);
  // The capture isn't ended by leaving the tab, only suspended for the manager. Once the Input tab
  // is back, the next code still goes into slot 1 of Jump.
  EXPECT_FALSE(manager->IsCapturingKey());
  ClickOn(*options().Tabs[TOptions::kInputTab]);
  manager->CaptureKeyDown(kKeyWheelTowards);
  EXPECT_EQ(KeysOf(TKeyAction::Jump).Key1, kKeyWheelTowards);
  EXPECT_EQ(SubItem(kJumpRow, 0), "Mouse wheel down");
}

TEST_F(InputPageTest, RemoveKeyClearsTheSlot) {
  ShowTab(TOptions::kInputTab);
  Select(kJumpRow);
  // Removing the second key must leave the first in place and the buttons enabled, or the click on
  // the other Remove button further down would do nothing.
  ClickOn(*input().RemoveKey2Button);
  EXPECT_TRUE(Plays(default_playlists::kDefError));
  // Jump starts as Space and the right mouse button. Clearing slot 2 writes 0 there and keeps 32,
  // the code of Space.
  EXPECT_EQ(KeysOf(TKeyAction::Jump), (TKeyAssign{32, 0}));
  EXPECT_EQ(SubItem(kJumpRow, 0), "Space");
  EXPECT_EQ(SubItem(kJumpRow, 1), "");
  ClickOn(*input().RemoveKey1Button);
  EXPECT_EQ(KeysOf(TKeyAction::Jump), (TKeyAssign{0, 0}));
}

TEST_F(InputPageTest, ALanguageChosenDuringACaptureEndsIt) {
  ShowTab(TOptions::kInputTab);
  // A copy of the whole table, so that a key written to any action would be noticed, not just one
  // written to Jump.
  const auto Before = KeyAssignment;
  StartCapture(1);
  // On the HUD tab the list is rebuilt; the capture's row is gone.
  ClickOn(*options().Tabs[TOptions::kHUDTab]);
  // Rebuilding the list replaces its row objects, so the row the capture was started on no longer
  // exists. The capture has to end, and the buttons stay off because the new list has no
  // selection.
  manager->UpdateLanguageTexts();
  EXPECT_FALSE(input().CapturePanel->Visible);
  EXPECT_TRUE(list().Enabled);
  EXPECT_FALSE(ButtonsEnabled());
  ClickOn(*options().Tabs[TOptions::kInputTab]);
  // One key is sent before the flush and one after it, so that neither a row waiting to be freed
  // nor one already freed may receive a key.
  input().CaptureKeyDown(65);
  manager->FlushFreedControls();
  input().CaptureKeyDown(66);
  EXPECT_EQ(KeyAssignment, Before);
}

TEST_F(InputPageTest, RowsAScriptClearsDuringACaptureTakeNoKey) {
  ShowTab(TOptions::kInputTab);
  const auto Before = KeyAssignment;
  StartCapture(2);
  // Clearing the rows doesn't go through the language update that ends a capture, so the panel is
  // still open here. The next key must close it without writing to any action.
  list().ClearItems();
  manager->FlushFreedControls();
  input().CaptureKeyDown(65);
  EXPECT_EQ(KeyAssignment, Before);
  EXPECT_FALSE(input().CapturePanel->Visible);
}

TEST_F(InputPageTest, ARowDeletedAboveTheCapturedOneLeavesItsCellTheTarget) {
  ShowTab(TOptions::kInputTab);
  StartCapture(1);
  // The rows below move up by one, Jump from 9 to 8. The capture has to follow the row itself,
  // because its old index now belongs to another one.
  ASSERT_TRUE(list().DeleteItem(0));
  manager->FlushFreedControls();
  input().CaptureKeyDown(65);
  EXPECT_EQ(KeysOf(TKeyAction::Jump).Key1, 65);
  // Move forward, now at the Jump row's old index, kept its key.
  EXPECT_EQ(KeysOf(TKeyAction::MoveForward).Key1, 87);
  EXPECT_EQ(SubItem(kJumpRow - 1, 0), "A");
}

TEST_F(InputPageTest, ChangeAndRemoveActOnlyOnAChangeableSelection) {
  ShowTab(TOptions::kInputTab);
  const auto Before = KeyAssignment;
  // Calls the handlers directly and so passes by the disabled buttons. Both must check the
  // selected row themselves, for either slot, and leave the table alone when the row isn't
  // changeable.
  const auto TryAll = [&] {
    for (const int32_t Slot : {1, 2}) {
      input().ChangeKeyClick(Slot);
      EXPECT_FALSE(input().CapturePanel->Visible);
      input().RemoveKeyClick(Slot);
    }
    EXPECT_EQ(KeyAssignment, Before);
    EXPECT_EQ(KeysOf(TKeyAction::Escape), (TKeyAssign{27, 0}));
  };
  // The buttons enabled on Jump, then Cancel chosen through ItemIndex alone.
  Select(kJumpRow);
  ASSERT_TRUE(ButtonsEnabled());
  // No selection event is raised, so the buttons remain enabled from Jump while the selected row
  // is Cancel. The state of the buttons is therefore no proof that the row may be changed.
  list().ItemIndex = kCancelRow;
  TryAll();
  // Cancel stripped of its third sub-item, then selected.
  list().GetItem(kCancelRow)->SubItems.Delete(2);
  Select(kCancelRow);
  EXPECT_FALSE(ButtonsEnabled());
  TryAll();
  // Headers and a row a script added.
  Select(0);
  TryAll();
  // A row that didn't come from the key table and has no action behind it. Its single sub-item
  // also makes it shorter than any row the page builds.
  TDGL_Framework_ListItem* Added = list().AddItem();
  Added->SubItems.Add("x");
  Select(list().GetItemCount() - 1);
  EXPECT_FALSE(ButtonsEnabled());
  TryAll();
}

TEST_F(InputPageTest, ALanguageFileRelabelsActionsHeadersAndKeyNames) {
  ShowTab(TOptions::kInputTab);
  const test::TempDir Dir;
  const std::filesystem::path File = Dir.path() / "de.lng";
  // Translates one header, one action, one key name and one column title, which covers each kind
  // of text the list takes from the language.
  test::WriteFileBytes(File,
                       "[Language.About]\r\nLanguageName=Deutsch\r\n[Translation]\r\n"
                       "Qor_Text_Menu_Options_Input_Names_Movement=Bewegung\r\n"
                       "Qor_Text_Menu_Options_Input_Names_Jump=Springen\r\n"
                       "Qor_Text_Menu_Options_Input_Keys_VK_SPACE=Leertaste\r\n"
                       "Qor_Text_Menu_Options_Input_Key1=Taste 1\r\n");
  ASSERT_TRUE(LoadLanguageFile(SystemPath(File)));
  // Loading the file changes only the texts. The rows and columns show them after this call.
  manager->UpdateLanguageTexts();
  EXPECT_EQ(list().GetItem(0)->Caption, "Bewegung");
  EXPECT_EQ(list().GetItem(kJumpRow)->Caption, "Springen");
  EXPECT_EQ(SubItem(kJumpRow, 0), "Leertaste");
  // The file has no entry for this key name, so the text from before remains next to the
  // translated ones.
  EXPECT_EQ(SubItem(kJumpRow, 1), "Right mouse button");
  EXPECT_EQ(list().GetColumn(1)->Caption, "Taste 1");
}

}  // namespace
}  // namespace qorvex
