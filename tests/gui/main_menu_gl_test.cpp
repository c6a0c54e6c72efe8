// The main-menu page in the menu manager: its layout with and without "-developer", the quit
// question, the report, "Join Game" and Escape.
#include "gui/menu_manager_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_texts.h"
#include "core/param_strings.h"
#include "core/text_format.h"
#include "core/text_trim.h"
#include "gui/button.h"
#include "gui/fixed_report_facts.h"
#include "gui/form.h"
#include "gui/main_menu.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/server_browser.h"
#include "gui/text_box.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "support/scoped_command_line.h"

namespace qorvex {
namespace {

using test::MenuManagerTest;

using CommandLine = test::ScopedCommandLine;

// All four components are zero, alpha included, so a form or button drawn in this colour leaves
// nothing on screen.
constexpr TVec4f kInvisible{0, 0, 0, 0};

// Starts behind the caption's index, so the form's own parts are skipped. The tops come in child
// order and are not sorted, so a child added or moved behind the caption changes the result.
std::vector<float> ButtonTops(const TMenuManager_MainMenu& Page) {
  std::vector<float> Tops;
  for (int Index = TMenuManager_Base::kFormCaptionIndex + 1; Index < Page.Form->Children.Count(); ++Index) {
    Tops.push_back(Page.Form->Children.GetItem(Index)->Top);
  }
  return Tops;
}

// The menus are not started here: each case calls StartMenus itself, so that it can set the
// command line or write a skin first. The accessors dereference the manager's members and are for
// use after that call.
class MainMenuTest : public MenuManagerTest {
 protected:
  TMenuManager_MainMenu& Page() const { return *manager->MainMenu; }
  TMenuManager_ConfirmDialog& Confirm() const { return *manager->ConfirmDialog; }
  // The text of the confirm dialog (its wrapped lines joined).
  std::string ConfirmText() const {
    std::string Text;
    // Joined without a separator, because a wrapped row keeps the blank it broke at. The blank
    // left at the very end is trimmed below.
    for (const std::string& Line : Confirm().TextBox->Box->Lines.Texts()) Text += Line;
    return TrimRight(Text);
  }
  // Whether the page can be used: the menus root and the form enabled, no confirm dialog.
  bool PageUsable() const {
    // Both Enabled flags count, since the quit question clears the one of the root and the one of
    // the form. A close that restored only one of them would leave the page dead.
    return manager->MenusRoot->Enabled && Page().Form->Enabled && !Confirm().Form->Visible;
  }
};

TEST_F(MainMenuTest, LayoutWithoutDeveloper) {
  // Set before StartMenus, so that the page is built under this command line, and kept until the
  // case ends.
  const CommandLine Line({});
  WriteStandardSkin();
  StartMenus();
  const TMenuManager_MainMenu& Main = Page();
  // The width is the button's 165 with 20 on either side. The height of 200 leaves 15 below the
  // last button, which ends at 165 + 20 = 185.
  EXPECT_EQ(Main.Form->Width, 205);
  EXPECT_EQ(Main.Form->Height, 200);
  EXPECT_EQ(Main.Form->Color, kInvisible);
  EXPECT_EQ(Main.Form->DisabledColor, kInvisible);
  for (int Index = 0; Index <= TMenuManager_Base::kFormCaptionIndex; ++Index) {
    EXPECT_FALSE(Main.Form->Children.GetItem(Index)->Visible) << Index;
  }
  // Rows are 25 apart: a button height of 20 and a gap of 5.
  EXPECT_EQ(ButtonTops(Main), (std::vector<float>{40, 65, 90, 115, 140, 165}));
  EXPECT_EQ(Main.ScriptTestButton, nullptr);
  const struct {
    TDGL_Framework_Button* button;
    const std::string* text;
    const char* english;
  } Buttons[] = {{Main.SinglePlayerButton, &Qor_Text_Menu_SinglePlayer, "Single Player"},
                 {Main.JoinGameButton, &Qor_Text_Menu_MultiPlayer, "Join Game"},
                 {Main.ReportButton, &Qor_Text_Menu_Report, "Create report"},
                 {Main.OptionsButton, &Qor_Text_Menu_Options, "Options"},
                 {Main.CreditsButton, &Qor_Text_Menu_Credits, "Credits"},
                 {Main.CloseButton, &Qor_Text_Menu_Exit, "Close"}};
  for (const auto& Button : Buttons) {
    EXPECT_EQ(Button.button->Caption, Button.english);
    // Compared by address: the button has to refer to the language text itself, and an equal
    // string elsewhere would not do.
    EXPECT_EQ(Button.button->LanguageText, Button.text);
    EXPECT_EQ(Button.button->Left, 20);
    EXPECT_EQ(Button.button->Width, 165);
    EXPECT_EQ(Button.button->Height, 20);
    EXPECT_EQ(Button.button->NormalColor, kInvisible);
    EXPECT_EQ(Button.button->FadeTo, kInvisible);
    // The skin of the start-up.
    EXPECT_EQ(Button.button->TextureName, "skin1");
  }
  // With -1 as the height, Place goes by the viewport: 600 - 200 (the form) - 40 (the margin
  // below) = 360.
  iViewPortHeight = 600;
  Page().Place(-1, -1);
  EXPECT_EQ(Main.Form->Left, 40);
  EXPECT_EQ(Main.Form->Top, 360);
}

TEST_F(MainMenuTest, LayoutWithDeveloperAddsScriptTest) {
  const CommandLine Line({"-developer"});
  StartMenus();
  const TMenuManager_MainMenu& Main = Page();
  // One more row of 25 than the 200 without the switch.
  EXPECT_EQ(Main.Form->Height, 225);
  EXPECT_EQ(ButtonTops(Main), (std::vector<float>{40, 65, 90, 115, 140, 165, 190}));
  ASSERT_NE(Main.ScriptTestButton, nullptr);
  // The extra button takes the third row, and the ones after it move down by 25, which puts
  // "Close" at 190 instead of 165.
  EXPECT_EQ(Main.ScriptTestButton->Top, 90);
  EXPECT_EQ(Main.ScriptTestButton->Caption, "Script Test");
  // No language text is attached, so the caption is a fixed one.
  EXPECT_EQ(Main.ScriptTestButton->LanguageText, nullptr);
  EXPECT_EQ(Main.ScriptTestButton->Name, "HostGame_Button");
  EXPECT_EQ(Main.CloseButton->Top, 190);
  Page().Place(-1, 600);
  // The height is passed in this time: 600 - 225 - 40 = 335.
  EXPECT_EQ(Main.Form->Top, 335);

  manager->UpdateLayout();
  ClickOn(*Main.ScriptTestButton);
  // Stops the case here when nothing was called, as front() on an empty list is undefined.
  ASSERT_FALSE(scope.target.calls.empty());
  EXPECT_EQ(scope.target.calls.front(), (test::RecordingScriptTarget::Call{nullptr, "ScriptTests.Test1"}));
}

TEST_F(MainMenuTest, ToggleQuitDialogTwiceLeavesThePageUsable) {
  StartMenus();
  Page().ToggleQuitDialog();
  EXPECT_TRUE(Confirm().Form->Visible);
  EXPECT_EQ(ConfirmText(), Qor_Text_Menu_Dialogs_Confirm_Quit);
  EXPECT_FALSE(manager->MenusRoot->Enabled);
  EXPECT_FALSE(Page().Form->Enabled);
  Page().ToggleQuitDialog();
  EXPECT_TRUE(PageUsable());
}

TEST_F(MainMenuTest, CloseWarnsAndAsks) {
  StartMenus();
  manager->UpdateLayout();
  ClickOn(*Page().CloseButton);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefWarning));
  EXPECT_TRUE(Confirm().Form->Visible);
  // The click on "Close" only asks; the host gets its request from the dialog's Ok alone.
  EXPECT_EQ(host.closeRequests, 0);
  ClickOn(*Confirm().CancelButton);
  EXPECT_TRUE(PageUsable());
  EXPECT_EQ(host.closeRequests, 0);

