// The input, progress and confirm dialogs and the layout of all four forms, built as the menu
// manager builds them (into the menus root, then moved into the dialogs root), with the menus'
// fonts on the test context and the menu sounds on the loopback device.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/language_texts.h"
#include "core/text_trim.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_dialog_fixture.h"
#include "gui/menu_input_dialog.h"
#include "platform/virtual_keys.h"
#include "gui/menu_open_dialog.h"
#include "gui/menu_progress_dialog.h"
#include "gui/menu_skin_parts.h"

namespace qorvex {
namespace {

using test::MenuDialogTest;

// Checks the four dialogs on the shared fixture. Build comes first in each test: it makes the
// dialog's controls and moves the form into dialogsRoot, still hidden. The layout tests then
// compare places, colours and texts, while the others show a dialog with callbacks, answer it by
// clicks, keys or direct calls, and look at the form's visibility, the callbacks that ran and the
// menu sounds. Showing a dialog again replaces the callbacks stored by the Show before.
void ExpectRect(const TDGL_Framework_GUIObject& Control, float Left, float Top, float Width, float Height) {
  EXPECT_EQ(Control.Left, Left);
  EXPECT_EQ(Control.Top, Top);
  EXPECT_EQ(Control.Width, Width);
  EXPECT_EQ(Control.Height, Height);
}

// The cast is to a reference, so a child of another type at that index throws std::bad_cast and
// fails the test instead of being read as a label.
const TDGL_Framework_Label& CaptionOf(const TDGL_Framework_Form& Form) {
  return dynamic_cast<const TDGL_Framework_Label&>(*Form.Children.GetItem(TMenuManager_Base::kFormCaptionIndex));
}

// Counts the face part alone as skinned: a control with the same texture but another part's
// rectangle, such as an arrow, gives false. The texture list is not looked at.
bool Skinned(const TDGL_Framework_GUIObject& Control) {
  return Control.TextureName == "skin1" && Control.TexCoords == kSkinParts[kSkinPartFace];
}

// A built form: its size and colour, its caption, hidden, in the dialogs root, and centred in
// 800 x 600 by CenterPage.
template <class Dialog>
void ExpectForm(Dialog& Built, TDGL_Framework_GUIRootComponent& DialogsRoot, float Width, float Height,
                const TVec4f& Colour, const std::string& Caption) {
  const TDGL_Framework_Form& Form = *Built.Form;
  EXPECT_EQ(Form.Width, Width);
  EXPECT_EQ(Form.Height, Height);
  EXPECT_EQ(Form.Color, Colour);
  EXPECT_EQ(CaptionOf(Form).Caption, Caption);
  EXPECT_FALSE(Form.Visible);
  EXPECT_EQ(Form.Parent(), &DialogsRoot);
  // Moves the form, so the place is checked after this call. The halves are kept without rounding:
  // a form 400 x 145 lands at Left 200 and Top 227.5.
  Built.CenterPage(800, 600);
  EXPECT_EQ(Form.Left, 400 - Width / 2);
  EXPECT_EQ(Form.Top, 300 - Height / 2);
}

constexpr TVec4f kFormColour{0, 0, 0, 0.8f};
constexpr TVec4f kDarkFormColour{0, 0, 0, 0.95f};
constexpr TVec4f kTransparent{0, 0, 0, 0};

TEST_F(MenuDialogTest, InputFormLayout) {
  auto Dialog = Build<TMenuManager_InputDialog>();
  ExpectForm(*Dialog, *dialogsRoot, 400, 145, kFormColour, Qor_Text_Menu_Dialogs_Input_Title);
  // ExpectForm compared the caption with the language text; this literal also pins what that text
  // says.
  EXPECT_EQ(CaptionOf(*Dialog->Form).Caption, "Input");
  ExpectRect(*Dialog->CaptionLabel, 20, 30, 360, 40);
  EXPECT_EQ(Dialog->CaptionLabel->Color, kTransparent);
  EXPECT_FALSE(Skinned(*Dialog->CaptionLabel));
  ExpectRect(*Dialog->Edit, 20, 80, 360, 20);
  EXPECT_EQ(Dialog->Edit->Font, fonts.edit.get());
  ExpectRect(*Dialog->OkButton, 170, 110, 100, 20);
  EXPECT_EQ(Dialog->OkButton->Caption, Qor_Text_Menu_Dialogs_Input_Ok);
  // Compared by address: besides its caption the button keeps a pointer to the text variable
  // itself, so an equal string stored elsewhere would fail.
  EXPECT_EQ(Dialog->OkButton->LanguageText, &Qor_Text_Menu_Dialogs_Input_Ok);
  ExpectRect(*Dialog->CancelButton, 280, 110, 100, 20);
  EXPECT_EQ(Dialog->CancelButton->Caption, Qor_Text_Menu_Dialogs_Input_Cancel);
  EXPECT_EQ(Dialog->CancelButton->LanguageText, &Qor_Text_Menu_Dialogs_Input_Cancel);
}

TEST_F(MenuDialogTest, ProgressFormLayout) {
  auto Dialog = Build<TMenuManager_ProgressDialog>();
  ExpectForm(*Dialog, *dialogsRoot, 400, 125, kDarkFormColour, Qor_Text_Menu_Dialogs_Progress);
  ExpectRect(*Dialog->CaptionLabel, 20, 30, 360, 40);
  EXPECT_EQ(Dialog->CaptionLabel->TextAlign, 2);
  EXPECT_EQ(Dialog->CaptionLabel->Color, kTransparent);
  ExpectRect(*Dialog->ProgressBar, 20, 80, 360, 20);
  EXPECT_EQ(Dialog->ProgressBar->Progress, 0);
  // With a maximum of 100 the bar's progress is a percentage, which the clamping in SetProgress
  // relies on.
  EXPECT_EQ(Dialog->ProgressBar->ProgressMax, 100);
  EXPECT_TRUE(Skinned(*Dialog->ProgressBar));
}

TEST_F(MenuDialogTest, ConfirmFormLayout) {
  auto Dialog = Build<TMenuManager_ConfirmDialog>();
  ExpectForm(*Dialog, *dialogsRoot, 400, 195, kDarkFormColour, Qor_Text_Menu_Dialogs_Confirm_Title);
  EXPECT_EQ(CaptionOf(*Dialog->Form).Caption, "Confirm");
  const TDGL_Framework_Textbox& Box = *Dialog->TextBox;
  // The box ends at 20 + 380 = 400, the form's right edge, beyond the 20 units that the other
  // dialogs leave free there.
  ExpectRect(Box, 20, 30, 380, 110);
  EXPECT_FALSE(Box.ScrollBar->Visible);
  EXPECT_TRUE(Box.Box->WordWrap);
  EXPECT_EQ(Box.Box->TextAlign, 2);
  EXPECT_EQ(Box.Box->TextColor, (TVec4f{1, 0.5f, 0.5f, 1}));
  EXPECT_EQ(Box.Box->Color, kTransparent);
  EXPECT_FALSE(Box.Box->FadeEdges);
  // The message box differs from what CreateTextbox sets: no skin, no faded edges and no
  // background, so the form's dark colour shows behind the text.
  EXPECT_EQ(Box.Box->TextureEngine, nullptr);
  EXPECT_TRUE(Box.Box->TextureName.empty());
  ExpectRect(*Dialog->OkButton, 105, 150, 100, 20);
  EXPECT_EQ(Dialog->OkButton->Caption, Qor_Text_Menu_Dialogs_Confirm_Ok);
  ExpectRect(*Dialog->CancelButton, 215, 150, 100, 20);
  EXPECT_EQ(Dialog->CancelButton->Caption, Qor_Text_Menu_Dialogs_Confirm_Cancel);
}

TEST_F(MenuDialogTest, OpenFormLayout) {
  auto Dialog = Build<TMenuManager_OpenDialog>();
  ExpectForm(*Dialog, *dialogsRoot, 500, 350, kFormColour, "Open");
  ExpectRect(*Dialog->PathLabel, 15, 30, 470, 20);
  EXPECT_TRUE(Skinned(*Dialog->PathLabel));
  ExpectRect(*Dialog->StatusLabel, 15, 315, 255, 20);
  EXPECT_TRUE(Skinned(*Dialog->StatusLabel));
  // The label ends at 15 + 255 = 270, just 2 units before the Open button at 272, so a long status
  // text has to be cut off at the label's edge.
  EXPECT_TRUE(Dialog->StatusLabel->Clip);
  ExpectRect(*Dialog->DriveList, 15, 50, 60, 260);
  ASSERT_EQ(Dialog->DriveList->GetColumnCount(), 1);
  EXPECT_EQ(Dialog->DriveList->GetColumn(0)->Caption, "Drive");
  EXPECT_EQ(Dialog->DriveList->GetColumn(0)->Width, 40);
  const TDGL_Framework_ListView& Entries = *Dialog->EntryList;
  ExpectRect(Entries, 90, 50, 390, 260);
  const struct {
    const char* Caption;
    float Width;
    uint8_t Align;
  } Columns[] = {{"File name", 180, 0}, {"Size", 100, 1}, {"Extension", 80, 1}};
  // An ASSERT, since the loop below reads three columns by index.
  ASSERT_EQ(Entries.GetColumnCount(), 3);
  for (int Index = 0; Index < 3; ++Index) {
    EXPECT_EQ(Entries.GetColumn(Index)->Caption, Columns[Index].Caption);
    EXPECT_EQ(Entries.GetColumn(Index)->Width, Columns[Index].Width);
    EXPECT_EQ(Entries.GetColumn(Index)->TextAlign, Columns[Index].Align);
  }
  EXPECT_EQ(Entries.ItemFontColor, (TVec4f{1, 1, 1, 1}));
  EXPECT_EQ(Entries.SubItemColor, (TVec4f{0.6f, 0.6f, 1, 1}));
  EXPECT_TRUE(Entries.UseSubItemColor);
  EXPECT_TRUE(Entries.MultiSelect);
  ExpectRect(*Dialog->OpenButton, 272, 315, 100, 20);
  EXPECT_EQ(Dialog->OpenButton->Caption, "Open");
  ExpectRect(*Dialog->CancelButton, 377, 315, 100, 20);
  EXPECT_EQ(Dialog->CancelButton->Caption, "Cancel");
  EXPECT_TRUE(Dialog->ShowFiles);
  EXPECT_TRUE(Dialog->CurrentFolder.empty());
}

TEST_F(MenuDialogTest, InputShowsFocusesItsFieldInTheDialogsRootAndTypesOnce) {
  // Needed before MenuSoundPlays, which reads through MenuSoundsPlaylists without a null check.
  LoadMenuSounds();
  // A page of the menus root with a focused field, disabled by its caller while the dialog asks.
  TDGL_Framework_Form* Page = owner.CreateForm("Page", nullptr, 600, 400);
  TDGL_Framework_Edit* PageEdit = owner.CreateEdit("x", *Page, 20, 40, 200, 20, nullptr);
  ASSERT_TRUE(menusRoot->SetFocusedControl(PageEdit));
  auto Dialog = Build<TMenuManager_InputDialog>();
  Dialog->CenterPage(kRenderWidth, kRenderHeight);
  std::vector<TObject*> Oks, Cancels;
  Page->Enabled = false;
  Dialog->Show("Name?", "abc", true, [&Oks](TObject* Sender) { Oks.push_back(Sender); },
               [&Cancels](TObject* Sender) { Cancels.push_back(Sender); });

  EXPECT_EQ(Dialog->CaptionLabel->Caption, "Name?");
  EXPECT_EQ(Dialog->Edit->Caption, "abc");
  EXPECT_EQ(Dialog->Edit->PasswordChar, '*');
  EXPECT_TRUE(Dialog->Form->Visible);
  EXPECT_TRUE(Dialog->Form->Enabled);
  EXPECT_EQ(dialogsRoot->FocusedControl(), Dialog->Edit);
  EXPECT_TRUE(Dialog->Edit->Focused());
  // Showing the dialog also takes the focus from the other root. Type below sends each key to both
  // roots, so a field still focused there would take the same letters.
  EXPECT_EQ(menusRoot->FocusedControl(), nullptr);
  EXPECT_FALSE(PageEdit->Focused());

  // The manager passes keys to both roots and offers clicks to the menus root first.
  const auto Type = [this](char Key) {
    menusRoot->DispatchKeyPress(Key);
    dialogsRoot->DispatchKeyPress(Key);
  };
  Type('d');
  const TGuiRect Field = Dialog->Edit->GetAbsoluteRect();
  // A point 20 units inside the right edge lies past the short text, so the click puts the caret
  // at its end and the next letter makes "abcde".
  const float X = Field.Right - 20;
  const float Y = Field.Top + 10;
  // The disabled page must let the click through: the menus root is asked first, and a true from
  // it would mean that the dialog never gets the click.
  EXPECT_FALSE(menusRoot->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, X, Y));
  EXPECT_TRUE(dialogsRoot->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, X, Y));
  dialogsRoot->DispatchMouseUp(TMouseButton::mbLeft, TShiftState(), X, Y);
  Type('e');
  EXPECT_EQ(Dialog->Edit->Caption, "abcde");
  EXPECT_EQ(PageEdit->Caption, "x");

