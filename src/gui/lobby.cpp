/*
 * Builds the window of a multiplayer session and carries data between the client and the window's
 * pages. Build has to run first: Form is null until then, which methods such as ShowPage and
 * AddChatLine take as a sign to do nothing. Chat typed here passes through SendChat, which sends
 * it and then hands it to AddChatLine, the one place that writes lines to both boxes. The update
 * methods turn the client's current state into what the pages display. Engine and Client look the
 * running game up at each call, so no pointer to it is kept here.
 */
#include "gui/lobby.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/integer_rounding.h"
#include "core/language_texts.h"
#include "core/local_clock.h"
#include "engine/engine_host.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/markup_text.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/tab_button.h"
#include "net/game_client.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

// The numbers fit together inside the 450 x 400 window: four tabs of 102 from 20 end at 428, the
// page spans 20 to 430, and its bottom at 55 + 310 = 365 leaves 5 above the buttons, which end at
// 390. Changing one of them means checking its neighbours.
constexpr float kLobbyTabTop = 30;
constexpr float kLobbyTabWidth = 102;
constexpr float kLobbyTabHeight = 20;
constexpr float kLobbyFirstTabLeft = 20;
constexpr float kLobbyPageLeft = 20;
constexpr float kLobbyPageTop = 55;
constexpr float kLobbyPageWidth = 410;
constexpr float kLobbyPageHeight = 310;
constexpr float kLobbyButtonTop = 370;
constexpr float kLobbyButtonWidth = 100;
constexpr float kLobbyButtonHeight = 20;
// The render mode of a visit (the game view).
constexpr int32_t kInGameRenderMode = 4;

// The tab captions, in tag order.
const std::array<const std::string*, TMenuManager_Multiplayer_Lobby::kPageCount> kLobbyTabTexts = {
    &Qor_Text_Menu_Lobby_Chat, &Qor_Text_Menu_Lobby_Level, &Qor_Text_Menu_Lobby_Server,
    &Qor_Text_Menu_Lobby_Players};

// Reads the clock anew at each call, so a caller that needs one consistent time must keep the
// result, as AddChatLine does with its stamp.
std::string LocalTimeText(const char* Format) {
  return system_unit::FormatDateTime(Format, LocalNow(), system_unit::RegionalSettings());
}

}  // namespace

// The page objects exist from here on, but their controls are only made in Build; a non-null page
// does not mean that its pointers can be used.
TMenuManager_Multiplayer_Lobby::TMenuManager_Multiplayer_Lobby(const TMenuManager_Base* Owner)
    : TMenuManager_Base(Owner) {
  ChatPage = std::make_unique<TMenuManager_Multiplayer_Lobby_Chat>(this);
  LevelPage = std::make_unique<TMenuManager_Multiplayer_Lobby_Level>(this);
  ServerPage = std::make_unique<TMenuManager_Multiplayer_Lobby_Server>(this);
  PlayersPage = std::make_unique<TMenuManager_Multiplayer_Lobby_Players>(this);
}

TMenuManager_Multiplayer_Lobby::~TMenuManager_Multiplayer_Lobby() = default;