  // Asking a second time also shows that Cancel left the button working.
  ClickOn(*Page().CloseButton);
  ClickOn(*Confirm().OkButton);
  EXPECT_EQ(host.closeRequests, 1);
  EXPECT_FALSE(Confirm().Form->Visible);
}

class ReportTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    // Saved first, because the cases point this global at folders of their own.
    values.Save(ConfigFolder);
    StartMenus();
    manager->UpdateLayout();
    // The page gets a plain pointer to the fixture's member. The fixed facts make the report's
    // file name the same on every run, so the cases can spell it out.
    Page().ReportFacts = &facts;
  }
  test::FixedReportFacts facts;
};

TEST_F(ReportTest, CreateReportWritesTheFileAndTellsItsName) {
  const std::filesystem::path Config = folders.Root() / "NewConfig";
  // Nothing here creates the folder, so the report has to. The setting ends in a backslash, while
  // the message names the folder without one.
  ConfigFolder = SystemPath(Config) + "\\";
  ClickOn(*Page().ReportButton);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kBtnClick));
  EXPECT_TRUE(std::filesystem::is_regular_file(Config / "Report 08-03-02.txt"));
  // The folder and the file by their real paths, as the user reads paths.
  EXPECT_EQ(ConfirmText(), "The report has been created. It was saved in the folder \"" + Config.string() +
                               "\". File name: \"" + (Config / "Report 08-03-02.txt").string() + "\"");
  EXPECT_FALSE(Confirm().CancelButton->Visible);
  EXPECT_FALSE(manager->MenusRoot->Enabled);
  EXPECT_FALSE(Page().Form->Enabled);
  // Replaces the click sound heard above; otherwise the check after Ok could pass on the first
  // click's sound.
  PlayUnrelatedMenuSound();
  ClickOn(*Confirm().OkButton);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kBtnClick));
  EXPECT_TRUE(PageUsable());
}

