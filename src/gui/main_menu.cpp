/*
 * Builds the main menu's column of buttons and handles quitting and writing a report. Both use the
 * manager's one confirmation dialog: opening it disables the menus and this form, and EnablePage
 * undoes that whichever way the dialog closes. While the dialog is visible, a second call of
 * either closes it instead of opening another. The single player, join, options and credits
 * buttons get no click handler here.
 */
#include "gui/main_menu.h"

#include <exception>
#include <memory>

#include "core/engine_options.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "core/param_strings.h"
#include "core/script_event.h"
#include "core/text_format.h"
#include "engine/engine_host.h"
#include "gui/error_dialog.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

constexpr float kButtonLeft = 20;
constexpr float kFirstButtonTop = 40;
constexpr float kButtonStep = 25;
constexpr float kButtonWidth = 165;
constexpr float kButtonHeight = 20;
constexpr float kFormMargin = 40;
constexpr TVec4f kInvisible{0, 0, 0, 0};
// How the report's confirmation text names the configuration folder.
constexpr std::string_view kReportFolderInText = "data\\config";

}  // namespace

void TMenuManager_MainMenu::BuildPage() {
  // The script button needs one more step of 25, hence the height of 225 instead of 200.
  const bool Developer = HasSwitch(kSwitchDeveloper);
  Form = CreateForm(Qor_Text_Menu_MainMenu, &Qor_Text_Menu_MainMenu, 205, Developer ? 225 : 200);
  if (Form == nullptr) return;
  // No frame and no caption; the form neither shows nor darkens when disabled.
  for (int Index = 0; Index < Form->Children.Count(); ++Index) Form->Children.GetItem(Index)->Visible = false;
  Form->Color = kInvisible;
  Form->DisabledColor = kInvisible;

  float Top = kFirstButtonTop;
  // Each call places a button at Top and moves Top on, so the order of the calls is the order on
  // screen: 40, 65, 90 and so on.
  auto Button = [this, &Top](const std::string& Caption, const std::string* LangRef) {
    TDGL_Framework_Button* Made = CreateButton(Caption, *Form, kButtonLeft, Top, kButtonWidth, kButtonHeight, LangRef);
    Made->NormalColor = kInvisible;
    Made->FadeTo = kInvisible;
    Top += kButtonStep;
    return Made;
  };
  SinglePlayerButton = Button(Qor_Text_Menu_SinglePlayer, &Qor_Text_Menu_SinglePlayer);
  JoinGameButton = Button(Qor_Text_Menu_MultiPlayer, &Qor_Text_Menu_MultiPlayer);
  if (Developer) {
    ScriptTestButton = Button("Script Test", nullptr);
    ScriptTestButton->Name = "HostGame_Button";
    ScriptTestButton->OnClick = [](TObject*) { RunScriptEvent(nullptr, "ScriptTests.Test1"); };
  }
  ReportButton = Button(Qor_Text_Menu_Report, &Qor_Text_Menu_Report);
  ReportButton->OnClick = [this](TObject* Sender) { CreateReport(Sender); };
  OptionsButton = Button(Qor_Text_Menu_Options, &Qor_Text_Menu_Options);
  CreditsButton = Button(Qor_Text_Menu_Credits, &Qor_Text_Menu_Credits);
  CloseButton = Button(Qor_Text_Menu_Exit, &Qor_Text_Menu_Exit);
  CloseButton->OnClick = [this](TObject* Sender) { CloseClick(Sender); };
}

// Keeps the form in the lower left corner; the width is not used. A height of -1 stands for the
// current viewport height. At height 600 a form 200 high gets Top = 600 - 40 - 200 = 360.
void TMenuManager_MainMenu::Place(float, float Height) {
  if (Form == nullptr) return;
  if (Height == -1) Height = static_cast<float>(iViewPortHeight);
  Form->Left = kFormMargin;
  Form->Top = Height - kFormMargin - Form->Height;
}

// Counterpart of the two disabling steps in ToggleQuitDialog and CreateReport; both flags must be
// set back or the menu stays unusable.
void TMenuManager_MainMenu::EnablePage() {
  Manager->MenusRoot->Enabled = true;
  if (Form != nullptr) Form->Enabled = true;
}

// Hides the dialog directly rather than through one of its buttons, so it has to enable the page
// itself.
void TMenuManager_MainMenu::CloseConfirmDialog() {
  if (Manager->ConfirmDialog->Form != nullptr) Manager->ConfirmDialog->Form->Visible = false;
  EnablePage();
}

void TMenuManager_MainMenu::ToggleQuitDialog() {
  TMenuManager_ConfirmDialog& Confirm = *Manager->ConfirmDialog;
  // The dialog is shared, so this also closes a report message that is still open.
  if (Confirm.Form != nullptr && Confirm.Form->Visible) {
    CloseConfirmDialog();
    return;
  }
  Manager->MenusRoot->Enabled = false;
  Confirm.ShowQuestion(
      Qor_Text_Menu_Dialogs_Confirm_Quit,
      // The window closes once the click has returned: closing here would free this dialog.
      [this](TObject*) { Manager->Host().CloseMainWindow(); },
      [this](TObject*) { EnablePage(); });
  if (Form != nullptr) Form->Enabled = false;
}

// Writes the report, then shows where it went. A click while the dialog is open only closes it and
// writes nothing.
void TMenuManager_MainMenu::CreateReport(TObject*) {
  PlayMenuSound(default_playlists::kBtnClick);
  TMenuManager_ConfirmDialog& Confirm = *Manager->ConfirmDialog;
  if (Confirm.Form != nullptr && Confirm.Form->Visible) {
    CloseConfirmDialog();
    return;
  }
  // The message names the file by its full path as the user reads paths; empty when the report
  // failed. The folder the language text names as "data\config" is shown as the one written to.
  std::string FileName;
  std::string Folder;
  try {
    auto Dialog = ReportFacts != nullptr ? std::make_unique<TErrorDialog>(*ReportFacts) : std::make_unique<TErrorDialog>();
    Dialog->BuildReport(nullptr);
    Dialog->SaveReport(FileName);
    // Replaces the name SaveReport was given with the full path for the message.
    FileName = Dialog->ReportPath();
    Folder = Dialog->ReportFolder();
  } catch (const std::exception&) {
    // Folder is assigned last in the block above, so after an exception it is still empty and the
    // replacement below is skipped. The message still appears, with an empty file name.
    FileName.clear();
  }
  Manager->MenusRoot->Enabled = false;
  const TFormatValue Values[] = {FileName};
  std::string Text = FormatText(Qor_Text_Menu_Report_Confirm, Values);
  // A shown path holds no "\", so only the text's own folder name is replaced.
  if (!Folder.empty()) {
    const std::string Names[] = {std::string(kReportFolderInText)};
    const std::string Shown[] = {Folder};
    Text = ReplacePlaceholders(Text, Names, Shown);
  }
  Confirm.ShowMessage(Text, [this](TObject* Sender) { ReportClosed(Sender); });
  if (Form != nullptr) Form->Enabled = false;
}

void TMenuManager_MainMenu::ReportClosed(TObject*) {
  PlayMenuSound(default_playlists::kBtnClick);
  EnablePage();
}

// Asks before quitting; the window closes only from the dialog's confirm handler.
void TMenuManager_MainMenu::CloseClick(TObject*) {
  PlayMenuSound(default_playlists::kDefWarning);
  ToggleQuitDialog();
}

}  // namespace qorvex