  ClickOn(*dialogsRoot, *Dialog->OkButton);
  EXPECT_FALSE(Dialog->Form->Visible);
  EXPECT_EQ(Oks, std::vector<TObject*>{Dialog->OkButton});
  EXPECT_TRUE(Cancels.empty());
  // Has to stand before the Cancel click further down, which starts this very sound.
  EXPECT_FALSE(MenuSoundPlays(default_playlists::kDefClose));

  Dialog->Show("Again", "", false, [&Oks](TObject* Sender) { Oks.push_back(Sender); },
               [&Cancels](TObject* Sender) { Cancels.push_back(Sender); });
  // The field is reused from one Show to the next, so the mask of the password call must be taken
  // off again.
  EXPECT_EQ(Dialog->Edit->PasswordChar, '\0');
  ClickOn(*dialogsRoot, *Dialog->CancelButton);
  EXPECT_FALSE(Dialog->Form->Visible);
  EXPECT_EQ(Cancels, std::vector<TObject*>{Dialog->CancelButton});
  // Still one: the Cancel answer did not run the Ok callback of either Show.
  EXPECT_EQ(Oks.size(), 1u);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose));
}

// Enter in the field answers as Ok does; other keys type on.
TEST_F(MenuDialogTest, EnterInTheInputFieldAnswersOk) {
  auto Dialog = Build<TMenuManager_InputDialog>();
  std::vector<TObject*> Oks, Cancels;
  Dialog->Show("Password?", "", true, [&Oks](TObject* Sender) { Oks.push_back(Sender); },
               [&Cancels](TObject* Sender) { Cancels.push_back(Sender); });
  // Show has focused the field, so keys sent to the root reach it with no click first. Space
  // stands for a key that must not answer.
  dialogsRoot->DispatchKeyDown(VK_SPACE, TShiftState());
  EXPECT_TRUE(Dialog->Form->Visible);
  dialogsRoot->DispatchKeyDown(VK_RETURN, TShiftState());
  EXPECT_FALSE(Dialog->Form->Visible);
  // The sender is the Ok button although the key went to the field, so a callback can't tell the
  // two ways apart.
  EXPECT_EQ(Oks, std::vector<TObject*>{Dialog->OkButton});
  EXPECT_TRUE(Cancels.empty());
}