TEST_F(ReportTest, WithoutAConfigurationFolderTheNameIsEmpty) {
  const std::filesystem::path Blocker = folders.Root() / "blocker";
  // The temporary stream closes at the end of this statement, so the file exists before the click.
  // A folder cannot be created beneath a regular file, which makes the report fail.
  std::ofstream(Blocker) << "a file where the folder would be";
  ConfigFolder = SystemPath(Blocker / "Config") + "\\";
  ClickOn(*Page().ReportButton);
  EXPECT_EQ(ConfirmText(), "The report has been created. It was saved in the folder \"" +
                               (Blocker / "Config").string() + "\". File name: \"\"");
  EXPECT_TRUE(Confirm().Form->Visible);
}

TEST_F(ReportTest, CreateReportWhileTheQuestionShowsOnlyClosesIt) {
  ConfigFolder = SystemPath(folders.Root() / "Unused") + "\\";
  Page().ToggleQuitDialog();
  // Called directly, since the open question has disabled the form that holds the button.
  Page().CreateReport(nullptr);
  EXPECT_TRUE(PageUsable());
  // A written report would have created this folder, so its absence shows that none was attempted.
  EXPECT_FALSE(std::filesystem::exists(folders.Root() / "Unused"));
}

TEST_F(ReportTest, ALanguageTextThatDoesNotFitShowsUnchanged) {
  // The destructor restores the texts however the case ends; the changed global would otherwise
  // reach later cases.
  struct EnglishAgain {
    ~EnglishAgain() { ResetLanguageTexts(); }
  } Reset;
  ConfigFolder = SystemPath(folders.Root() / "Config2") + "\\";
  // The message's values are strings, which %d cannot take, so the text is expected as it stands,
  // without the folder or file name.
  Qor_Text_Menu_Report_Confirm = "Saved as %d";
  Page().CreateReport(nullptr);
  EXPECT_EQ(ConfirmText(), "Saved as %d");
}

TEST_F(MainMenuTest, JoinGameAsksUntilTheWarningIsAccepted) {
  StartMenus();
  manager->UpdateLayout();
  ClickOn(*Page().JoinGameButton);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefError));
  EXPECT_FALSE(Page().Form->Enabled);
  EXPECT_TRUE(Confirm().Form->Visible);
  EXPECT_NE(ConfirmText().find("You acknowledge and agree"), std::string::npos);

  // Cancel: asked again next time.
  ClickOn(*Confirm().CancelButton);
  EXPECT_TRUE(Page().Form->Enabled);
  EXPECT_FALSE(manager->DisclaimerAccepted);
  ClickOn(*Page().JoinGameButton);
  EXPECT_TRUE(Confirm().Form->Visible);

  // Ok: accepted, the server browser over the disabled page; after closing it the next click
  // asks nothing.
  PlayUnrelatedMenuSound();
  ClickOn(*Confirm().OkButton);
  EXPECT_TRUE(manager->DisclaimerAccepted);
  EXPECT_TRUE(manager->ListServers->Visible());
  // The form stays disabled while the dialog gives way to the browser; closing the browser is what
  // enables it again.
  EXPECT_FALSE(Page().Form->Enabled);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefOpen));
  manager->CloseServerBrowser(nullptr);
  EXPECT_TRUE(PageUsable());
  // The acceptance is remembered by the manager, so this click leads straight to the browser.
  ClickOn(*Page().JoinGameButton);
  EXPECT_FALSE(Confirm().Form->Visible);
  EXPECT_TRUE(manager->ListServers->Visible());
}

TEST_F(MainMenuTest, EscapeAsksToQuitUnlessAQuestionShows) {
  StartMenus();
  manager->MenuEscape();
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefWarning));
  EXPECT_TRUE(Confirm().Form->Visible);
  EXPECT_EQ(ConfirmText(), Qor_Text_Menu_Dialogs_Confirm_Quit);
  // Again while it shows: nothing changes.
  PlayUnrelatedMenuSound();
  manager->MenuEscape();
  EXPECT_TRUE(Confirm().Form->Visible);
  EXPECT_FALSE(MenuSoundPlays(default_playlists::kDefWarning));
  // Any other confirm dialog too.
  Page().ToggleQuitDialog();
  // The toggle above has closed the quit question, so this message is the only dialog showing.
  // Escape must neither close it nor replace its text.
  Confirm().ShowMessage("Something", nullptr);
  manager->MenuEscape();
  EXPECT_EQ(ConfirmText(), "Something");
}

}  // namespace
}  // namespace qorvex
