// The multiplayer lobby in the menu manager: its window and pages at their places, the tabs, the
// chat box and its overlay (time headers, line limits, markup from other players shown as plain
// text), the player and server lists, the connected time and the buttons the manager wires; and
// the lobby of a visit on a real game server on loopback with a second, raw visitor.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/ingame_menu.h"
#include "gui/lobby.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_input_dialog.h"
#include "gui/single_player_menu.h"
#include "gui/menu_manager_fixture.h"
#include "net/game_client.h"
#include "net/server_settings.h"
#include "platform/virtual_keys.h"
#include "server/qorvex_server.h"
#include "sound/default_playlists.h"
#include "support/client_simulator.h"
#include "support/gl_pixels.h"
#include "support/map_fixture.h"
#include "support/net_poll.h"
#include "support/viewer_crowd.h"
#include "support/wire_bytes.h"

namespace qorvex {
namespace {

using test::MenuManagerTest;

// The local clock the chat stamps read; the fixture starts it at 12:03:04.
double lobbyClock = 0;
// A plain function reading a global, because SetLocalClock is given its address. Tests move the
// time by changing lobbyClock; it stands still otherwise, so stamps and captions can be compared
// exactly.
double LobbyClock() { return lobbyClock; }
// The value counts days, with the time of day as the fraction: 1.0 / 24 is an hour and Seconds /
// 86400 turns seconds into it. The date is arbitrary but fixed, so differences between two set
// times stay within one day.
void SetLobbyClock(int Hour, int Minute, int Second) {
  lobbyClock = system_unit::EncodeDate(2009, 5, 17) + system_unit::EncodeTime(Hour, Minute, Second, 0);
}

// The header line as the boxes store it, markup included: centred, red, and the stamp between a
// pair of TEXT marks, which keep it literal. The doubled backslash is one character in the string.
constexpr char kHeader1203[] = "[/ALIGN=MIDDLE\\][/COLOR=RED\\][/TEXT\\][12:03][/TEXT\\]";
constexpr char kHeader1204[] = "[/ALIGN=MIDDLE\\][/COLOR=RED\\][/TEXT\\][12:04][/TEXT\\]";

using test::Id;
using test::Str;
using test::U16;

// An engine whose mouse centring is only counted, so a test can tell that a return to the game
// centred the mouse exactly once without the real pointer moving.
class LobbyEngine : public TQorvexEngine_MultiPlayerGame {
 public:
  void CenterMouse() override { ++centred; }
  int centred = 0;
};

// Base of the lobby tests: the menus with a real manager, an engine that is not connected, a
// frozen clock and a sound engine to listen on. Tests without a server call FakeClient for a
// filled client record and read its outgoing messages from sent.
class LobbyTest : public MenuManagerTest {
 protected:
  // The order matters: the manager is used only after StartMenus, the layout is updated before a
  // test reads or clicks a position, and the listening sound engine is made last, since the menu
  // sounds are heard on the newest one.
  void SetUp() override {
    MenuManagerTest::SetUp();
    SetLobbyClock(12, 3, 4);
    SetLocalClock(&LobbyClock);
    WriteStandardSkin();
    StartMenus();
    manager->UpdateLayout();
    manager->SetEngine(&engine);
    heard = std::make_unique<test::LoopbackSoundEngine>();
  }
  // The manager lets go of the engine before the base teardown. The engine is a member of this
  // class and so is destroyed before the base fixture's members; a pointer left in a manager that
  // still existed would dangle.
  void TearDown() override {
    heard.reset();
    manager->SetEngine(nullptr);
    MenuManagerTest::TearDown();
  }
  // The engine makes a sound engine of its own: the menu sounds are heard on the one made after.
  bool MenuSoundPlays(std::string_view Entry) const {
    return MenuSoundsPlaylists->IsPlaying(heard->get(), default_playlists::kMenuSound, Entry);
  }
  // Starts another entry of the same playlist. A later MenuSoundPlays for the click or close sound
  // then proves that the action under test started it, and not something earlier in the test.
  void PlayUnrelatedMenuSound() const {
    MenuSoundsPlaylists->Play(heard->get(), default_playlists::kMenuSound, default_playlists::kMultiNoConnect);
  }

  TMenuManager_Multiplayer_Lobby& Lobby() const { return *manager->Lobby; }
  // Returns a copy of the raw stored lines, markup included, so the tests see the escaping itself
  // and not how it looks when drawn.
  std::vector<std::string> ChatLines() const { return Lobby().ChatPage->ChatBox->Box->Lines.Texts(); }
  std::vector<std::string> OverlayLines() const { return Lobby().ChatPage->OverlayBox->Box->Lines.Texts(); }

  // The fake client record: the own player "Own" in the lobby, three others in modes 1, 4 and 5,
  // the server's settings, its address and the connection an hour ago; what it sends is recorded.
  TQorvexClient& FakeClient() {
    // The record belongs to the engine, so the manager's handlers, which know only the engine,
    // work on the same nick, settings and connect time that the test sets here.
    TQorvexClient& Client = engine.Client();
    // Replaces the network: each message is copied out of the view into sent, in sending order.
    // The sink keeps a pointer to the fixture, which also owns the engine holding it.
    Client.SetSendSinkForTests([this](std::string_view Bytes) { sent.emplace_back(Bytes); });
    Client.Player.Nick = "Own";
    Client.Player.PlayerMode = 1;
    const std::pair<const char*, uint16_t> Others[] = {{"Ann", 1}, {"Bob", 4}, {"Cid", 5}};
    for (const auto& [Nick, Mode] : Others) {
      TQorvexGamePlayer& Other = Client.Players.Add();
      Other.Nick = Nick;
      Other.PlayerMode = Mode;
    }
    Client.Settings.ServerName = "Gallery Night";
    Client.Settings.CurrentMap = "Hall.qMp";
    Client.Settings.GroundForce = 9.81;
    Client.Settings.GameSpeed = 100;
    Client.Settings.UserCanChangeNick = true;
    Client.RemoteAddress = "127.0.0.1";
    Client.Port = 23531;
    // The clock counts days, so 1.0 / 24 less is one hour earlier. Call SetLobbyClock before
    // FakeClient if another base time is wanted, as later changes of the clock lengthen or shorten
    // the connection.
    Client.ConnectTime = lobbyClock - 1.0 / 24;
    return Client;
  }
  // The captions of all rows, not only players: the two headings and the blank row between the
  // groups count too. A list with one player in the lobby and nobody playing has 4 rows.
  std::vector<std::string> PlayerCaptions() const {
    std::vector<std::string> Captions;
    for (const auto& Item : Lobby().PlayersPage->List->Items()) Captions.push_back(Item->Caption);
    return Captions;
  }
  // One dialog serves both the admin password and the nick name, so each use has to set caption,
  // text and password character anew; the tests check this on both sides.
  TMenuManager_InputDialog& Dialog() const { return *manager->InputDialog; }

