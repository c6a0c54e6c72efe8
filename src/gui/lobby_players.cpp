/*
 * Shows the lobby's players in two sections, playing and not playing, and lets the user ask for a
 * new nickname. Fill rebuilds the whole list on each call: AddPlayers goes through the same
 * players once per section, and the mode decides section, status text and colour. ChangeNickClick
 * hands over to the manager's shared input dialog and sends the result through the client. Build
 * must run before Fill, which needs the list.
 */
#include <string>

#include "core/language_texts.h"
#include "core/text_trim.h"
#include "gui/lobby.h"
#include "gui/menu_input_dialog.h"
#include "gui/menu_manager.h"
#include "gui/text_align.h"
#include "net/game_client.h"

namespace qorvex {
namespace {

constexpr TVec4f kConnectingColor{0.5f, 0.5f, 0.5f, 1};
constexpr TVec4f kPlayingColor{0.3f, 1, 0.3f, 1};
constexpr TVec4f kDeadColor{1, 0.3f, 0.3f, 1};
constexpr TVec4f kUnknownModeColor{1, 1, 1, 1};

// Listed under "Playing": spectators and everyone in a match (4 is loading a level, not playing).
bool ListedAsPlaying(uint16_t Mode) { return Mode == 2 || (Mode >= 5 && Mode <= 9); }

}  // namespace

void TMenuManager_Multiplayer_Lobby_Players::Build(TMenuManager_Multiplayer_Lobby& Lobby) {
  lobby_ = &Lobby;
  List = CreateListView(*PageRoot, 10, 10, 390, 270);
  AddListColumn(*List, Qor_Text_Menu_Lobby_Players_Title_Name, 230, &Qor_Text_Menu_Lobby_Players_Title_Name, 0);
  AddListColumn(*List, Qor_Text_Menu_Loggy_Players_Title_Status, 130, &Qor_Text_Menu_Loggy_Players_Title_Status, 0);
  ChangeNickButton = CreateButton(Qor_Text_Menu_Lobby_Players_NewNickName, *PageRoot, 260, 285, 140, 20,
                                  &Qor_Text_Menu_Lobby_Players_NewNickName);
  ChangeNickButton->OnClick = [this](TObject* Sender) { ChangeNickClick(Sender); };
}

// Does nothing before Build has made the list.
void TMenuManager_Multiplayer_Lobby_Players::Clear() {
  if (List != nullptr) List->ClearItems();
}

// Returns a pointer to the language text, not a copy, because AddPlayers also passes it on as the
// row's language reference. Null means that the mode has no text.
const std::string* TMenuManager_Multiplayer_Lobby_Players::StatusText(uint16_t Mode) const {
  switch (Mode) {
    case 0:
      return &Qor_Text_Menu_Lobby_Players_Connecting;
    case 1:
      return &Qor_Text_Menu_Lobby_Players_InLobby;
    case 2:
      return &Qor_Text_Menu_Lobby_Players_Spectator;
    case 3:
      return &Qor_Text_Menu_Lobby_Players_Loading;
    case 5:
    case 6:
    case 7:
    case 8:
      return &Qor_Text_Menu_Lobby_Players_Playing;
    case 9:
      return &Qor_Text_Menu_Lobby_Players_Dead;
    default:
      // Mode 4 and those above 9 end here; AddPlayers then leaves the status cell empty.
      return nullptr;
  }
}

TVec4f TMenuManager_Multiplayer_Lobby_Players::StatusColor(uint16_t Mode) const {
  if (Mode == 0) return kConnectingColor;
  // These modes use the list's own colour, so the list must exist.
  if (Mode >= 1 && Mode <= 3) return List->ItemFontColor;
  if (Mode >= 5 && Mode <= 8) return kPlayingColor;
  if (Mode == 9) return kDeadColor;
  return kUnknownModeColor;
}

// The address of Text is handed on as the language reference, so pass a lasting language text, not
// a temporary.
void TMenuManager_Multiplayer_Lobby_Players::AddHeader(const std::string& Text) {
  TDGL_Framework_ListItem* Header = AddListItem(*List, Text, {}, {}, &Text);
  Header->UseCustomAlign = true;
  Header->CustomAlign = kAlignCentre;
  Header->UseCustomColor = true;
  Header->CustomColor = kHeaderColor;
  Header->HighlightMode = 1;
}

// Adds the players of one section in their given order. With modes 1, 5 and 2, the playing pass
// adds the second and third, the other pass the first.
void TMenuManager_Multiplayer_Lobby_Players::AddPlayers(const std::vector<TLobbyPlayer>& Players, bool Playing) {
  for (const TLobbyPlayer& Player : Players) {
    if (ListedAsPlaying(Player.Mode) != Playing) continue;
    const std::string* Status = StatusText(Player.Mode);
    // The nickname has no language reference, since it is the player's own text; the status has
    // one.
    TDGL_Framework_ListItem* Row =
        AddListItem(*List, Player.Nick, {Status != nullptr ? *Status : ""}, {Status}, nullptr);
    Row->UseCustomColor = true;
    Row->CustomColor = StatusColor(Player.Mode);
  }
}

// Both headers appear even when a section has no players.
void TMenuManager_Multiplayer_Lobby_Players::Fill(const std::vector<TLobbyPlayer>& Players) {
  Clear();
  AddHeader(Qor_Text_Menu_Lobby_Players_Title_Playing);
  AddPlayers(Players, true);
  TDGL_Framework_ListItem* Blank = AddListItem(*List, "", {}, {}, nullptr);
  Blank->HighlightMode = -1;
  AddHeader(Qor_Text_Menu_Lobby_Players_Title_NotPlaying);
  AddPlayers(Players, false);
}

void TMenuManager_Multiplayer_Lobby_Players::ChangeNickClick(TObject*) {
  if (Manager == nullptr) return;
  TQorvexClient* Client = lobby_->Client();
  TMenuManager_InputDialog& Dialog = *Manager->InputDialog;
  // The lobby window stays disabled while the dialog is open, so both handlers below must enable
  // it again.
  lobby_->SetWindowEnabled(false);
  Dialog.Show(
      Qor_Text_Menu_Lobby_Players_NewNickNameQuery, Client != nullptr ? Client->Player.Nick : "", false,
      [this, &Dialog](TObject*) {
        lobby_->SetWindowEnabled(true);
        const std::string& Nick = Dialog.Edit->Caption;
        // Fetched again, because the client seen when the dialog opened may be gone by now.
        TQorvexClient* Current = lobby_->Client();
        // Trim only serves to reject a blank entry; the nickname is sent as typed.
        if (Current != nullptr && !Trim(Nick).empty()) Current->SendNick(Nick);
      },
      [this](TObject*) { lobby_->SetWindowEnabled(true); });
}

}  // namespace qorvex