// A callback that shows its dialog again with new callbacks: the running callback keeps its own
// state to its end (its captured text is read after the new Show), and the new ones stay stored.
TEST_F(MenuDialogTest, ACallbackThatShowsItsDialogAgainRunsToItsEnd) {
  // LoadMenuSounds is not called here, so the Cancel answers below also have to work with no menu
  // sounds loaded.
  auto Confirm = Build<TMenuManager_ConfirmDialog>();
  auto Input = Build<TMenuManager_InputDialog>();
  auto Open = Build<TMenuManager_OpenDialog>();
  // Root folder, no files: the row picked below is then a folder. The test needs a root that holds
  // at least one.
  Open->CurrentFolder = "\\";
  Open->SetShowFiles(false);
  std::vector<std::string> Calls;
  // Text is captured by value, since the returned function runs long after the call to Record has
  // ended; Calls is captured by reference and outlives the answers.
  const auto Record = [&Calls](std::string Text) { return [&Calls, Text](TObject*) { Calls.push_back(Text); }; };
  // Long enough to live on the heap, so ASan sees a freed capture.
  const std::string Long(100, 'q');

  // Long is captured by copy so that it lives inside the stored callback. If the dialog ran that
  // stored object in place, the inner ShowQuestion would replace it and free the string before the
  // push_back reads it.
  Confirm->ShowQuestion("first?", [&, Long](TObject*) {
    Confirm->ShowQuestion("second?", Record("second ok"), Record("second cancel"));
    Calls.push_back("first ok " + Long);
  }, Record("first cancel"));
  ClickOn(*dialogsRoot, *Confirm->OkButton);
  // Proves the order inside the click: the form is hidden first and the callback runs after.
  // Hiding it afterwards would close the second question at once.
  EXPECT_TRUE(Confirm->Form->Visible);
  ClickOn(*dialogsRoot, *Confirm->CancelButton);

  Input->Show("a", "", false, Record("input ok"), [&, Long](TObject*) {
    Input->Show("b", "", false, Record("input ok 2"), Record("input cancel 2"));
    Calls.push_back("input cancel " + Long);
  });
  // Here Cancel is the answer that shows the dialog again and Ok the one that follows, the reverse
  // of the confirm dialog above, so both stored callbacks are tried.
  Input->CancelClick(nullptr);
  Input->OkClick(nullptr);

  Open->Show("Pick", [&, Long](TObject*) {
    Open->Show("Again", Record("open ok 2"), Record("open cancel 2"));
    Calls.push_back("open ok " + Long);
  }, Record("open cancel"));
  Open->SetMultiSelect(false);
  Open->EntryList->ItemIndex = 1;  // the first folder of the root
  Open->OpenClick(nullptr);
  Open->CancelClick(nullptr);

  // The exact list also shows that no callback ran twice and that the replaced "first cancel",
  // "input ok" and "open cancel" never ran.
  EXPECT_EQ(Calls, (std::vector<std::string>{"first ok " + Long, "second cancel", "input cancel " + Long,
                                             "input ok 2", "open ok " + Long, "open cancel 2"}));
}