  LobbyEngine engine;
  std::unique_ptr<test::LoopbackSoundEngine> heard;
  std::vector<std::string> sent;
};

// One row of the place table. The lambdas return different control types, which std::function
// converts to the common base pointer. Left and top are relative to the parent: the form lies at
// 0, 0 within a root at 175, 100.
struct LobbyPlaced {
  const char* name;
  std::function<const TDGL_Framework_GUIObject*(const TMenuManager_Multiplayer_Lobby&)> control;
  float left, top, width, height;
};

// Pins the whole layout and the state of a freshly built lobby. A control that is moved on purpose
// needs its row changed here.
TEST_F(LobbyTest, EveryControlLiesAtItsPlace) {
  using L = const TMenuManager_Multiplayer_Lobby&;
  // The four tabs touch each other: each is 102 wide, so from 20 they follow at 122, 224 and 326.
  // The labels of the download view share the place of the level name, as the two views are not
  // meant to show together.
  const std::vector<LobbyPlaced> Table = {
      {"root", [](L Lobby) { return Lobby.LobbyRoot; }, 175, 100, 450, 400},
      {"form", [](L Lobby) { return Lobby.Form; }, 0, 0, 450, 400},
      {"tab Chat", [](L Lobby) { return Lobby.Tabs[0]; }, 20, 30, 102, 20},
      {"tab Level", [](L Lobby) { return Lobby.Tabs[1]; }, 122, 30, 102, 20},
      {"tab Server", [](L Lobby) { return Lobby.Tabs[2]; }, 224, 30, 102, 20},
      {"tab Players", [](L Lobby) { return Lobby.Tabs[3]; }, 326, 30, 102, 20},
      {"page root", [](L Lobby) { return Lobby.PageRoots[2]; }, 20, 55, 410, 310},
      {"Disconnect", [](L Lobby) { return Lobby.DisconnectButton; }, 110, 370, 100, 20},
      {"Back to lobby", [](L Lobby) { return Lobby.BackToLobbyButton; }, 220, 370, 100, 20},
      {"Close", [](L Lobby) { return Lobby.CloseButton; }, 330, 370, 100, 20},
      {"Messages", [](L Lobby) { return Lobby.ChatPage->MessagesLabel; }, 10, 10, 200, 20},
      {"chat box", [](L Lobby) { return Lobby.ChatPage->ChatBox; }, 10, 35, 390, 225},
      {"Say", [](L Lobby) { return Lobby.ChatPage->SayLabel; }, 10, 265, 200, 20},
      {"message edit", [](L Lobby) { return Lobby.ChatPage->MessageEdit; }, 10, 285, 340, 20},
      {"Send", [](L Lobby) { return Lobby.ChatPage->SendButton; }, 355, 285, 55, 20},
      {"Level name", [](L Lobby) { return Lobby.LevelPage->NameLabel; }, 10, 10, 200, 20},
      {"name value", [](L Lobby) { return Lobby.LevelPage->NameValue; }, 10, 25, 200, 20},
      {"Level author", [](L Lobby) { return Lobby.LevelPage->AuthorLabel; }, 10, 50, 200, 20},
      {"author value", [](L Lobby) { return Lobby.LevelPage->AuthorValue; }, 10, 65, 200, 20},
      {"Description", [](L Lobby) { return Lobby.LevelPage->DescriptionLabel; }, 10, 90, 200, 20},
      {"description box", [](L Lobby) { return Lobby.LevelPage->DescriptionBox; }, 10, 115, 390, 150},
      {"Download", [](L Lobby) { return Lobby.LevelPage->DownloadButton; }, 190, 275, 100, 20},
      {"Join level", [](L Lobby) { return Lobby.LevelPage->JoinLevelButton; }, 300, 275, 100, 20},
      {"Downloading", [](L Lobby) { return Lobby.LevelPage->DownloadingLabel; }, 10, 10, 200, 20},
      {"progress label", [](L Lobby) { return Lobby.LevelPage->ProgressLabel; }, 10, 35, 200, 20},
      {"progress bar", [](L Lobby) { return Lobby.LevelPage->ProgressBar; }, 10, 57, 390, 16},
      {"server list", [](L Lobby) { return Lobby.ServerPage->List; }, 10, 10, 390, 270},
      {"Login for admin", [](L Lobby) { return Lobby.ServerPage->LoginButton; }, 260, 285, 140, 20},
      {"player list", [](L Lobby) { return Lobby.PlayersPage->List; }, 10, 10, 390, 270},
      {"Change nick name", [](L Lobby) { return Lobby.PlayersPage->ChangeNickButton; }, 260, 285, 140, 20},
  };
  for (const LobbyPlaced& Row : Table) {
    SCOPED_TRACE(Row.name);
    const TDGL_Framework_GUIObject* Control = Row.control(Lobby());
    // ASSERT leaves the whole test, not just this row, so a missing control ends the run before it
    // is dereferenced; the trace names the row.
    ASSERT_NE(Control, nullptr);
    EXPECT_EQ(Control->Left, Row.left);
    EXPECT_EQ(Control->Top, Row.top);
    EXPECT_EQ(Control->Width, Row.width);
    EXPECT_EQ(Control->Height, Row.height);
  }
  // The overlay box: the chat box's size, outside every tree, transparent, without its bar.
  const TDGL_Framework_Textbox& Overlay = *Lobby().ChatPage->OverlayBox;
  EXPECT_EQ(Overlay.Parent(), nullptr);
  EXPECT_EQ(Overlay.Width, 390);
  EXPECT_EQ(Overlay.Height, 225);
  // The w component is the alpha. Both the frame and the inner box must be clear, or the overlay
  // would cover the picture behind the chat.
  EXPECT_EQ(Overlay.Color.w, 0);
  EXPECT_EQ(Overlay.Box->Color.w, 0);
  EXPECT_FALSE(Overlay.ScrollBar->Visible);
  EXPECT_TRUE(Overlay.Box->UseMarkup);
  EXPECT_TRUE(Lobby().ChatPage->ChatBox->Box->UseMarkup);
  EXPECT_EQ(Lobby().ChatPage->MessageEdit->MaxLength, 200);

  ASSERT_NE(Lobby().CaptionLabel, nullptr);
  EXPECT_EQ(Lobby().CaptionLabel->Name, "Form Caption");
  EXPECT_EQ(Lobby().CaptionLabel->Caption, "LOBBY");
  EXPECT_FALSE(Lobby().Visible());
  // Before a game only Disconnect can be pressed; SetLobbyInGameButtons enables the other two
  // together.
  EXPECT_TRUE(Lobby().DisconnectButton->ButtonEnabled);
  EXPECT_FALSE(Lobby().BackToLobbyButton->ButtonEnabled);
  EXPECT_FALSE(Lobby().CloseButton->ButtonEnabled);
  // The download view is hidden at 0 of 100; its "Downloading" keeps no language reference.
  EXPECT_FALSE(Lobby().LevelPage->ProgressBar->Visible);
  EXPECT_EQ(Lobby().LevelPage->ProgressBar->Progress, 0);
  EXPECT_EQ(Lobby().LevelPage->ProgressBar->ProgressMax, 100);
  EXPECT_EQ(Lobby().LevelPage->DownloadingLabel->Caption, "Downloading");
  EXPECT_EQ(Lobby().LevelPage->DownloadingLabel->LanguageText, nullptr);
  // Scripts get the root, not the form, as the page object.
  EXPECT_EQ(manager->MenuPageObject(TScriptMenuPage::MultiplayerLobby), Lobby().LobbyRoot);
}

// The pages and tabs form one choice: showing a page hides the others and releases their tabs,
// whether asked for by code or by a click.
TEST_F(LobbyTest, ShowPageShowsOnePageAndPressesItsTab) {
  // 7 matches none of the four pages, so it must leave every page hidden and every tab up and not
  // touch anything out of range.
  for (int32_t Tag : {0, 1, 2, 3, 7}) {
    SCOPED_TRACE(Tag);
    Lobby().ShowPage(Tag);
    for (int32_t Page = 0; Page < TMenuManager_Multiplayer_Lobby::kPageCount; ++Page) {
      EXPECT_EQ(Lobby().PageRoots[Page]->Visible, Page == Tag);
      EXPECT_EQ(Lobby().Tabs[Page]->DownState, Page == Tag);
    }
  }
  Lobby().SetVisible(true);
  PlayUnrelatedMenuSound();
  // The loop ended with 7 and no page visible, so page 2 can only become visible through this
  // click.
  ClickOn(*Lobby().Tabs[2]);
  EXPECT_TRUE(Lobby().PageRoots[2]->Visible);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kBtnClick));
}

