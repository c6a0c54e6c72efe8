// The in-game menu's administrator pages: Change Settings (game and server settings) and Players
// (players and ban list).
#include <cmath>
#include <optional>
#include <string>

#include "core/integer_text.h"
#include "core/language_texts.h"
#include "gui/ingame_menu.h"
#include "gui/ingame_menu_client.h"
#include "gui/menu_dialog_support.h"
#include "gui/single_player_menu.h"
#include "gui/tab_button.h"
#include "script/date_time_text.h"
#include "script/number_conversion.h"
#include "script/regional_settings.h"
#include "sound/default_playlists.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

constexpr float kSubTop = 35;
constexpr float kSubLeft = 15;
constexpr float kSubWidth = 420;
constexpr float kSubHeight = 250;
constexpr float kListHeight = 225;
// The lists end at 225, which leaves 4 pixels above the buttons; these end at 249, inside the
// sub-page's 250.
constexpr float kButtonsTop = 229;
constexpr float kButtonHeight = 20;
// "Short date and long time" of the regional settings.
constexpr char kAddedFormat[] = "ddddd tt";

// The text's number; Default for a text that is no finite number.
float NumberOr(const std::string& Text, float Default) {
  const std::optional<float> Value = system_unit::TryStrToFloat(Text, system_unit::RegionalSettings());
  // A text can parse and still be an infinity or NaN; isfinite turns those into Default too, so
  // neither is sent to the server.
  return Value && std::isfinite(*Value) ? *Value : Default;
}

std::string FixedText(double Value, int Digits) {
  // Uses the same regional settings as NumberOr, so the decimal separator written into an edit is
  // the one read back from it.
  return system_unit::FloatToStrF(Value, system_unit::ffFixed, 15, Digits, system_unit::RegionalSettings());
}

// A label of a settings sub-page: 200 x 20 at (0, Top).
void SettingLabel(TMenuManager_Base& Page, TDGL_Framework_GUIObject& Parent, const std::string& Text, float Top) {
  Page.CreateLabel(Text, Parent, 0, Top, 200, 20, &Text, false);
}

}  // namespace

void TMenuManager_IngameMenu_TwoTabs::BuildTabs(TDGL_Framework_GUIObject& MenuRoot, const std::string& First,
                                                const std::string& Second) {
  // The page root must exist first, since both tabs and both sub-roots are its children. The tabs
  // span 15 to 145 and 150 to 280 and end at 35, where the sub-pages begin.
  MakePageRoot(MenuRoot, kWidth, kHeight);
  const std::string* Texts[2] = {&First, &Second};
  for (size_t Index = 0; Index < 2; ++Index) {
    TDGL_Framework_Button* Tab =
        CreateButton(*Texts[Index], *PageRoot, Index == 0 ? 15 : 150, 15, 130, kButtonHeight, Texts[Index]);
    // Tags start at 1, which leaves 0 free as the tag that matches neither sub-page; SetGameMode
    // uses it to hide both.
    Tab->Tag = static_cast<int32_t>(Index) + 1;
    Tab->OnClick = [this](TObject* Sender) { SubTabClick(Sender); };
    SubTabs[Index] = Tab;
    SubRoots[Index] = CreatePanel(*PageRoot, kSubLeft, kSubTop, kSubWidth, kSubHeight);
    SubRoots[Index]->Visible = false;
  }
}

// Each sub-root is paired with the button of the same index, and both are set on every call, so at
// most one sub-page is visible. BuildTabs must have run, as the pointers are used unchecked.
void TMenuManager_IngameMenu_TwoTabs::ShowSubPage(int32_t Tag) {
  for (size_t Index = 0; Index < 2; ++Index) {
    const bool Shown = SubTabs[Index]->Tag == Tag;
    SubRoots[Index]->Visible = Shown;
    SetTabDown(*SubTabs[Index], Shown);
  }
}

