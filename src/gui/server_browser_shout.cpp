// The Global Chat page of the server browser.
#include "core/language_texts.h"
#include "core/local_clock.h"
#include "gui/markup_text.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/server_browser.h"
#include "net/master_server.h"
#include "platform/virtual_keys.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

// Reads and posts chat lines through a master-server client owned by the page. Refresh asks for
// shouts and Send posts one; what the client then adds comes back through ShoutAdded, which makes
// a coloured line of it. Both requests stamp LastRefresh, from which RefreshWhenDue measures the
// wait. Times are counted in days, hence the factor to seconds.
constexpr double kShoutSecondsPerDay = 86400;

}  // namespace

TMenuManager_ListServers_Shout::TMenuManager_ListServers_Shout(const TMenuManager_Base* Owner,
                                                               TDGL_Framework_GUIObject* PageRoot)
    : TMenuManager_Base(Owner), MasterServer(std::make_unique<TQorvexMasterServer>()) {
  Root = PageRoot;
  // Hooked before BuildPage has made any control, which is why ShoutAdded tests ShoutBox for null.
  MasterServer->ShoutBox().OnShoutAdded = [this](TQorvexShoutBox&, const std::string&, const std::string& Date,
                                                 const std::string& User,
                                                 const std::string& Text) { ShoutAdded(Date, User, Text); };
}

TMenuManager_ListServers_Shout::~TMenuManager_ListServers_Shout() {
  // The handler captures this page and has to be gone before the client is torn down.
  MasterServer->ShoutBox().OnShoutAdded = nullptr;
  MasterServer.reset();
}

void TMenuManager_ListServers_Shout::BuildPage() {
  // Building twice would put a second set of controls on the same root, so a later call does
  // nothing.
  if (Root == nullptr || ShoutBox != nullptr) return;
  TitleLabel = CreateLabel(Qor_Text_Menu_ShoutBox_Title, *Root, 10, 10, 200, 20, &Qor_Text_Menu_ShoutBox_Title, false);
  ShoutBox = CreateTextbox("", *Root, 10, 25, 580, 350, nullptr);
  ShoutBox->Box->SetWordWrap(true);
  ShoutBox->Box->UseMarkup = true;
  RefreshButton =
      CreateButton(Qor_Text_Menu_ShoutBox_Refresh, *Root, 480, 380, 100, 20, &Qor_Text_Menu_ShoutBox_Refresh);
  RefreshButton->OnClick = [this](TObject*) {
    PlayMenuSound(default_playlists::kBtnClick);
    Refresh();
  };
  EnterLabel = CreateLabel(Qor_Text_Menu_ShoutBox_EnterMessage, *Root, 10, 405, 100, 20,
                           &Qor_Text_Menu_ShoutBox_EnterMessage, false);
  MessageEdit = CreateEdit("", *Root, 10, 425, 465, 20, nullptr);
  MessageEdit->MaxLength = kMaxMessageLength;
  // Enter posts the line; the edit types no control characters, so the key goes no further.
  MessageEdit->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN) Send();
  };
  SendButton = CreateButton(Qor_Text_Menu_ShoutBox_Send, *Root, 480, 425, 100, 20, &Qor_Text_Menu_ShoutBox_Send);
  SendButton->OnClick = [this](TObject*) { Send(); };
}

void TMenuManager_ListServers_Shout::Refresh() {
  // Stamped before the request and whatever its outcome, so a failed one also waits the full
  // interval before RefreshWhenDue tries again.
  LastRefresh = LocalNow();
  MasterServer->SetAddress(BrowserMasterServerAddress());
  MasterServer->RequestShouts();
}

void TMenuManager_ListServers_Shout::RefreshWhenDue() {
  // A difference of 0.001 days gives 86.4 seconds. The wait must be exceeded: a difference equal
  // to kRefreshSeconds does not refresh yet.
  if ((LocalNow() - LastRefresh) * kShoutSecondsPerDay > kRefreshSeconds) Refresh();
}

void TMenuManager_ListServers_Shout::Send() {
  if (MessageEdit == nullptr) return;
  PlayMenuSound(default_playlists::kDefWarning);
  // Posting restarts the wait as a refresh does, so no timed refresh follows right behind it.
  LastRefresh = LocalNow();
  // Copied before the edit is emptied; read afterwards, the message would be blank.
  const std::string Message = MessageEdit->Caption;
  MessageEdit->SetCaption("");
  // The old caret position belonged to the text just removed.
  MessageEdit->CaretPos = 1;
  MasterServer->SetAddress(BrowserMasterServerAddress());
  // Without a manager the shout goes out under an empty name.
  MasterServer->Shout(Manager != nullptr ? Manager->GetPlayerName() : std::string(), Message);
}

void TMenuManager_ListServers_Shout::ShoutAdded(const std::string& Date, const std::string& User,
                                                const std::string& Text) {
  if (ShoutBox == nullptr) return;
  // Shouts come from anyone: their texts must not carry tags of their own.
  std::string Line = "[/TEXT\\]" + MarkupSafeText(Text) + "[/TEXT\\]";
  // The line is built from its end: the user is put before the text, then the date before both.
  // Either may be empty and is then left out together with its colour tag.
  if (!User.empty()) Line = "[/COLOR=BLUE\\][/TEXT\\]" + MarkupSafeText(User) + "[/TEXT\\]" + Line;
  // The brackets made safe with the date: a date starting with "/" would open a tag with them.
  if (!Date.empty()) Line = "[/COLOR=RED\\][/TEXT\\]" + MarkupSafeText("[" + Date + "] ") + "[/TEXT\\]" + Line;
  // The oldest line makes room before the new one is added, at most one for each shout.
  if (ShoutBox->Box->Lines.Count() > kMaxShoutLines) ShoutBox->Box->Lines.Delete(0);
  ShoutBox->AddLine(Line, true);
  PlayMenuSound(default_playlists::kMultiNewChatMsg);
}

}  // namespace qorvex