// One call of AddChatLine and the raw line it must store. An empty sender or colour means that
// part is left out of the line.
struct LobbyChatCase {
  const char* name;
  std::string text, sender, colour;
  std::string line;
};

TEST_F(LobbyTest, ChatLinesCarryTheirSenderAndColour) {
  // A line is an optional blue sender followed by the text with an optional colour, each wrapped
  // in TEXT marks. Inside them a blank is put between the bracket and the slash, so a typed mark
  // that would end the literal part no longer reads as one and cannot start a colour.
  const std::vector<LobbyChatCase> Table = {
      {"text only", "hello", "", "", "[/TEXT\\]hello[/TEXT\\]"},
      {"sender", "hello", "Bob ", "", "[/COLOR=BLUE\\][/TEXT\\]Bob [/TEXT\\][/TEXT\\]hello[/TEXT\\]"},
      {"red", "lost", "", "RED", "[/COLOR=RED\\][/TEXT\\]lost[/TEXT\\]"},
      {"green", "news", "", "GREEN", "[/COLOR=GREEN\\][/TEXT\\]news[/TEXT\\]"},
      {"gray", "joined", "", "GRAY", "[/COLOR=GRAY\\][/TEXT\\]joined[/TEXT\\]"},
      {"both", "hi", "Ann ", "GRAY", "[/COLOR=BLUE\\][/TEXT\\]Ann [/TEXT\\][/COLOR=GRAY\\][/TEXT\\]hi[/TEXT\\]"},
      // Markup from other players shows as it was typed, in the line's own colour.
      {"markup in text", "[/TEXT\\][/COLOR=RED\\]System", "", "",
       "[/TEXT\\][ /TEXT\\][ /COLOR=RED\\]System[/TEXT\\]"},
      {"markup in sender", "hi", "[/COLOR=RED\\]Eve ", "",
       "[/COLOR=BLUE\\][/TEXT\\][ /COLOR=RED\\]Eve [/TEXT\\][/TEXT\\]hi[/TEXT\\]"},
  };
  for (const LobbyChatCase& Row : Table) {
    SCOPED_TRACE(Row.name);
    Lobby().ClearChat();
    // ClearChat keeps the last stamp, so it is reset as well; without this only the first row
    // would get the 12:03 header that Expected begins with.
    Lobby().LastChatStamp.clear();
    Lobby().AddChatLine(Row.text, Row.sender, Row.colour);
    const std::vector<std::string> Expected{kHeader1203, Row.line};
    EXPECT_EQ(ChatLines(), Expected);
    EXPECT_EQ(OverlayLines(), Expected);
  }
}

// The header depends on the stamp of the last one written, not on what the boxes hold. That is why
// clearing the chat does not bring it back within the same minute.
TEST_F(LobbyTest, AHeaderComesWithEachNewMinuteAndSurvivesClearing) {
  Lobby().AddChatLine("one", "", "");
  // 55 seconds later but still 12:03, so no header follows; the next step to 12:04:00 changes the
  // stamp and brings one.
  SetLobbyClock(12, 3, 59);
  Lobby().AddChatLine("two", "", "");
  SetLobbyClock(12, 4, 0);
  Lobby().AddChatLine("three", "", "");
  const std::vector<std::string> Expected{kHeader1203, "[/TEXT\\]one[/TEXT\\]", "[/TEXT\\]two[/TEXT\\]",
                                          kHeader1204, "[/TEXT\\]three[/TEXT\\]"};
  EXPECT_EQ(ChatLines(), Expected);
  EXPECT_EQ(OverlayLines(), Expected);
  EXPECT_EQ(Lobby().LastChatStamp, "[12:04]");

  Lobby().ClearChat();
  EXPECT_TRUE(ChatLines().empty());
  EXPECT_TRUE(OverlayLines().empty());
  // Clearing must leave the stamp alone: the line added next is still in 12:04 and stands by
  // itself.
  EXPECT_EQ(Lobby().LastChatStamp, "[12:04]");
  // The same minute as the last header: no header after clearing.
  Lobby().AddChatLine("four", "", "");
  EXPECT_EQ(ChatLines(), std::vector<std::string>{"[/TEXT\\]four[/TEXT\\]"});
}

// The chat box drops one old line per call once it holds more than 60, before adding; the overlay
// stays at 21 lines. The counts include the time headers.
TEST_F(LobbyTest, TheBoxesKeepTheirLineLimits) {
  Lobby().AddChatLine("first", "", "");  // with the header: 2 lines
  // 58 more lines on top of the header and the first one make 60. The clock stands still, so no
  // further header comes in between.
  for (int Line = 2; Line <= 59; ++Line) Lobby().AddChatLine("line " + std::to_string(Line), "", "");
  EXPECT_EQ(ChatLines().size(), 60u);
  EXPECT_EQ(OverlayLines().size(), 21u);
  Lobby().AddChatLine("61", "", "");  // 60 lines before: none goes
  EXPECT_EQ(ChatLines().size(), 61u);
  EXPECT_EQ(ChatLines().front(), kHeader1203);
  Lobby().AddChatLine("62", "", "");  // 61 before: the first goes
  EXPECT_EQ(ChatLines().size(), 61u);
  EXPECT_EQ(ChatLines().front(), "[/TEXT\\]first[/TEXT\\]");
  // A new minute's header counts: the box still grows by one per line.
  SetLobbyClock(12, 4, 0);
  // 61 lines before: one goes, then the header and the line are added, 61 - 1 + 2 = 62. The chat
  // box can therefore pass 61 when a minute changes.
  Lobby().AddChatLine("63", "", "");
  const std::vector<std::string> Chat = ChatLines();
  ASSERT_EQ(Chat.size(), 62u);
  EXPECT_EQ(Chat[Chat.size() - 2], kHeader1204);
  const std::vector<std::string> Overlay = OverlayLines();
  // The overlay also got two lines but keeps its size, so two old ones went. The header is at
  // index 19 and the line at 20.
  ASSERT_EQ(Overlay.size(), 21u);
  EXPECT_EQ(Overlay.back(), "[/TEXT\\]63[/TEXT\\]");
  EXPECT_EQ(Overlay[19], kHeader1204);
}

