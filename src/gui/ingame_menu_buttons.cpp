// The in-game menu's button pages: Main, Post-Render and Exit.
#include <array>
#include <span>
#include <string>

#include "core/language_texts.h"
#include "engine/engine_host.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/ingame_menu.h"
#include "gui/ingame_menu_client.h"
#include "gui/lobby.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/single_player_menu.h"
#include "sound/default_playlists.h"
#include "sound/game_music.h"
#include "sound/sound_engine.h"

namespace qorvex {
namespace {

// Lays out three button pages, shows or hides their buttons by game mode, and turns clicks into
// calls on the menu, its client, the manager and the engine. BuildPage creates a page's buttons
// and has to run before SetGameMode, which uses the stored pointers unchecked. Modes 0 to 2 show
// buttons and other values hide them all. On Main and Exit, SetGameMode also stacks what is left
// visible and resizes the page. The click handlers test the manager, client or engine before using
// it, since each may be absent.
constexpr float kStackedWidth = 180;
constexpr float kButtonLeft = 15;
constexpr float kButtonTop = 15;
constexpr float kButtonWidth = 150;
constexpr float kButtonHeight = 20;
constexpr float kButtonGap = 5;
constexpr float kBottomMargin = 10;
// Seven buttons: the last starts at 15 + 6 * 23 = 153 and ends at 173, which leaves 13 pixels
// below it.
constexpr float kPostFilterHeight = 186;
// Tighter than the stacked pages: 20-pixel buttons every 23 pixels leave gaps of 3.
constexpr float kPostFilterStep = 23;
// Game modes from which no page shows buttons.
constexpr int32_t kNoButtonsMode = 3;

// A button of the page's column at Top.
TDGL_Framework_Button* ColumnButton(TMenuManager_IngameMenu_Page& Page, const std::string& Text, float Top) {
  return Page.CreateButton(Text, *Page.PageRoot, kButtonLeft, Top, kButtonWidth, kButtonHeight, &Text);
}

// The visible buttons stacked from the top, 5 pixels apart; the page as high as the stack plus
// its margin.
void StackButtons(TMenuManager_IngameMenu_Page& Page, std::span<TDGL_Framework_Button* const> Buttons) {
  // Two visible 20-pixel buttons land at 15 and 40, Top ends at 65 and the page is 75 high. With
  // none visible it is 25, the height the page was built with.
  float Top = kButtonTop;
  for (TDGL_Framework_Button* Button : Buttons) {
    // A hidden button takes no room and keeps its old Top, so Visible has to be set before the
    // stacking.
    if (!Button->Visible) continue;
    Button->Top = Top;
    Top += Button->Height + kButtonGap;
  }
  Page.SetPageHeight(Top + kBottomMargin);
}

}  // namespace

// The three buttons are created on top of each other at kButtonTop; their real places come from
// StackButtons when SetGameMode runs.
void TMenuManager_IngameMenu_Main::BuildPage(TDGL_Framework_GUIObject& MenuRoot) {
  MakePageRoot(MenuRoot, kStackedWidth, kButtonTop + kBottomMargin);
  NextSongButton = ColumnButton(*this, Qor_Text_Menu_Ingame_Main_NextSong, kButtonTop);
  // The handler keeps a bare pointer to the page, so the page has to outlive its button's clicks.
  NextSongButton->OnClick = [this](TObject* Sender) { NextSongClick(Sender); };
  OpenLobbyButton = ColumnButton(*this, Qor_Text_Menu_Ingame_Main_OpenLobby, kButtonTop);
  OpenLobbyButton->OnClick = [this](TObject* Sender) { OpenLobbyClick(Sender); };
  LogoutButton = ColumnButton(*this, Qor_Text_Menu_Ingame_Main_LogOut, kButtonTop);
  LogoutButton->OnClick = [this](TObject* Sender) { LogoutClick(Sender); };
}

// Mode 0 leaves the song button alone, mode 1 adds the lobby and mode 2 adds logging out. With
// 20-pixel buttons the page is then 50, 75 or 100 high.
void TMenuManager_IngameMenu_Main::SetGameMode(int32_t Mode) {
  NextSongButton->Visible = Mode >= 0 && Mode < kNoButtonsMode;
  OpenLobbyButton->Visible = Mode == 1 || Mode == 2;
  LogoutButton->Visible = Mode == 2;
  StackButtons(*this, std::array{NextSongButton, OpenLobbyButton, LogoutButton});
}

void TMenuManager_IngameMenu_Main::NextSongClick(TObject*) { PlayNextGameSong(ProcessSoundEngine()); }

// The lobby as a whole page: a lobby the Say key opened for one message stays open.
void TMenuManager_IngameMenu_Main::OpenLobbyClick(TObject*) {
  PlayMenuSound(default_playlists::kDefOpen);
  if (Manager != nullptr) {
    Manager->Lobby->OpenedForChat = false;
    Manager->Lobby->SetVisible(true);
  }
  Menu.SetVisible(false);
}

// The menu switches to mode 1 in the same call, with no wait for an answer and even without a
// client; this page hides the logout button in that mode.
void TMenuManager_IngameMenu_Main::LogoutClick(TObject*) {
  PlayMenuSound(default_playlists::kDefClose);
  if (Menu.Client != nullptr) Menu.Client->RequestType(kNormalPlayerType, "");
  Menu.SetGameMode(1);
}

void TMenuManager_IngameMenu_PostFilter::BuildPage(TDGL_Framework_GUIObject& MenuRoot) {
  // The order matters: the index becomes the button's Tag, and FilterClick hands that Tag to
  // SetPostFilter as the filter number.
  static const std::string* const kTexts[kFilterCount] = {
      &Qor_Text_Menu_Options_Render_PostScene_None,     &Qor_Text_Menu_Options_Render_PostScene_Grayscale,
      &Qor_Text_Menu_Options_Render_PostScene_Negative, &Qor_Text_Menu_Options_Render_PostScene_Disort,
      &Qor_Text_Menu_Options_Render_PostScene_Noise,    &Qor_Text_Menu_Options_Render_PostScene_NightVision,
      &Qor_Text_Menu_Options_Render_PostScene_Blur};
  MakePageRoot(MenuRoot, kStackedWidth, kPostFilterHeight);
  for (int Index = 0; Index < kFilterCount; ++Index) {
    TDGL_Framework_Button* Button =
        ColumnButton(*this, *kTexts[Index], kButtonTop + kPostFilterStep * static_cast<float>(Index));
    Button->Tag = Index;
    Button->OnClick = [this](TObject* Sender) { FilterClick(Sender); };
    Buttons[static_cast<size_t>(Index)] = Button;
  }
}

// All buttons show or none does, so the fixed positions from BuildPage hold and no stacking is
// needed.
void TMenuManager_IngameMenu_PostFilter::SetGameMode(int32_t Mode) {
  for (TDGL_Framework_Button* Button : Buttons) Button->Visible = Mode >= 0 && Mode < kNoButtonsMode;
}

void TMenuManager_IngameMenu_PostFilter::FilterClick(TObject* Sender) {
  // The cast gives null for a null Sender as well as for one that is no button, and the click is
  // then ignored.
  const auto* Button = dynamic_cast<const TDGL_Framework_Button*>(Sender);
  if (Button == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  if (TQorvexEngine_MultiPlayerGame* Game = Engine()) Game->SetPostFilter(static_cast<uint8_t>(Button->Tag));
}

void TMenuManager_IngameMenu_Exit::BuildPage(TDGL_Framework_GUIObject& MenuRoot) {
  // The order has to match kReturnToGame, kExitToMenu and the other constants: SetGameMode indexes
  // Buttons with them and ButtonClick compares them with the Tag.
  static const std::string* const kTexts[kButtonCount] = {
      &Qor_Text_Menu_Ingame_Exit_ReturnToGame, &Qor_Text_Menu_Ingame_Exit_ExitToMenu,
      &Qor_Text_Menu_Ingame_Exit_DisconnectFromServer, &Qor_Text_Menu_Ingame_Exit_ShutDownServer,
      &Qor_Text_Menu_Ingame_Exit_ExitGame};
  MakePageRoot(MenuRoot, kStackedWidth, kButtonTop + kBottomMargin);
  for (int Index = 0; Index < kButtonCount; ++Index) {
    TDGL_Framework_Button* Button = ColumnButton(*this, *kTexts[Index], kButtonTop);
    Button->Tag = Index;
    Button->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
    Buttons[static_cast<size_t>(Index)] = Button;
  }
}

// Modes 0 and 1 each show three buttons and mode 2 shows four, so 20-pixel buttons make the page
// 100 or 125 high.
void TMenuManager_IngameMenu_Exit::SetGameMode(int32_t Mode) {
  const bool Any = Mode >= 0 && Mode < kNoButtonsMode;
  Buttons[kReturnToGame]->Visible = Any;
  Buttons[kExitToMenu]->Visible = Mode == 0;
  Buttons[kDisconnect]->Visible = Mode == 1 || Mode == 2;
  Buttons[kShutDownServer]->Visible = Mode == 2;
  Buttons[kExitGame]->Visible = Any;
  StackButtons(*this, Buttons);
}

void TMenuManager_IngameMenu_Exit::ButtonClick(TObject* Sender) {
  const auto* Button = dynamic_cast<const TDGL_Framework_Button*>(Sender);
  if (Button == nullptr) return;
  TQorvexEngine_MultiPlayerGame* Game = Engine();
  switch (Button->Tag) {
    case kReturnToGame:
      PlayMenuSound(default_playlists::kDefClose);
      Menu.SetVisible(false);
      if (Game != nullptr) {
        Game->DoMouseCapture = true;
        Game->CenterMouse();
      }
      break;
    case kExitToMenu:
      PlayMenuSound(default_playlists::kDefClose);
      // While connected this is the same as Disconnect; the window and level steps below are for a
      // game played alone.
      if (Connected()) {
        Disconnect();
        break;
      }
      // The change pages disable this window when they start a level, so it is enabled again here.
      if (Manager != nullptr && Manager->SinglePlayer->Form != nullptr) Manager->SinglePlayer->Form->Enabled = true;
      if (Game != nullptr) Game->DoMouseCapture = false;
      // The level goes outside the click: its scripts and menus may be running it.
      Menu.Post([](TMenuManager_IngameMenu& Self) {
        if (Self.Manager == nullptr) return;
        if (TQorvexEngine_MultiPlayerGame* Current = Self.Manager->Engine()) Current->UnloadLevel(true);
        Self.Manager->Host().SetRenderMode(2);
      });
      break;
    case kDisconnect:
      PlayMenuSound(default_playlists::kDefClose);
      if (Connected()) Disconnect();
      break;
    case kShutDownServer:
      PlayMenuSound(default_playlists::kDefClose);
      if (TIngameMenuClient* Client = ConnectedClient()) Client->ShutDownServer();
      break;
    case kExitGame:
      // Served after the click has returned: the menus stay alive while it runs.
      if (Manager != nullptr) Manager->Host().CloseMainWindow();
      break;
    default:
      break;
  }
}

// The lobby's "Disconnect" handler.
void TMenuManager_IngameMenu_Exit::Disconnect() {
  if (Manager != nullptr) Manager->LeaveServer(nullptr);
}

}  // namespace qorvex