void TMenuManager_IngameMenu_TwoTabs::SubTabClick(TObject* Sender) {
  // The cast yields null for a null Sender as well as for one that is no button, and both are
  // ignored.
  const auto* Tab = dynamic_cast<const TDGL_Framework_Button*>(Sender);
  if (Tab == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  ShowSubPage(Tab->Tag);
}

void TMenuManager_IngameMenu_TwoTabs::SetGameMode(int32_t Mode) {
  const bool Admin = Mode == 2;
  for (TDGL_Framework_Button* Tab : SubTabs) Tab->Visible = Admin;
  // Every call with mode 2 goes back to the first sub-page, whichever one was open before.
  ShowSubPage(Admin ? 1 : 0);
}

void TMenuManager_IngameMenu_Settings::BuildPage(TDGL_Framework_GUIObject& MenuRoot) {
  BuildTabs(MenuRoot, Qor_Text_Menu_Ingame_Settings_GameSettings, Qor_Text_Menu_Ingame_Settings_ServerSettings);
  // Valid only after BuildTabs, which creates the sub-roots. Rows are 25 pixels apart (10, 35,
  // 60), and each edit shares its label's top.
  TDGL_Framework_GUIObject& Game = *SubRoots[0];
  SettingLabel(*this, Game, Qor_Text_Menu_SinglePlayer_Adv_GroundForce, 10);
  SettingLabel(*this, Game, Qor_Text_Menu_SinglePlayer_Adv_GameSpeed, 35);
  SettingLabel(*this, Game, Qor_Text_Menu_Ingame_Settings_Game_Password, 60);
  GroundForceEdit = CreateEdit("", Game, 180, 10, 50, 20, nullptr);
  GameSpeedEdit = CreateEdit("", Game, 180, 35, 50, 20, nullptr);
  PasswordEdit = CreateEdit("", Game, 180, 60, 200, 20, nullptr);
  GameRefreshButton = CreateButton(Qor_Text_Menu_Ingame_Settings_Game_Refresh, Game, 0, kButtonsTop, 130,
                                   kButtonHeight, &Qor_Text_Menu_Ingame_Settings_Game_Refresh);
  GameRefreshButton->OnClick = [this](TObject* Sender) { RefreshGame(Sender); };
  GameApplyButton = CreateButton(Qor_Text_Menu_Ingame_Settings_Game_Apply, Game, 135, kButtonsTop, 130, kButtonHeight,
                                 &Qor_Text_Menu_Ingame_Settings_Game_Apply);
  GameApplyButton->OnClick = [this](TObject* Sender) { ApplyGame(Sender); };

  // The second sub-page keeps the same row spacing, and its two buttons reuse the caption texts of
  // the game settings' Refresh and Apply.
  TDGL_Framework_GUIObject& Server = *SubRoots[1];
  SettingLabel(*this, Server, Qor_Text_Menu_Ingame_Settings_Server_ServerName, 10);
  SettingLabel(*this, Server, Qor_Text_Menu_Ingame_Settings_Server_MaxPlayers, 35);
  SettingLabel(*this, Server, Qor_Text_Menu_Ingame_Settings_Server_MaxConn, 60);
  SettingLabel(*this, Server, Qor_Text_Menu_Ingame_Settings_Server_News, 85);
  ServerNameEdit = CreateEdit("", Server, 180, 10, 200, 20, nullptr);
  MaxPlayersEdit = CreateEdit("", Server, 180, 35, 50, 20, nullptr);
  MaxConnectionsEdit = CreateEdit("", Server, 180, 60, 50, 20, nullptr);
  NewsEdit = CreateEdit("", Server, 180, 85, 200, 20, nullptr);
  NickChangeableBox = CreateCheckBox(Qor_Text_Menu_Ingame_Settings_Server_NickChange, Server, 0, 110, 200, 20,
                                     &Qor_Text_Menu_Ingame_Settings_Server_NickChange);
  FilesDownloadableBox = CreateCheckBox(Qor_Text_Menu_Ingame_Settings_Server_FilesDown, Server, 0, 135, 200, 20,
                                        &Qor_Text_Menu_Ingame_Settings_Server_FilesDown);
  ServerRefreshButton = CreateButton(Qor_Text_Menu_Ingame_Settings_Game_Refresh, Server, 0, kButtonsTop, 130,
                                     kButtonHeight, &Qor_Text_Menu_Ingame_Settings_Game_Refresh);
  ServerRefreshButton->OnClick = [this](TObject* Sender) { RefreshServer(Sender); };
  ServerApplyButton = CreateButton(Qor_Text_Menu_Ingame_Settings_Game_Apply, Server, 135, kButtonsTop, 130,
                                   kButtonHeight, &Qor_Text_Menu_Ingame_Settings_Game_Apply);
  ServerApplyButton->OnClick = [this](TObject* Sender) { ApplyServer(Sender); };
}

// Sender is unused, so ShowPage can call this with nullptr when the page opens. The password edit
// is left as it stands; only the two numbers are filled in.
void TMenuManager_IngameMenu_Settings::RefreshGame(TObject*) {
  if (!Connected()) return;
  PlayMenuSound(default_playlists::kBtnClick);
  if (Menu.Client == nullptr) return;
  const TIngameServerSettings Settings = Menu.Client->ServerSettings();
  GroundForceEdit->SetCaption(FixedText(Settings.GroundForce, 2));
  // Shown without decimals, and ApplyGame sends what is shown: a speed of 99.6 appears as 100 and
  // is sent back as 100. The ground force keeps two decimals, so 9.806 becomes 9.81.
  GameSpeedEdit->SetCaption(FixedText(Settings.GameSpeed, 0));
}

// Overwrites all six server controls, so edits that were not applied are lost, also when ShowPage
// calls this on opening the page.
void TMenuManager_IngameMenu_Settings::RefreshServer(TObject*) {
  if (!Connected()) return;
  PlayMenuSound(default_playlists::kBtnClick);
  if (Menu.Client == nullptr) return;
  const TIngameServerSettings Settings = Menu.Client->ServerSettings();
  ServerNameEdit->SetCaption(Settings.Name);
  MaxPlayersEdit->SetCaption(std::to_string(Settings.MaxPlayers));
  MaxConnectionsEdit->SetCaption(std::to_string(Settings.MaxConnections));
  NewsEdit->SetCaption(Settings.News);
  NickChangeableBox->SetChecked(Settings.NickChangeable);
  FilesDownloadableBox->SetChecked(Settings.FilesDownloadable);
}

void TMenuManager_IngameMenu_Settings::ApplyGame(TObject*) {
  if (!Connected()) return;
  // The default goes only into the value sent, not into the edit: with "abc" typed here 9.81 is
  // sent, while "abc" stays visible until the next refresh.
  const float GroundForce = NumberOr(GroundForceEdit->Caption, kDefaultGroundForce);
  const float GameSpeed = NumberOr(GameSpeedEdit->Caption, kDefaultGameSpeed);
  PlayMenuSound(default_playlists::kBtnClick);
  if (Menu.Client != nullptr) Menu.Client->SendGameSettings(GroundForce, GameSpeed, PasswordEdit->Caption);
}

void TMenuManager_IngameMenu_Settings::ApplyServer(TObject*) {
  if (!Connected()) return;
  PlayMenuSound(default_playlists::kBtnClick);
  // Each number falls back on its own: "many" for the connections sends 32 and still sends a valid
  // player count as typed.
  const int32_t MaxConnections = TryStrToInt(MaxConnectionsEdit->Caption).value_or(kDefaultMaxConnections);
  const int32_t MaxPlayers = TryStrToInt(MaxPlayersEdit->Caption).value_or(kDefaultMaxPlayers);
  if (Menu.Client != nullptr) {
    // MaxPlayers comes before MaxConnections, the reverse of the order they are read in above.
    // Both are int32_t, so a swap would compile unnoticed.
    Menu.Client->SendServerSettings(ServerNameEdit->Caption, MaxPlayers, MaxConnections, NewsEdit->Caption,
                                    NickChangeableBox->Checked, FilesDownloadableBox->Checked);
  }
}

void TMenuManager_IngameMenu_Players::BuildPage(TDGL_Framework_GUIObject& MenuRoot) {
  BuildTabs(MenuRoot, Qor_Text_Menu_Ingame_Players_Players, Qor_Text_Menu_Ingame_Players_BannList);
  TDGL_Framework_GUIObject& Players = *SubRoots[0];
  PlayerList = CreateListView(Players, 0, 0, kSubWidth, kListHeight);
  // The name column shows the item's caption; the later columns show its sub-items from 0 on. The
  // ID in the second column is therefore sub-item 0, as kIDColumn says. Columns, constants and the
  // row built in RefreshPlayers have to change together.
  AddListColumn(*PlayerList, Qor_Text_Menu_Ingame_Players_Player_PlayerName, 100,
                &Qor_Text_Menu_Ingame_Players_Player_PlayerName, kAlignLeft);
  AddListColumn(*PlayerList, Qor_Text_Menu_Ingame_Players_Player_PlayerID, 80,
                &Qor_Text_Menu_Ingame_Players_Player_PlayerID, kAlignRight);
  AddListColumn(*PlayerList, Qor_Text_Menu_Ingame_Players_Player_Status, 120,
                &Qor_Text_Menu_Ingame_Players_Player_Status, kAlignRight);
  PlayersRefreshButton = CreateButton(Qor_Text_Menu_Ingame_Players_Player_Refresh, Players, 0, kButtonsTop, 120,
                                      kButtonHeight, &Qor_Text_Menu_Ingame_Players_Player_Refresh);
  PlayersRefreshButton->OnClick = [this](TObject* Sender) { RefreshPlayers(Sender); };
  KickButton = CreateButton(Qor_Text_Menu_Ingame_Players_Player_Kick, Players, 125, kButtonsTop, 120, kButtonHeight,
                            &Qor_Text_Menu_Ingame_Players_Player_Kick);
  KickButton->OnClick = [this](TObject* Sender) { KickClick(Sender); };
  BanButton = CreateButton(Qor_Text_Menu_Ingame_Players_Player_Bann, Players, 250, kButtonsTop, 120, kButtonHeight,
                           &Qor_Text_Menu_Ingame_Players_Player_Bann);
  BanButton->OnClick = [this](TObject* Sender) { BanClick(Sender); };

  TDGL_Framework_GUIObject& Bans = *SubRoots[1];
  BanList = CreateListView(Bans, 0, 0, kSubWidth, kListHeight);
  // The caption column holds the ID, which UnbanClick reads back; the date is sub-item 0.
  AddListColumn(*BanList, Qor_Text_Menu_Ingame_Players_Bann_ID, 280, &Qor_Text_Menu_Ingame_Players_Bann_ID,
                kAlignLeft);
  AddListColumn(*BanList, Qor_Text_Menu_Ingame_Players_Bann_Added, 120, &Qor_Text_Menu_Ingame_Players_Bann_Added,
                kAlignRight);
  BansRefreshButton = CreateButton(Qor_Text_Menu_Ingame_Players_Bann_Refresh, Bans, 0, kButtonsTop, 120,
                                   kButtonHeight, &Qor_Text_Menu_Ingame_Players_Bann_Refresh);
  BansRefreshButton->OnClick = [this](TObject* Sender) { RefreshBans(Sender); };
  UnbanButton = CreateButton(Qor_Text_Menu_Ingame_Players_Bann_UnBann, Bans, 125, kButtonsTop, 120, kButtonHeight,
                             &Qor_Text_Menu_Ingame_Players_Bann_UnBann);
  UnbanButton->OnClick = [this](TObject* Sender) { UnbanClick(Sender); };
}

std::string TMenuManager_IngameMenu_Players::StatusText(int32_t Mode) {
  // Mode 4 has no case of its own, so like any number outside 0 to 9 it is shown as its digits,
  // "4". Modes 5 to 8 share one text.
  switch (Mode) {
    case 0:
      return Qor_Text_Menu_Lobby_Players_Connecting;
    case 1:
      return Qor_Text_Menu_Lobby_Players_InLobby;
    case 2:
      return Qor_Text_Menu_Lobby_Players_Spectator;
    case 3:
      return Qor_Text_Menu_Lobby_Players_Loading;
    case 5:
    case 6:
    case 7:
    case 8:
      return Qor_Text_Menu_Lobby_Players_Playing;
    case 9:
      return Qor_Text_Menu_Lobby_Players_Dead;
    default:
      return std::to_string(Mode);
  }
}

void TMenuManager_IngameMenu_Players::RefreshPlayers(TObject*) {
  // Cleared before the connection check, so a refresh without a server leaves an empty list rather
  // than players of an earlier visit. RefreshBans checks first and keeps its rows in that case.
  PlayerList->ClearItems();
  if (!Connected()) return;
  PlayMenuSound(default_playlists::kBtnClick);
  if (Menu.Client == nullptr) return;
  for (const TIngamePlayer& Player : Menu.Client->Players()) {
    // The ID is stored as text only; ActOnPlayer parses it back from the row.
    AddListItem(*PlayerList, Player.NickName, {std::to_string(Player.PlayerID), StatusText(Player.Mode)}, {},
                nullptr);
  }
}

// Shared by KickClick and BanClick, which differ only in the client call they pass as Send. The
// row goes at once without waiting for an answer from the server; the next RefreshPlayers shows
// whom the client still lists.
void TMenuManager_IngameMenu_Players::ActOnPlayer(const std::function<void(TIngameMenuClient&, int32_t)>& Send) {
  if (!Connected()) return;
  const int32_t Index = PlayerList->ItemIndex;
  const TDGL_Framework_ListItem* Item = PlayerList->GetItem(Index);
  // With no row selected there is no item, and the click ends without a sound.
  if (Item == nullptr) return;
  // Read before DeleteItem, because Item points into the list and must not be used after its row
  // is gone. A text that is no number becomes -1 and ends the action on the next line.
  const int32_t PlayerID = TryStrToInt(SubItemText(*Item, kIDColumn)).value_or(-1);
  if (PlayerID == -1) return;
  PlayMenuSound(default_playlists::kBtnClick);
  PlayerList->DeleteItem(Index);
  if (Menu.Client != nullptr) Send(*Menu.Client, PlayerID);
}

void TMenuManager_IngameMenu_Players::KickClick(TObject*) {
  ActOnPlayer([](TIngameMenuClient& Client, int32_t PlayerID) { Client.KickPlayer(PlayerID); });
}

void TMenuManager_IngameMenu_Players::BanClick(TObject*) {
  ActOnPlayer([](TIngameMenuClient& Client, int32_t PlayerID) { Client.BanPlayer(PlayerID); });
}

void TMenuManager_IngameMenu_Players::RefreshBans(TObject*) {
  if (!Connected()) return;
  PlayMenuSound(default_playlists::kBtnClick);
  // Cleared before the request, so that rows added in answer to it are not wiped and a repeated
  // refresh does not list an ID twice.
  BanList->ClearItems();
  // No rows come back from this call; they enter the list through AddBanEntry, one ID at a time.
  if (Menu.Client != nullptr) Menu.Client->RequestBannedIDs();
}

void TMenuManager_IngameMenu_Players::UnbanClick(TObject*) {
  TIngameMenuClient* Client = ConnectedClient();
  const int32_t Index = BanList->ItemIndex;
  const TDGL_Framework_ListItem* Item = BanList->GetItem(Index);
  // The order of the tests matters: UnbanID runs last, so only with a client and a selected row.
  // Unlike kicking, the result counts here: when it is false the row stays and no sound plays.
  if (Client == nullptr || Item == nullptr || !Client->UnbanID(Item->Caption)) return;
  PlayMenuSound(default_playlists::kBtnClick);
  BanList->DeleteItem(Index);
}

void TMenuManager_IngameMenu_Players::AddBanEntry(const std::string& IDText, double Added) {
  // The list does not exist until BuildPage has run; an entry that comes earlier is dropped.
  if (BanList == nullptr) return;
  // IDText becomes the caption unchanged, because UnbanClick passes that caption to UnbanID. The
  // date is formatted for display and is not read back by this page.
  AddListItem(*BanList, IDText, {system_unit::FormatDateTime(kAddedFormat, Added, system_unit::RegionalSettings())},
              {}, nullptr);
}

}  // namespace qorvex