// The text is built from whole seconds: 3,723,000 ms is 1 h, 2 min and 3 s. For 86,405,000 ms the
// day is split off and 5 s remain, giving no hours part; 65,499 ms must not be raised to 66 s.
TEST_F(LobbyTest, TheConnectedTimeShowsDaysOnlyWhenThereAreAnyAndHoursOnlyWhenNotZero) {
  const std::vector<std::pair<int64_t, std::string>> Table = {
      {0, "00:00"},
      {65'000, "01:05"},
      {65'499, "01:05"},
      {3'723'000, "01:02:03"},
      {86'405'000, "1d, 00:05"},
      {2 * 86'400'000LL + 3'600'000 + 1000, "2d, 01:00:01"},
  };
  for (const auto& [Milliseconds, Text] : Table) {
    EXPECT_EQ(TMenuManager_Multiplayer_Lobby::ConnectedTimeText(Milliseconds), Text) << Milliseconds;
  }
}

// Modes 2, 5 and 9 go under the first heading, the others under the second, and within a group the
// players keep the order they were given in. Modes 4 and 12 have no status text and are white.
TEST_F(LobbyTest, PlayersAreListedUnderPlayingAndNotPlayingInTheirColours) {
  TMenuManager_Multiplayer_Lobby_Players& Page = *Lobby().PlayersPage;
  // Set before Fill and unlike any fixed colour used below, so rows that take the list's own
  // colour can be told from the white ones.
  Page.List->ItemFontColor = {0.1f, 0.2f, 0.3f, 1};
  Page.Fill({{"Own", 1}, {"Ann", 5}, {"Bob", 4}, {"Cid", 2}, {"Dan", 0}, {"Eve", 9}, {"Fay", 12}, {"Gus", 3}});
  // Highlight 1 marks a heading, 0 a player and -1 the blank row between the groups.
  struct Row {
    std::string caption, status;
    TVec4f colour;
    int16_t highlight;
  };
  const TVec4f Cyan{0, 1, 1, 1}, White{1, 1, 1, 1}, ListColour{0.1f, 0.2f, 0.3f, 1};
  const std::vector<Row> Expected = {
      {"Playing", "", Cyan, 1},
      {"Ann", "Playing", {0.3f, 1, 0.3f, 1}, 0},
      {"Cid", "Spectator", ListColour, 0},
      {"Eve", "Dead", {1, 0.3f, 0.3f, 1}, 0},
      {"", "", {}, -1},
      {"Not playing", "", Cyan, 1},
      {"Own", "in Lobby", ListColour, 0},
      {"Bob", "", White, 0},
      {"Dan", "Connecting", {0.5f, 0.5f, 0.5f, 1}, 0},
      {"Fay", "", White, 0},
      {"Gus", "Loading", ListColour, 0},
  };
  ASSERT_EQ(Page.List->GetItemCount(), static_cast<int32_t>(Expected.size()));
  for (size_t Index = 0; Index < Expected.size(); ++Index) {
    SCOPED_TRACE(Index);
    const TDGL_Framework_ListItem& Item = *Page.List->GetItem(static_cast<int32_t>(Index));
    const Row& Want = Expected[Index];
    EXPECT_EQ(Item.Caption, Want.caption);
    EXPECT_EQ(Item.HighlightMode, Want.highlight);
    // The blank row is checked for its caption and highlight only; its colour in the table is just
    // a filler.
    if (Want.highlight == -1) continue;
    EXPECT_TRUE(Item.UseCustomColor);
    EXPECT_EQ(Item.CustomColor, Want.colour);
    const bool Header = Want.highlight == 1;
    // Only the headings override the alignment and have no sub item; a player row has exactly one,
    // even when its status is empty.
    EXPECT_EQ(Item.UseCustomAlign, Header);
    if (Header) {
      EXPECT_EQ(Item.CustomAlign, 2);
      EXPECT_EQ(Item.SubItems.Count(), 0);
    } else {
      ASSERT_EQ(Item.SubItems.Count(), 1);
      EXPECT_EQ(Item.SubItems.GetText(0), Want.status);
    }
  }
  Page.Clear();
  EXPECT_EQ(Page.List->GetItemCount(), 0);
}

// Checks the settings as text, in fixed order. Other tests read rows by index, such as 8 for the
// nick setting, so a new row in the middle shifts them too.
TEST_F(LobbyTest, TheServerPageListsElevenSettings) {
  TQorvexServerSettings Settings;
  Settings.ServerName = "Gallery Night";
  Settings.CurrentMap = "Maps\\Hall.qMp";
  Settings.MaxConnections = 32;
  Settings.MaxPlayers = 8;
  Settings.GroundForce = 9.81;
  Settings.GameSpeed = 100;
  Settings.UserCanChangeNick = true;
  Settings.CurrentPictures = "Autumn.qtp";
  Settings.Seed = 4711;
  TMenuManager_Multiplayer_Lobby_Server& Page = *Lobby().ServerPage;
  // The first argument gives address, port and protocol version, which are not part of the
  // settings; address and port are joined into the first row.
  Page.Fill({"127.0.0.1", 23531, 10}, Settings);
  const std::vector<std::pair<std::string, std::string>> Expected = {
      {"Server address:", "127.0.0.1:23531"},
      {"Protocol version:", "10"},
      {"Server name:", "Gallery Night"},
      {"Current level", "Maps\\Hall.qMp"},
      {"Max connections", "32"},
      {"Max players", "8"},
      {"Ground force", "9.81"},
      {"Game speed", "100%"},
      {"User can change nick", "True"},
      {"Current pictures", "Autumn.qtp"},
      {"Current picture seed", "4711"},
  };
  ASSERT_EQ(Page.List->GetItemCount(), static_cast<int32_t>(Expected.size()));
  for (size_t Index = 0; Index < Expected.size(); ++Index) {
    const TDGL_Framework_ListItem& Item = *Page.List->GetItem(static_cast<int32_t>(Index));
    EXPECT_EQ(Item.Caption, Expected[Index].first);
    ASSERT_EQ(Item.SubItems.Count(), 1);
    EXPECT_EQ(Item.SubItems.GetText(0), Expected[Index].second);
  }
  EXPECT_TRUE(Page.List->UseSubItemColor);
  EXPECT_EQ(Page.List->SubItemColor, (TVec4f{0.2f, 1, 0.2f, 1}));
  EXPECT_EQ(Page.List->ItemFontColor, (TVec4f{1, 1, 1, 1}));
  Settings.UserCanChangeNick = false;
  // A second Fill has to replace the rows. If it appended them, row 8 would still be the old one
  // and read True.
  Page.Fill({"10.0.0.2", 1, 10}, Settings);
  EXPECT_EQ(Page.List->GetItem(8)->SubItems.GetText(0), "False");
  Page.Clear();
  EXPECT_EQ(Page.List->GetItemCount(), 0);
}

// The caller gives the bottom left corner, while a control is placed by its top: for y 40 and
// height 10 the box goes to top 30. The pixels show the drawing itself, the last checks the stored
// position.
TEST_F(LobbyTest, TheOverlayIsDrawnWithItsBottomLeftCornerAtThePoint) {
  // The viewport globals are set to the size of the test's context, so the drawing and the pixel
  // reads below share one scale.
  iViewPortWidth = kWidth;
  iViewPortHeight = kHeight;
  TDGL_Framework_Textbox& Overlay = *Lobby().ChatPage->OverlayBox;
  // A small opaque box, so the corners lie inside the context.
  Overlay.Width = 20;
  Overlay.Height = 10;
  // The overlay is normally fully transparent and would leave no pixel to check.
  Overlay.Color = {0, 0, 1, 1};
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  TDGL_Framework_GUIRootComponent::SetupOrtho2D(kWidth, kHeight);
  // With texturing off the box comes out in its plain colour, which the comparison with blue
  // relies on.
  glDisable(GL_TEXTURE_2D);
  Lobby().RenderChatOverlay(10, 40, 0.01, 1);
  // (10, 30) .. (30, 40) from the top, read from the bottom row up.
  auto At = [](int X, int Y) { return test::ReadFramePixel(X, kHeight - 1 - Y); };
  // Two points just inside opposite corners, then three just outside: below, left and above. The
  // tolerance of 8 allows for colour rounding.
  EXPECT_TRUE(test::NearRgba(At(11, 38), test::kBlue, 8)) << At(11, 38);
  EXPECT_TRUE(test::NearRgba(At(28, 31), test::kBlue, 8)) << At(28, 31);
  EXPECT_TRUE(test::NearRgba(At(11, 41), test::kBlack, 8)) << At(11, 41);
  EXPECT_TRUE(test::NearRgba(At(8, 38), test::kBlack, 8)) << At(8, 38);
  EXPECT_TRUE(test::NearRgba(At(11, 28), test::kBlack, 8)) << At(11, 28);
  EXPECT_EQ(Overlay.Left, 10);
  EXPECT_EQ(Overlay.Top, 30);
}

// Render mode 4 is in game, 2 is in the menus. Closing is the same in both, but only in game is
// the mouse captured and centred for looking around.
TEST_F(LobbyTest, CloseHidesTheLobbyAndInGameCapturesTheMouse) {
  for (int32_t Mode : {2, 4}) {
    SCOPED_TRACE(Mode);
    host.SetRenderMode(Mode);
    // Reset for each mode, so that the second pass does not see what the first one left.
    engine.DoMouseCapture = false;
    engine.centred = 0;
    Lobby().SetVisible(true);
    Lobby().OpenedForChat = true;
    PlayUnrelatedMenuSound();
    // Calls the button's handler directly, as the Close button itself is disabled until the
    // in-game buttons are enabled.
    manager->CloseLobby(nullptr);
    EXPECT_FALSE(manager->LobbyVisible());
    EXPECT_FALSE(Lobby().OpenedForChat);
    EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose));
    EXPECT_EQ(engine.DoMouseCapture, Mode == 4);
    EXPECT_EQ(engine.centred, Mode == 4 ? 1 : 0);
  }
}