TEST_F(MenuDialogTest, ProgressTakesClampedPercentsAndAnswersWhetherToRedraw) {
  auto Dialog = Build<TMenuManager_ProgressDialog>();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Step {
    const char* Caption;
    float Percent;
    float Shown;
    bool Redraw;
  };
  // One sequence: each step starts from the progress the one before left.
  const Step Steps[] = {
      {"", 150, 100, true},
      {"", -5, 0, true},
      {"", 50, 50, true},
      {"", 50, 50, false},
      {"Loading", 50, 50, true},
      {"", 150, 100, true},
      {"", 150, 100, true},  // compared before clamping: 150 is not the 100 shown
      {"", kNaN, 0, true},
      {"", kNaN, 0, false},
      {"", kInf, 100, true},
      {"", -kInf, 0, true},
  };
  for (const Step& Each : Steps) {
    SCOPED_TRACE(std::to_string(Each.Percent) + " " + Each.Caption);
    // True when the caption is not empty or the percent differs from the one shown. After step
    // three shows 50, another 50 gives false, but 50 with "Loading" gives true. NaN has to become
    // 0 before the comparison, as NaN equals nothing: the second NaN step then compares 0 with 0
    // and gives false.
    EXPECT_EQ(Dialog->SetProgress(Each.Caption, Each.Percent), Each.Redraw);
    EXPECT_EQ(Dialog->ProgressBar->Progress, Each.Shown);
  }
  // An empty caption means that the text stays: "Loading" has survived the six steps after it.
  EXPECT_EQ(Dialog->CaptionLabel->Caption, "Loading");
  EXPECT_TRUE(Dialog->SetCaption("Pictures"));
  EXPECT_EQ(Dialog->CaptionLabel->Caption, "Pictures");

  // The last step left the bar at 0, so it is moved to 70 first; otherwise the reset in Show would
  // not be seen. The same is done before Hide.
  Dialog->SetProgress("", 70);
  Dialog->Show("Map");
  EXPECT_TRUE(Dialog->Form->Visible);
  EXPECT_EQ(Dialog->ProgressBar->Progress, 0);
  EXPECT_EQ(Dialog->CaptionLabel->Caption, "Map");
  Dialog->SetProgress("", 70);
  Dialog->Hide();
  EXPECT_FALSE(Dialog->Form->Visible);
  EXPECT_EQ(Dialog->ProgressBar->Progress, 0);
}

