// The Connect page of the server browser.
#include <cctype>

#include "core/language_texts.h"
#include "core/text_trim.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/ingame_menu.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/server_browser.h"
#include "gui/text_align.h"
#include "sound/default_playlists.h"

namespace qorvex {

// Runs the page on which a host, port and password are typed in and a connection is started.
// BuildPage creates the controls once; ConnectClick checks the host and port texts, reports the
// first bad one through RefuseConnect, and otherwise hands the typed values to the engine.
// ConnectPortValue turns the port text into a number for that check: after trimming it accepts one
// optional sign and then digits, so "+80" gives 80 and "-0" gives 0, while "-80", "80a" and
// "65536" give no value. The list pages use both ConnectPortValue and ConnectClick as well.
std::optional<uint16_t> ConnectPortValue(std::string_view Text) {
  const std::string Trimmed = Trim(Text);
  std::string_view Digits = Trimmed;
  bool Negative = false;
  if (!Digits.empty() && (Digits.front() == '-' || Digits.front() == '+')) {
    Negative = Digits.front() == '-';
    Digits.remove_prefix(1);
  }
  if (Digits.empty()) return std::nullopt;
  uint32_t Value = 0;
  for (const char Digit : Digits) {
    if (std::isdigit(static_cast<unsigned char>(Digit)) == 0) return std::nullopt;
    // Value is at most 65535 before this step, so the result is at most 655359 and cannot overflow
    // 32 bits.
    Value = Value * 10 + static_cast<uint32_t>(Digit - '0');
    if (Value > UINT16_MAX) return std::nullopt;  // also stops the sum from growing
  }
  if (Negative && Value != 0) return std::nullopt;
  return static_cast<uint16_t>(Value);
}

TMenuManager_ListServers_Connect::TMenuManager_ListServers_Connect(const TMenuManager_Base* Owner,
                                                                   TDGL_Framework_GUIObject* PageRoot,
                                                                   TMenuManager_ListServers& Window)
    : TMenuManager_Base(Owner), window_(Window) {
  Root = PageRoot;
}

void TMenuManager_ListServers_Connect::BuildPage() {
  // HostEdit doubles as the mark that the page is built, so a second call creates no second set of
  // controls.
  if (Root == nullptr || HostEdit != nullptr) return;
  HostLabel = CreateLabel(Qor_Text_Menu_Servers_Connect_HostName, *Root, 10, 10, 200, 20,
                          &Qor_Text_Menu_Servers_Connect_HostName, false);
  PortLabel = CreateLabel(Qor_Text_Menu_Servers_Connect_ServerPort, *Root, 10, 35, 200, 20,
                          &Qor_Text_Menu_Servers_Connect_ServerPort, false);
  PasswordLabel = CreateLabel(Qor_Text_Menu_Servers_Connect_Password, *Root, 10, 60, 200, 20,
                              &Qor_Text_Menu_Servers_Connect_Password, false);
  HostEdit = CreateEdit(kDefaultHost, *Root, 210, 10, 250, 20, nullptr);
  PortEdit = CreateEdit(kDefaultPort, *Root, 210, 35, 80, 20, nullptr);
  PortEdit->TextAlign = kAlignCentre;
  PasswordEdit = CreateEdit("", *Root, 210, 60, 250, 20, nullptr);
  PasswordEdit->PasswordChar = '*';
  AddToFavoritesButton = CreateButton(Qor_Text_Menu_Servers_Lan_AddToFavorites, *Root, 155, 90, 130, 20,
                                      &Qor_Text_Menu_Servers_Lan_AddToFavorites);
  AddToFavoritesButton->Tag = TMenuManager_ListServers::kFavoritesTag;
  ConnectButton = CreateButton(Qor_Text_Menu_Servers_Connect_Connect, *Root, 294, 90, 100, 20,
                               &Qor_Text_Menu_Servers_Connect_Connect);
  ConnectButton->OnClick = [this](TObject* Sender) { ConnectClick(Sender); };
  StatusBox = CreateTextbox("", *Root, 50, 120, 510, 320, nullptr);
  StatusBox->Box->SetWordWrap(true);
  StatusBox->Box->TextureName.clear();
  StatusBox->Box->TextureEngine = nullptr;
  StatusBox->Box->Color = {0, 0, 0, 0};
  StatusBox->ScrollBar->Visible = false;
}

// The common end of the three refusals. It returns nothing, which lets ConnectClick leave with
// "return RefuseConnect(...)" before the menu pages are hidden.
void TMenuManager_ListServers_Connect::RefuseConnect(const std::string& Text) {
  PlayMenuSound(default_playlists::kDefError);
  window_.ShowConnectMessage(Text, true);
}

// Also called directly by the list pages once they have filled in the edits, so their rows pass
// the same checks as typed text. An empty port is tested apart from a malformed one because each
// has its own message.
void TMenuManager_ListServers_Connect::ConnectClick(TObject*) {
  TQorvexEngine_MultiPlayerGame* Engine = Manager != nullptr ? Manager->Engine() : nullptr;
  if (Engine == nullptr || HostEdit == nullptr) return;
  // Takes away the message of an earlier attempt before this one is judged.
  window_.ShowConnectMessage("", false);
  if (Trim(HostEdit->Caption).empty()) return RefuseConnect(Qor_Text_Menu_Servers_Connect_FmtError_Host);
  if (Trim(PortEdit->Caption).empty()) return RefuseConnect(Qor_Text_Menu_Servers_Connect_FmtError_Port);
  const std::optional<uint16_t> Port = ConnectPortValue(PortEdit->Caption);
  if (!Port) return RefuseConnect(Qor_Text_Menu_Servers_Connect_FmtError_Porti);
  Manager->IngameMenu->HidePages();
  Manager->IngameMenu->SetGameMode(1);
  window_.ShowConnectMessage("", false);
  PlayMenuSound(default_playlists::kBtnClick);
  // The connection starts asynchronously: no messages are pumped here, so a second click on
  // "Connect" cannot arrive inside this one.
  Engine->Connect(HostEdit->Caption, *Port, Manager->GetPlayerName(), PasswordEdit->Caption, Manager->GetSkinName());
}

}  // namespace qorvex