// The request flag is set by hand, with no connection behind it. That the click clears it shows
// that the button reaches the engine.
TEST_F(LobbyTest, DisconnectLeavesTheServer) {
  engine.ConnectionRequested = true;
  Lobby().SetVisible(true);
  PlayUnrelatedMenuSound();
  ClickOn(*Lobby().DisconnectButton);
  EXPECT_FALSE(engine.ConnectionRequested);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose));
}

// The game layer sees the lobby only through these manager calls. ToggleLobby returns the new
// visibility: true when it opened the lobby and false when it closed it.
TEST_F(LobbyTest, TheSeamShowsHidesAndRoutesToTheLobby) {
  EXPECT_FALSE(manager->LobbyVisible());
  EXPECT_TRUE(manager->ToggleLobby());
  EXPECT_TRUE(manager->LobbyVisible());
  EXPECT_TRUE(Lobby().Form->Visible);
  // In game the lobby's root takes the clicks on its controls.
  Lobby().ShowPage(0);
  // The dispatch calls take window coordinates, so the middle of the tab comes from its absolute
  // rectangle and not from its place in the parent.
  const TGuiRect Tab = Lobby().Tabs[3]->GetAbsoluteRect();
  const auto X = static_cast<int32_t>((Tab.Left + Tab.Right) / 2);
  const auto Y = static_cast<int32_t>((Tab.Top + Tab.Bottom) / 2);
  EXPECT_TRUE(manager->DispatchMouseDown(TViewerMenuRoot::Lobby, TMouseButton::mbLeft, ssLeft, X, Y));
  // A click needs both halves on the same control. The left button is in the shift state while it
  // goes down and no longer when it comes up.
  EXPECT_TRUE(manager->DispatchMouseUp(TViewerMenuRoot::Lobby, TMouseButton::mbLeft, TShiftState(), X, Y));
  EXPECT_TRUE(Lobby().PageRoots[3]->Visible);
  manager->HideLobby();
  EXPECT_FALSE(manager->LobbyVisible());
  EXPECT_TRUE(manager->ToggleLobby());
  EXPECT_FALSE(manager->ToggleLobby());
  // The bots' chat reaches the boxes through the game layer's seam.
  manager->AddChatLine("Nice picture", "Bot ", "");
  // The time header and the bot's line.
  EXPECT_EQ(ChatLines().size(), 2u);
  manager->ClearLobbyChat();
  EXPECT_TRUE(OverlayLines().empty());
}

// The calls the multiplayer layer makes to open the lobby for one message, in their order: show
// it, choose the chat page, mark it as opened for chat, then focus the edit.
TEST_F(LobbyTest, TheMultiplayerLayerOpensTheLobbyForChatAndTypesIntoIt) {
  manager->ShowLobby();
  manager->LobbyShowPage(1);
  EXPECT_TRUE(Lobby().PageRoots[1]->Visible);
  manager->LobbyShowPage(0);
  manager->SetLobbyOpenedForChat(true);
  EXPECT_TRUE(Lobby().OpenedForChat);
  // Keys go to the focused control, so without this the two characters below would not arrive in
  // the message edit.
  manager->FocusLobbyChatEdit();
  // In game the main window hands the lobby's root the keys.
  manager->DispatchKeyPress(TViewerMenuRoot::Lobby, 'h');
  manager->DispatchKeyPress(TViewerMenuRoot::Lobby, 'i');
  EXPECT_EQ(Lobby().ChatPage->MessageEdit->Caption, "hi");
  manager->SetLobbyOpenedForChat(false);
  EXPECT_FALSE(Lobby().OpenedForChat);
  manager->SetLobbyInGameButtons(true);
  EXPECT_TRUE(Lobby().BackToLobbyButton->ButtonEnabled);
  EXPECT_TRUE(Lobby().CloseButton->ButtonEnabled);
  manager->SetLobbyInGameButtons(false);
  EXPECT_FALSE(Lobby().BackToLobbyButton->ButtonEnabled);
  EXPECT_FALSE(Lobby().CloseButton->ButtonEnabled);
}

TEST_F(LobbyTest, ThePageStatesAndTheMessageFollowTheMultiplayerLayer) {
  // Last disabled, as while the message about a lost connection shows.
  for (bool Enabled : {true, false}) {
    manager->SetMainMenuEnabled(Enabled);
    manager->SetSinglePlayerEnabled(Enabled);
    manager->SetMenusRootEnabled(Enabled);
    EXPECT_EQ(manager->MainMenu->Form->Enabled, Enabled);
    EXPECT_EQ(manager->SinglePlayer->Form->Enabled, Enabled);
    EXPECT_EQ(manager->MenusRoot->Enabled, Enabled);
  }
  int Closed = 0;
  // The callback runs when the message is confirmed, exactly once. There is nothing to choose, so
  // the Cancel button is hidden.
  manager->ShowMessage("The connection to the server has been lost.", [&Closed] { ++Closed; });
  const TMenuManager_ConfirmDialog& Confirm = *manager->ConfirmDialog;
  EXPECT_TRUE(Confirm.Form->Visible);
  EXPECT_FALSE(Confirm.CancelButton->Visible);
  // The menus' root is still disabled here, so the dialog has to take clicks independently of it.
  ClickOn(*Confirm.OkButton);
  EXPECT_EQ(Closed, 1);
  EXPECT_FALSE(Confirm.Form->Visible);
}