TEST_F(MenuDialogTest, ConfirmMessageAndQuestionPlaceTheirButtons) {
  LoadMenuSounds();
  auto Dialog = Build<TMenuManager_ConfirmDialog>();
  std::vector<std::string> Calls;
  // A question that is never answered: the message below has to hide its Cancel button and replace
  // both callbacks. "yes" or "no" from it would turn up in the last check of Calls.
  Dialog->ShowQuestion("Quit?", [&Calls](TObject*) { Calls.push_back("yes"); },
                       [&Calls](TObject*) { Calls.push_back("no"); });
  std::vector<TObject*> Closes;
  Dialog->ShowMessage("Line one\r\nLine two\nLine three", [&Closes](TObject* Sender) { Closes.push_back(Sender); });
  EXPECT_TRUE(Dialog->Form->Visible);
  EXPECT_TRUE(Dialog->Form->Enabled);
  EXPECT_FALSE(Dialog->CancelButton->Visible);
  EXPECT_TRUE(Dialog->OkButton->Visible);
  // Alone, the Ok button stands at 160; the question further down moves it back to 105 to make
  // room for Cancel at 215.
  EXPECT_EQ(Dialog->OkButton->Left, 160);
  // A reference to the box's own lines, so after the second question it shows the new text and
  // need not be fetched again.
  const TGuiLines& Lines = Dialog->TextBox->Box->Lines;
  // A pair of carriage return and line feed counts as one break, just as a single line feed does;
  // counted twice, it would give four lines.
  ASSERT_EQ(Lines.Count(), 3u);
  // Word wrap leaves a blank after each line's last word.
  EXPECT_EQ(Trim(Lines[0]), "Line one");
  EXPECT_EQ(Trim(Lines[2]), "Line three");
  ClickOn(*dialogsRoot, *Dialog->OkButton);
  EXPECT_EQ(Closes, std::vector<TObject*>{Dialog->OkButton});
  EXPECT_FALSE(Dialog->Form->Visible);
  EXPECT_FALSE(MenuSoundPlays(default_playlists::kDefClose));
  // The message's callback serves Cancel too.
  EXPECT_TRUE(static_cast<bool>(Dialog->OnCancel));

  Dialog->ShowQuestion("Sure?", [&Calls](TObject*) { Calls.push_back("yes"); },
                       [&Calls](TObject*) { Calls.push_back("no"); });
  EXPECT_TRUE(Dialog->CancelButton->Visible);
  EXPECT_EQ(Dialog->CancelButton->Left, 215);
  EXPECT_EQ(Dialog->OkButton->Left, 105);
  ASSERT_EQ(Lines.Count(), 1u);
  EXPECT_EQ(Trim(Lines[0]), "Sure?");
  ClickOn(*dialogsRoot, *Dialog->CancelButton);
  // One "no" and nothing else: the question that the message replaced was dropped without an
  // answer.
  EXPECT_EQ(Calls, std::vector<std::string>{"no"});
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose));
}

}  // namespace
}  // namespace qorvex