void TMenuManager_Multiplayer_Lobby::Build() {
  // Without a Root there is nothing to build on, and a LobbyRoot already set means that a second
  // call must not build the window twice.
  if (Root == nullptr || LobbyRoot != nullptr) return;
  // The root is the window's rectangle: a larger one would take the clicks meant for what lies
  // around the window (the menus root is asked before the dialogs root).
  LobbyRoot = NewGuiChild<TDGL_Framework_GUIRootComponent>(*Root);
  LobbyRoot->Width = kWidth;
  LobbyRoot->Height = kHeight;
  LobbyRoot->Visible = false;
  // CreateForm takes no parent argument, so Root has to name the lobby's own root before the call
  // for the window to land in it.
  Root = LobbyRoot;
  Form = CreateForm(Qor_Text_Menu_Lobby_Title, &Qor_Text_Menu_Lobby_Title, kWidth, kHeight);
  Form->Left = 0;
  Form->Top = 0;
  Form->Visible = false;
  // The cast gives null when the child at that index is no label; UpdateConnectedTime then leaves
  // the caption alone.
  CaptionLabel = dynamic_cast<TDGL_Framework_Label*>(Form->Children.GetItem(kFormCaptionIndex));
  for (int32_t Tab = 0; Tab < kPageCount; ++Tab) {
    const float Left = kLobbyFirstTabLeft + static_cast<float>(Tab) * kLobbyTabWidth;
    TDGL_Framework_Button* Button = CreateButton(*kLobbyTabTexts[Tab], *Form, Left, kLobbyTabTop, kLobbyTabWidth,
                                                 kLobbyTabHeight, kLobbyTabTexts[Tab]);
    // The tag is the link from button to page: TabClick passes it to ShowPage, which compares it
    // with the index in PageRoots. The tabs' left edges come out at 20, 122, 224 and 326.
    Button->Tag = Tab;
    Button->OnClick = [this](TObject* Sender) { TabClick(Sender); };
    Tabs[Tab] = Button;
    PageRoots[Tab] = CreatePanel(*Form, kLobbyPageLeft, kLobbyPageTop, kLobbyPageWidth, kLobbyPageHeight);
  }
  DisconnectButton = CreateButton(Qor_Text_Menu_Lobby_Disconnect, *Form, 110, kLobbyButtonTop, kLobbyButtonWidth,
                                  kLobbyButtonHeight, &Qor_Text_Menu_Lobby_Disconnect);
  BackToLobbyButton = CreateButton(Qor_Text_Menu_Lobby_BackToLobby, *Form, 220, kLobbyButtonTop, kLobbyButtonWidth,
                                   kLobbyButtonHeight, &Qor_Text_Menu_Lobby_BackToLobby);
  BackToLobbyButton->ButtonEnabled = false;
  CloseButton = CreateButton(Qor_Text_Menu_Lobby_Close, *Form, 330, kLobbyButtonTop, kLobbyButtonWidth,
                             kLobbyButtonHeight, &Qor_Text_Menu_Lobby_Close);
  CloseButton->ButtonEnabled = false;

  // Each page builds its controls into its PageRoot, so that pointer must be set before the page's
  // Build.
  ChatPage->PageRoot = PageRoots[kChatPage];
  ChatPage->Build(*this);
  LevelPage->PageRoot = PageRoots[kLevelPage];
  LevelPage->Build(*this);
  ServerPage->PageRoot = PageRoots[kServerPage];
  ServerPage->Build(*this);
  PlayersPage->PageRoot = PageRoots[kPlayersPage];
  PlayersPage->Build(*this);
  ShowPage(kChatPage);
}

void TMenuManager_Multiplayer_Lobby::CenterForm(float RenderWidth, float RenderHeight) {
  if (Form == nullptr) return;
  // Only the root moves; the form stays at 0, 0 inside it. The namespace is spelled out because
  // the member of the same name hides the free function.
  qorvex::CenterForm(*LobbyRoot, RenderWidth, RenderHeight);
}

// Plays no sound, so Build can show the first page silently; TabClick adds the click.
void TMenuManager_Multiplayer_Lobby::ShowPage(int32_t Tag) {
  if (Form == nullptr) return;
  for (int32_t Tab = 0; Tab < kPageCount; ++Tab) {
    PageRoots[Tab]->Visible = Tab == Tag;
    SetTabDown(*Tabs[Tab], PageRoots[Tab]->Visible);
  }
}