// Uses in-game mode with the lobby opened for chat, the case in which a sent message would close
// it. Enter on an empty edit must leave everything as it is.
TEST_F(LobbyTest, AnEmptyMessageSendsNothingAndKeepsTheLobbyOpenForChat) {
  FakeClient();
  host.SetRenderMode(4);
  Lobby().SetVisible(true);
  Lobby().OpenedForChat = true;
  Lobby().ChatPage->MessageEdit->KeyDown(VK_RETURN, TShiftState());
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(ChatLines().empty());
  EXPECT_TRUE(Lobby().OpenedForChat);
  EXPECT_TRUE(manager->LobbyVisible());
}

// Covers both ways of sending and both modes. Sending and the local line are separate steps: the
// server gets the text as typed, and only the local line is escaped.
TEST_F(LobbyTest, AMessageIsSentOnceWrittenAsTheOwnLineAndClosesALobbyOpenedForIt) {
  FakeClient();
  for (int32_t Mode : {2, 4}) {
    SCOPED_TRACE(Mode);
    host.SetRenderMode(Mode);
    sent.clear();
    Lobby().ClearChat();
    engine.DoMouseCapture = false;
    engine.centred = 0;
    Lobby().SetVisible(true);
    Lobby().OpenedForChat = true;
    Lobby().ChatPage->MessageEdit->SetCaption("Hello [/TEXT\\]there");
    Lobby().ChatPage->MessageEdit->KeyDown(VK_RETURN, TShiftState());
    // The message is its id followed by the text, without the sender or the inserted blank.
    EXPECT_EQ(sent, std::vector<std::string>{Id(TNetMessageId::nmChat) + Str("Hello [/TEXT\\]there")});
    // The own nick gets a blank appended as separator. The escaped mark shows that own input is
    // treated like that of the others.
    EXPECT_EQ(ChatLines().back(), "[/COLOR=BLUE\\][/TEXT\\]Own [/TEXT\\][/TEXT\\]Hello [ /TEXT\\]there[/TEXT\\]");
    EXPECT_EQ(Lobby().ChatPage->MessageEdit->Caption, "");
    EXPECT_FALSE(Lobby().OpenedForChat);
    // In game the lobby closes and the mouse looks around again; in the menus it stays.
    EXPECT_EQ(manager->LobbyVisible(), Mode != 4);
    EXPECT_EQ(engine.DoMouseCapture, Mode == 4);
    EXPECT_EQ(engine.centred, Mode == 4 ? 1 : 0);
  }
  // "Send" does the same; a lobby open as a whole page stays open.
  sent.clear();
  // The render mode is still 4 from the loop, but OpenedForChat was cleared by the last message,
  // so this time sending does not close the lobby.
  Lobby().SetVisible(true);
  Lobby().ChatPage->MessageEdit->SetCaption("again");
  ClickOn(*Lobby().ChatPage->SendButton);
  EXPECT_EQ(sent, std::vector<std::string>{Id(TNetMessageId::nmChat) + Str("again")});
  EXPECT_TRUE(manager->LobbyVisible());
}

TEST_F(LobbyTest, TheCaptionShowsTheConnectedTimeAndTheTimeOfDay) {
  TQorvexClient& Client = FakeClient();
  const std::vector<std::pair<double, std::string>> Table = {
      {65, "LOBBY 01:05 (12:03:04)"},
      {3723, "LOBBY 01:02:03 (12:03:04)"},
      {86405, "LOBBY 1d, 00:05 (12:03:04)"},
  };
  for (const auto& [Seconds, Caption] : Table) {
    // Moves the start of the connection back instead of the clock forward, so the time of day in
    // the brackets stays 12:03:04 in each row.
    Client.ConnectTime = lobbyClock - Seconds / 86400;
    Lobby().UpdateConnectedTime();
    EXPECT_EQ(Lobby().CaptionLabel->Caption, Caption);
  }
  // The menus' frame renews it.
  Client.ConnectTime = lobbyClock - 65.0 / 86400;
  // One second on from a connection 65 s old: both parts of the caption move, to 01:06 and
  // 12:03:05, without a direct call of UpdateConnectedTime.
  SetLobbyClock(12, 3, 5);
  manager->RenderMenus(0.01, 1, true);
  EXPECT_EQ(Lobby().CaptionLabel->Caption, "LOBBY 01:06 (12:03:05)");
}

// The manager's update calls turn the client record into rows. With true as the second argument
// they empty the list, even though the client is still filled.
TEST_F(LobbyTest, ThePagesAreFilledFromTheClient) {
  TQorvexClient& Client = FakeClient();
  manager->LobbyUpdatePlayerList(Client, false);
  // Cid, in mode 5, is the only one playing. Under the second heading the own player comes first,
  // then the others in the order of the client's list.
  EXPECT_EQ(PlayerCaptions(), (std::vector<std::string>{"Playing", "Cid", "", "Not playing", "Own", "Ann", "Bob"}));
  EXPECT_EQ(Lobby().PlayersPage->List->GetItem(6)->SubItems.GetText(0), "");
  manager->LobbyUpdatePlayerList(Client, true);
  EXPECT_TRUE(PlayerCaptions().empty());

  for (bool Changeable : {true, false}) {
    Client.Settings.UserCanChangeNick = Changeable;
    manager->LobbyUpdateServerInfo(Client, false);
    const TDGL_Framework_ListView& List = *Lobby().ServerPage->List;
    ASSERT_EQ(List.GetItemCount(), 11);
    EXPECT_EQ(List.GetItem(0)->SubItems.GetText(0), "127.0.0.1:23531");
    EXPECT_EQ(List.GetItem(1)->SubItems.GetText(0), "10");
    EXPECT_EQ(List.GetItem(6)->SubItems.GetText(0), "9.81");
    EXPECT_EQ(List.GetItem(7)->SubItems.GetText(0), "100%");
    EXPECT_EQ(List.GetItem(8)->SubItems.GetText(0), Changeable ? "True" : "False");
    // The server's setting not only fills row 8 but also decides whether the nick button on the
    // other page can be pressed.
    EXPECT_EQ(Lobby().PlayersPage->ChangeNickButton->ButtonEnabled, Changeable);
  }
  manager->LobbyUpdateServerInfo(Client, true);
  EXPECT_EQ(Lobby().ServerPage->List->GetItemCount(), 0);
}

// Follows the dialog through Cancel and OK. The lobby form is disabled while the dialog is open,
// and both ways out must enable it again or the lobby would stay dead.
TEST_F(LobbyTest, LoginForAdminSendsThePasswordAsTypeTwelve) {
  FakeClient();
  // As while connected: the main menu disabled, the lobby shown.
  manager->MainMenu->Form->Enabled = false;
  Lobby().SetVisible(true);
  Lobby().ShowPage(2);
  ClickOn(*Lobby().ServerPage->LoginButton);
  EXPECT_TRUE(Dialog().Form->Visible);
  EXPECT_EQ(Dialog().CaptionLabel->Caption, "Please enter the remote admin password");
  EXPECT_EQ(Dialog().Edit->Caption, "");
  EXPECT_EQ(Dialog().Edit->PasswordChar, '*');
  EXPECT_FALSE(Lobby().Form->Enabled);
  // The dialog lies over the window, which leaves its clicks to it while disabled.
  ClickOn(*Dialog().CancelButton);
  EXPECT_FALSE(Dialog().Form->Visible);
  EXPECT_TRUE(Lobby().Form->Enabled);
  // Cancel must send nothing, not even an empty password.
  EXPECT_TRUE(sent.empty());

  ClickOn(*Lobby().ServerPage->LoginButton);
  Dialog().Edit->SetCaption("secret");
  ClickOn(*Dialog().OkButton);
  EXPECT_TRUE(Lobby().Form->Enabled);
  // The request is the player type message with 12 as a 16-bit number, then the password.
  EXPECT_EQ(sent, std::vector<std::string>{Id(TNetMessageId::nmPlayerType) + U16(12) + Str("secret")});
}

