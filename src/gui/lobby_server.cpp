/*
 * Lists the server's address and settings as rows of name and value, and offers a login for
 * administrators. Fill replaces all rows on each call and needs the list that Build creates. The
 * login passes through the manager's shared input dialog to the multiplayer engine, with the lobby
 * window disabled in the meantime.
 */
#include <string>
#include <utility>

#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/fixed_text.h"
#include "gui/lobby.h"
#include "gui/menu_input_dialog.h"
#include "gui/menu_manager.h"
#include "net/server_settings.h"

namespace qorvex {

void TMenuManager_Multiplayer_Lobby_Server::Build(TMenuManager_Multiplayer_Lobby& Lobby) {
  lobby_ = &Lobby;
  List = CreateListView(*PageRoot, 10, 10, 390, 270);
  AddListColumn(*List, Qor_Text_Menu_Lobby_Srv_Title_Name, 180, &Qor_Text_Menu_Lobby_Srv_Title_Name, 0);
  AddListColumn(*List, Qor_Text_Menu_Lobby_Srv_Title_Value, 180, &Qor_Text_Menu_Lobby_Srv_Title_Value, 0);
  List->ItemFontColor = kNameColor;
  List->SubItemColor = kValueColor;
  // Lets the value column use its own colour instead of that of the names.
  List->UseSubItemColor = true;
  LoginButton = CreateButton(Qor_Text_Menu_Lobby_Srv_LogInForAdmin, *PageRoot, 260, 285, 140, 20,
                             &Qor_Text_Menu_Lobby_Srv_LogInForAdmin);
  LoginButton->OnClick = [this](TObject* Sender) { LoginForAdminClick(Sender); };
}

// Does nothing before Build has made the list.
void TMenuManager_Multiplayer_Lobby_Server::Clear() {
  if (List != nullptr) List->ClearItems();
}

void TMenuManager_Multiplayer_Lobby_Server::Fill(const TLobbyServerAddress& Address,
                                                 const TQorvexServerSettings& Settings) {
  // Each pair holds a pointer to the language text and a finished value. Numbers are formatted
  // here: a ground force of 1.5 becomes "1.50", and a game speed of 100 becomes "100%", printed as
  // it is and not scaled.
  const std::pair<const std::string*, std::string> Rows[] = {
      {&Qor_Text_Menu_Lobby_Srv_Address, Address.RemoteAddress + ":" + std::to_string(Address.Port)},
      {&Qor_Text_Menu_Lobby_Srv_ProtVersion, std::to_string(Address.ProtocolVersion)},
      {&Qor_Text_Menu_Lobby_Srv_ServerName, Settings.ServerName},
      {&Qor_Text_Menu_Lobby_Srv_CurrentLevel, Settings.CurrentMap},
      {&Qor_Text_Menu_Lobby_Srv_MaxConnections, std::to_string(Settings.MaxConnections)},
      {&Qor_Text_Menu_Lobby_Srv_MaxPlayers, std::to_string(Settings.MaxPlayers)},
      {&Qor_Text_Menu_Lobby_Srv_GroundForce, FixedText(Settings.GroundForce, 2)},
      {&Qor_Text_Menu_Lobby_Srv_GameSpeed, FixedText(Settings.GameSpeed, 0) + "%"},
      {&Qor_Text_Menu_Lobby_Srv_CanChangeNick, Settings.UserCanChangeNick ? "True" : "False"},
      {&Qor_Text_Menu_Lobby_Srv_CurrentPictures, Settings.CurrentPictures},
      {&Qor_Text_Menu_Lobby_Srv_CurrentPicSeed, std::to_string(Settings.Seed)},
  };
  Clear();
  // The name's pointer goes along as the row's language reference. The values have none, as they
  // are data, not translated text.
  for (const auto& [Name, Value] : Rows) AddListItem(*List, *Name, {Value}, {}, Name);
}

void TMenuManager_Multiplayer_Lobby_Server::LoginForAdminClick(TObject*) {
  if (Manager == nullptr) return;
  TMenuManager_InputDialog& Dialog = *Manager->InputDialog;
  // Both handlers below enable the window again; a new way out of the dialog must do so too.
  lobby_->SetWindowEnabled(false);
  Dialog.Show(
      Qor_Text_Menu_Lobby_Srv_EnterRemotePassword, "", true,
      [this, &Dialog](TObject*) {
        lobby_->SetWindowEnabled(true);
        // The engine is looked up on confirmation, not when the dialog opens. If there is none by
        // then, the entry is dropped.
        if (TQorvexEngine_MultiPlayerGame* Game = lobby_->Engine()) Game->RequestAdminType(Dialog.Edit->Caption);
      },
      [this](TObject*) { lobby_->SetWindowEnabled(true); });
}

}  // namespace qorvex