void TMenuManager_Multiplayer_Lobby::TabClick(TObject* Sender) {
  const auto* Clicked = dynamic_cast<const TDGL_Framework_Button*>(Sender);
  if (Clicked == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  ShowPage(Clicked->Tag);
}

// Asking the root alone is enough, since SetVisible gives root and form the same value.
bool TMenuManager_Multiplayer_Lobby::Visible() const { return LobbyRoot != nullptr && LobbyRoot->Visible; }

// The root goes with the window: without it, the root would take the window's clicks itself.
void TMenuManager_Multiplayer_Lobby::SetVisible(bool Value) {
  if (Form == nullptr) return;
  LobbyRoot->Visible = Value;
  Form->Visible = Value;
}

void TMenuManager_Multiplayer_Lobby::SetWindowEnabled(bool Value) {
  if (Form == nullptr) return;
  LobbyRoot->Enabled = Value;
  Form->Enabled = Value;
}

// Trimming comes after the time header but before the line itself, which is why the overlay can
// hold 21 entries: 21 and a new header make 22, cut to 20, and the line brings it to 21 again.
// Colour goes into the markup unchanged, so callers must pass a plain colour name.
void TMenuManager_Multiplayer_Lobby::AddChatLine(const std::string& Text, const std::string& Sender,
                                                 const std::string& Colour) {
  if (Form == nullptr) return;
  TDGL_Framework_Textbox& ChatBox = *ChatPage->ChatBox;
  TDGL_Framework_Textbox& OverlayBox = *ChatPage->OverlayBox;
  const std::string Stamp = "[" + LocalTimeText("hh:nn") + "]";
  // Lines at 14:05, 14:05 and 14:06 get two headers, before the first and the third.
  if (Stamp != LastChatStamp) {
    const std::string Header = "[/ALIGN=MIDDLE\\][/COLOR=RED\\][/TEXT\\]" + Stamp + "[/TEXT\\]";
    ChatBox.Box->Lines.Add(Header);
    OverlayBox.Box->Lines.Add(Header);
  }
  LastChatStamp = Stamp;
  // The header counts: a line that comes with a new header still makes the box grow by one.
  if (ChatBox.Box->Lines.Count() > kMaxChatLines) ChatBox.Box->Lines.Delete(0);
  while (OverlayBox.Box->Lines.Count() > kMaxOverlayLines) OverlayBox.Box->Lines.Delete(0);
  // Texts and nicks come from other players: their markup must not close or colour the line.
  std::string Line = Colour.empty() ? "[/TEXT\\]" : "[/COLOR=" + Colour + "\\][/TEXT\\]";
  Line += MarkupSafeText(Text) + "[/TEXT\\]";
  // Nothing is put between sender and text here; a caller that wants a gap ends Sender with a
  // space, as SendChat does.
  if (!Sender.empty()) Line = "[/COLOR=BLUE\\][/TEXT\\]" + MarkupSafeText(Sender) + "[/TEXT\\]" + Line;
  ChatBox.AddLine(Line, true);
  OverlayBox.AddLine(Line, true);
}

void TMenuManager_Multiplayer_Lobby::ClearChat() {
  if (Form == nullptr) return;
  ChatPage->ChatBox->Box->Lines.Clear();
  ChatPage->OverlayBox->Box->Lines.Clear();
}

// Expects no negative value; UpdateConnectedTime clamps to 0 first. For example, 93784000 ms is
// 93784 s and gives "1d, 02:03:04", while 86405000 ms gives "1d, 00:05", as the hours within the
// day are 0.
std::string TMenuManager_Multiplayer_Lobby::ConnectedTimeText(int64_t Milliseconds) {
  const int64_t Seconds = Milliseconds / 1000;
  const int64_t Days = Seconds / 86400;
  const int64_t Hours = Seconds / 3600 % 24;
  std::string Text;
  if (Days > 0) Text = std::to_string(Days) + "d, ";
  if (Hours != 0) Text += fmt::format("{:02}:", Hours);
  return Text + fmt::format("{:02}:{:02}", Seconds / 60 % 60, Seconds % 60);
}

void TMenuManager_Multiplayer_Lobby::RenderChatOverlay(float X, float Y, double DeltaTime, double TotalTime) {
  if (Form == nullptr) return;
  // The box lies outside every root, so this draw counts as a run of its own.
  TGuiRunScope Running;
  TDGL_Framework_Textbox& OverlayBox = *ChatPage->OverlayBox;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Clears whatever transform the game view left in the current matrix, which would otherwise
  // shift the box.
  glLoadIdentity();
  OverlayBox.Left = X;
  // Y is the bottom edge: with Y 500 and a box 100 high, Top becomes 400.
  OverlayBox.Top = Y - OverlayBox.Height;
  OverlayBox.ScrollBar->Visible = false;
  OverlayBox.Render(DeltaTime, TotalTime);
}

TQorvexEngine_MultiPlayerGame* TMenuManager_Multiplayer_Lobby::Engine() const {
  return Manager != nullptr ? Manager->Engine() : nullptr;
}

// A client that is not null may still be unconnected; the result only says that an engine is
// running.
TQorvexClient* TMenuManager_Multiplayer_Lobby::Client() const {
  TQorvexEngine_MultiPlayerGame* Game = Engine();
  return Game != nullptr ? &Game->Client() : nullptr;
}

void TMenuManager_Multiplayer_Lobby::UpdatePlayerList(const TQorvexClient* Client, bool ClearOnly) {
  if (Form == nullptr) return;
  if (ClearOnly || Client == nullptr) {
    PlayersPage->Clear();
    return;
  }
  // The own player comes from Client->Player and is put in first; the loop then appends the
  // others.
  std::vector<TLobbyPlayer> Players{{Client->Player.Nick, Client->Player.PlayerMode}};
  for (int Index = 0; Index < Client->Players.Count(); ++Index) {
    const TQorvexGamePlayer& Other = *Client->Players.GetPlayer(Index);
    Players.push_back({Other.Nick, Other.PlayerMode});
  }
  PlayersPage->Fill(Players);
}

void TMenuManager_Multiplayer_Lobby::UpdateServerInfo(const TQorvexClient* Client, bool ClearOnly) {
  if (Form == nullptr) return;
  UpdateLevelInfo(Client, ClearOnly);
  if (ClearOnly || Client == nullptr) {
    ServerPage->Clear();
    return;
  }
  ServerPage->Fill({Client->RemoteAddress, Client->Port, Client->GetProtocolVersion()}, Client->Settings);
  // The button sits on the Players page, but its permission is a server setting, so it is
  // refreshed here and not in UpdatePlayerList.
  PlayersPage->ChangeNickButton->ButtonEnabled = Client->Settings.UserCanChangeNick;
}

void TMenuManager_Multiplayer_Lobby::UpdateLevelInfo(const TQorvexClient* Client, bool ClearOnly) {
  LevelPage->UpdateLevelInfo(Client, ClearOnly);
}

void TMenuManager_Multiplayer_Lobby::UpdateConnectedTime() {
  const TQorvexClient* Connected = Client();
  if (CaptionLabel == nullptr || Connected == nullptr) return;
  // Clock values count days, so half a day becomes 43200000 ms and shows as "12:00:00". The lower
  // bound of 0 covers a clock set back after connecting.
  const int64_t Milliseconds = std::max<int64_t>(
      0, RoundToInt64(static_cast<long double>(LocalNow() - Connected->ConnectTime) * kMillisecondsPerDay));
  CaptionLabel->SetCaption(Qor_Text_Menu_Lobby_Title + " " + ConnectedTimeText(Milliseconds) + " (" +
                           LocalTimeText("hh:nn:ss") + ")");
}

void TMenuManager_Multiplayer_Lobby::SendChat(TObject*) {
  if (Form == nullptr) return;
  TDGL_Framework_Edit& Edit = *ChatPage->MessageEdit;
  if (Edit.Caption.empty()) return;
  const std::string Text = Edit.Caption;
  TQorvexClient* Connected = Client();
  if (Connected != nullptr) Connected->SendChat(Text);
  // The own line is written here without waiting for the server, and also when there is no client;
  // the sender is then a single space.
  AddChatLine(Text, (Connected != nullptr ? Connected->Player.Nick : std::string()) + " ", "");
  Edit.SetCaption("");
  if (!OpenedForChat) return;
  // Cleared before the InGame test, so the flag serves one message even outside the game. An empty
  // edit returned earlier and leaves it set.
  OpenedForChat = false;
  if (!InGame()) return;
  SetVisible(false);
  ReturnToMouseLook();
}

bool TMenuManager_Multiplayer_Lobby::InGame() const {
  // The Manager test must come first, since Host() is called through it.
  return Manager != nullptr && Manager->Host().GetRenderMode() == kInGameRenderMode;
}

void TMenuManager_Multiplayer_Lobby::ReturnToMouseLook() {
  TQorvexEngine_MultiPlayerGame* Game = Engine();
  if (Game == nullptr) return;
  Game->CenterMouse();
  Game->DoMouseCapture = true;
}

}  // namespace qorvex