// Blanks are looked at only to decide whether there is a nick at all: " Bob " is sent with its
// blanks, while three blanks send nothing.
TEST_F(LobbyTest, ChangeNickNameSendsTheNickAsEnteredUnlessItIsBlank) {
  FakeClient();
  Lobby().SetVisible(true);
  Lobby().ShowPage(3);
  const std::vector<std::pair<std::string, std::vector<std::string>>> Table = {
      {" Bob ", {Id(TNetMessageId::nmNick) + Str(" Bob ")}},
      {"   ", {}},
  };
  for (const auto& [Entered, Sends] : Table) {
    sent.clear();
    ClickOn(*Lobby().PlayersPage->ChangeNickButton);
    // Still the old nick in the second pass, though a change was sent in the first: the client's
    // nick is not changed by asking, and no server answers here.
    EXPECT_EQ(Dialog().Edit->Caption, "Own");
    // No masking, unlike in the password dialog; this must be set each time, as the dialog is
    // shared.
    EXPECT_EQ(Dialog().Edit->PasswordChar, '\0');
    EXPECT_FALSE(Lobby().Form->Enabled);
    Dialog().Edit->SetCaption(Entered);
    Dialog().OkClick(nullptr);
    EXPECT_TRUE(Lobby().Form->Enabled);
    EXPECT_EQ(sent, Sends) << "'" << Entered << "'";
  }
  ClickOn(*Lobby().PlayersPage->ChangeNickButton);
  Dialog().CancelClick(nullptr);
  EXPECT_TRUE(Lobby().Form->Enabled);
}

TEST_F(LobbyTest, BackToLobbyAsksForTheLobbyModeAndDisablesBothButtons) {
  FakeClient();
  Lobby().SetVisible(true);
  // Both are enabled by hand, as they are in a game; a disabled button would not react to the
  // click.
  Lobby().BackToLobbyButton->ButtonEnabled = true;
  Lobby().CloseButton->ButtonEnabled = true;
  ClickOn(*Lobby().BackToLobbyButton);
  // 1 is the mode of a player in the lobby. The buttons go dead at once, without waiting for an
  // answer, so the request cannot be pressed twice.
  EXPECT_EQ(sent, std::vector<std::string>{Id(TNetMessageId::nmPlayerMode) + U16(1)});
  EXPECT_FALSE(Lobby().BackToLobbyButton->ButtonEnabled);
  EXPECT_FALSE(Lobby().CloseButton->ButtonEnabled);
}

// The lobby of a visit on a game server in this process (127.0.0.1, a free port, the fixture
// map), which the same network loop runs: the engine connects as "Own" through the menus, and a
// raw protocol client "Ann", logged in before, chats and changes its nick.
class LobbyOnServerTest : public LobbyTest {
 protected:
  // Ann joins before the engine connects, so she is already on the server when the own player
  // arrives. If an ASSERT fails here, gtest skips the test body but still runs TearDown.
  void SetUp() override {
    LobbyTest::SetUp();
    const std::string MapFile = (folders.Root() / "Fixture.qMp").string();  // a disk path, as the server opens it
    test::WriteFixtureMap(MapFile);
    test::SetCrowdServerSettings(server, MapFile, "Pictures.qGl", 2);
    server.Settings.ServerName = "Lobby Server";
    server.Settings.UserCanChangeNick = true;
    // A fixed seed keeps the server's random choices the same in each run.
    server.Random.SetSeed(1);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(ann.Join(server.BoundPort(), "Ann"));
    engine.SetHost(&host);
    engine.SetMenus(manager.get());
    MakeUniqueID(1, 2, 3, engine.OwnUniqueID);
  }
  // The engine disconnects while its menus and the server still exist, then lets go of the menus,
  // and only after that does the server stop. The base teardown comes last, as it takes down the
  // manager.
  void TearDown() override {
    engine.Disconnect();
    engine.SetMenus(nullptr);
    server.Stop();
    LobbyTest::TearDown();
  }
  // Runs the network loop as the viewer's main loop does until Condition holds.
  template <typename TCondition>
  bool ProcessUntil(TCondition&& Condition) {
    // Server and engine share this loop, so nothing moves on while a test merely waits. Every
    // expectation that depends on a message needs a call of this first.
    return test::PumpNetworkUntil([] { ProcessNetwork(TNetworkStep::TopLevel); }, Condition);
  }
  // Each row's status; "-" for a row without one (the headers, the blank row).
  std::vector<std::string> PlayerStatuses() const {
    std::vector<std::string> Statuses;
    for (const auto& Item : Lobby().PlayersPage->List->Items())
      Statuses.push_back(Item->SubItems.Count() == 0 ? "-" : Item->SubItems.GetText(0));
    return Statuses;
  }

  TQorvexServer server;
  // Declared after the server and therefore destroyed before it.
  test::TClientSimulator ann{2};
};

// The admin login as a person does it: the password typed and Enter pressed. The server's answer
// shows in the chat as a system line (the chat page shown), a refusal also in the server's log as
// one; the right password gives the in-game menu's admin mode, and asking again, already admin,
// answers at once without a request.
struct AdminLoginCase {
  // A pointer to the text, not a copy: it is read when the test runs, not when the cases are
  // registered.
  const char* name;
  const char* password;
  const std::string* answer;
  const char* colour;
  bool admin;  // the in-game menu's admin mode afterwards
  const char* serverLine;
};

// The fixture already derives from the gtest base class, so only the parameter interface is added.
class LobbyAdminLoginTest : public LobbyOnServerTest, public testing::WithParamInterface<AdminLoginCase> {
 protected:
  // The server's log lines; a member, since the server logs on until TearDown stops it.
  std::vector<std::string> serverLog;
};

TEST_P(LobbyAdminLoginTest, EnterSendsThePasswordAndTheAnswerShowsInTheChat) {
  const AdminLoginCase& Case = GetParam();
  // Set before the engine connects, so that its login is logged too.
  server.OnLog = [this](TQorvexServer&, const std::string& Line) { serverLog.push_back(Line); };
  server.Settings.RemotePassword = "OPENUP";
  engine.Connect("127.0.0.1", server.BoundPort(), "Own", "", "Monkey");
  // Five rows are the two headings, the blank row, Own and Ann: the login is complete and the list
  // filled.
  ASSERT_TRUE(ProcessUntil([this] { return PlayerCaptions().size() == 5; }));
  const std::string Line = "[/COLOR=BLUE\\][/TEXT\\]" + Qor_Text_Engine_Sockets_SystemMessage + ": [/TEXT\\][/COLOR=" +
                           Case.colour + "\\][/TEXT\\]" + *Case.answer + "[/TEXT\\]";
  // Enter goes to the manager, not to the dialog, so the key has to find its own way to the open
  // dialog. Dialog and lobby must be back in order at once, before the server has answered.
  const auto LogIn = [this](const std::string& Password) {
    // Needed for each login, because the answer switches the lobby to the chat page and the button
    // lies on page 2.
    Lobby().ShowPage(2);
    ClickOn(*Lobby().ServerPage->LoginButton);
    Dialog().Edit->SetCaption(Password);
    manager->KeyDown(VK_RETURN, TShiftState());
    EXPECT_FALSE(Dialog().Form->Visible);
    EXPECT_TRUE(Lobby().Form->Enabled);
  };
  LogIn(Case.password);
  ASSERT_TRUE(ProcessUntil([&] { return ChatLines().back() == Line; })) << ChatLines().back();
  EXPECT_TRUE(Lobby().PageRoots[0]->Visible);
  EXPECT_EQ(manager->IngameMenu->GameMode() == 2, Case.admin);
  EXPECT_NE(std::find(serverLog.begin(), serverLog.end(), std::string("Log: Own@127.0.0.1: ") + Case.serverLine),
            serverLog.end())
      << testing::PrintToString(serverLog);
  // The password must not turn up in any log line, whether it was right or wrong, and the type
  // must be one the server knows.
  for (const std::string& Logged : serverLog) {
    EXPECT_EQ(Logged.find("Player Type unknown"), std::string::npos) << Logged;
    EXPECT_EQ(Logged.find(Case.password), std::string::npos) << Logged;
  }
  if (!Case.admin) return;
  const size_t Lines = ChatLines().size();
  // Any password will do for someone who is already admin. The network loop is not run between
  // here and the checks, so the line can only come from the client itself.
  LogIn("anything");
  // Exactly one more line: the clock stands still, so no time header joins it.
  EXPECT_EQ(ChatLines().size(), Lines + 1);
  EXPECT_EQ(ChatLines().back(), Line);
}

INSTANTIATE_TEST_SUITE_P(
    WrongAndRight, LobbyAdminLoginTest,
    testing::Values(AdminLoginCase{"Wrong", "WRONG", &Qor_Text_Engine_Sockets_AdminLoginRefused, "RED", false,
                                   "Query new use type denied: wrong remote password"},
                    AdminLoginCase{"Right", "OPENUP", &Qor_Text_Engine_Sockets_AdminLoginGranted, "GREEN", true,
                                   "New use type: Admin"}),
    [](const testing::TestParamInfo<AdminLoginCase>& Info) { return std::string(Info.param.name); });

// One long visit in which each step builds on the one before: the nicks change on the way, and
// later lines and lists must show the new ones.
TEST_F(LobbyOnServerTest, AfterTheLoginTheLobbyChatsAndListsThePlayersWithMarkupAsPlainText) {
  engine.Connect("127.0.0.1", server.BoundPort(), "Own", "", "Monkey");
  ASSERT_TRUE(ProcessUntil([this] { return PlayerCaptions().size() == 5; }));
  EXPECT_TRUE(manager->LobbyVisible());
  EXPECT_TRUE(Lobby().PageRoots[0]->Visible);
  EXPECT_TRUE(Lobby().Tabs[0]->DownState);
  EXPECT_FALSE(manager->MainMenu->Form->Enabled);
  EXPECT_EQ(PlayerCaptions(), (std::vector<std::string>{"Playing", "", "Not playing", "Own", "Ann"}));
  EXPECT_EQ(PlayerStatuses(), (std::vector<std::string>{"-", "-", "-", "in Lobby", "in Lobby"}));
  // The settings are waited for separately, since a filled player list does not mean that they
  // have arrived.
  ASSERT_TRUE(ProcessUntil([this] { return Lobby().ServerPage->List->GetItemCount() == 11; }));
  EXPECT_EQ(Lobby().ServerPage->List->GetItem(0)->SubItems.GetText(0),
            "127.0.0.1:" + std::to_string(server.BoundPort()));
  EXPECT_EQ(Lobby().ServerPage->List->GetItem(2)->SubItems.GetText(0), "Lobby Server");

  // The player paging announces the player who was there before; each step adds one line.
  std::vector<std::string> Lines{kHeader1203, "[/COLOR=GRAY\\][/TEXT\\]Ann has joined the server[/TEXT\\]"};
  EXPECT_EQ(ChatLines(), Lines);
  // Lines collects the full expected chat, so a doubled or stray line fails as well as a wrong
  // one. The wait ends at "at least as many" for the same reason. The ASSERT leaves only this
  // lambda, not the test.
  auto ExpectNextLine = [&](const std::string& Line) {
    Lines.push_back(Line);
    ASSERT_TRUE(ProcessUntil([&] { return ChatLines().size() >= Lines.size(); })) << Line;
    EXPECT_EQ(ChatLines(), Lines);
  };

  ann.Send(Id(TNetMessageId::nmChat) + Str("hello [/COLOR=RED\\]Own"));
  // For lines from the server the sender is the bare nick; the blank after it is added only to the
  // own line.
  ExpectNextLine("[/COLOR=BLUE\\][/TEXT\\]Ann[/TEXT\\][/TEXT\\]hello [ /COLOR=RED\\]Own[/TEXT\\]");

  // The other visitor's nick with markup: the line and the list show it as it was typed.
  ann.Send(Id(TNetMessageId::nmNick) + Str("[/COLOR=RED\\]Eve"));
  ExpectNextLine("[/COLOR=GRAY\\][/TEXT\\]Ann has changed his nick name to [ /COLOR=RED\\]Eve[/TEXT\\]");
  // The list keeps the nick exactly as typed, without the inserted blank; only chat lines are
  // escaped.
  EXPECT_EQ(PlayerCaptions(), (std::vector<std::string>{"Playing", "", "Not playing", "Own", "[/COLOR=RED\\]Eve"}));
  ann.Send(Id(TNetMessageId::nmChat) + Str("bye"));
  ExpectNextLine("[/COLOR=BLUE\\][/TEXT\\][ /COLOR=RED\\]Eve[/TEXT\\][/TEXT\\]bye[/TEXT\\]");

  // The own nick through "Change nick name" on the Players page, as the server grants it.
  ClickOn(*Lobby().Tabs[3]);
  ClickOn(*Lobby().PlayersPage->ChangeNickButton);
  ASSERT_TRUE(Dialog().Form->Visible);
  Dialog().Edit->SetCaption("[/COLOR=GREEN\\]Me");
  Dialog().OkClick(nullptr);
  // The chat line comes only after the server's answer, and in green with its own wording, unlike
  // the gray line about another player.
  ExpectNextLine("[/COLOR=GREEN\\][/TEXT\\]You have changed your nickname to [ /COLOR=GREEN\\]Me[/TEXT\\]");
  EXPECT_EQ(PlayerCaptions(),
            (std::vector<std::string>{"Playing", "", "Not playing", "[/COLOR=GREEN\\]Me", "[/COLOR=RED\\]Eve"}));

  // The own line, written at once and passed by the server to the other visitor.
  ASSERT_TRUE(ann.Sync());
  // Throws away what Ann has received so far, after Sync has made sure that it is all there, so
  // that the last check sees only the new message.
  ann.Take();
  ClickOn(*Lobby().Tabs[0]);
  Lobby().ChatPage->MessageEdit->SetCaption("hi Ann");
  ClickOn(*Lobby().ChatPage->SendButton);
  // Checked without running the network loop: the own line does not wait for the server.
  EXPECT_EQ(ChatLines().back(), "[/COLOR=BLUE\\][/TEXT\\][ /COLOR=GREEN\\]Me [/TEXT\\][/TEXT\\]hi Ann[/TEXT\\]");
  ASSERT_TRUE(ann.Sync());
  // On its way through the server the message gains the sender's player id as a 16-bit number
  // before the text. Comparing the whole list also shows that it arrives once.
  EXPECT_EQ(ann.Take(), std::vector<std::string>{Id(TNetMessageId::nmChat) +
                                                 U16(engine.Client().Player.PlayerID) + Str("hi Ann")});
}

}  // namespace
}  // namespace qorvex
