// The server browser: its window and tabs, the News, Global Chat and Connect pages, and what the
// menu manager does with it, against a fixture master server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "core/local_clock.h"
#include "core/text_trim.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/form.h"
#include "gui/ingame_menu.h"
#include "gui/main_menu.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menus_main_window.h"
#include "gui/server_browser.h"
#include "gui/server_browser_fixture.h"
#include "gui/text_layout.h"
#include "net/game_client.h"
#include "net/master_server.h"
#include "net/server_info_receiver_list.h"
#include "platform/opengl_render_window.h"
#include "platform/virtual_keys.h"
#include "support/fake_master_server.h"
#include "support/master_server_replies.h"
#include "support/net_poll.h"

namespace qorvex {
namespace {

using test::PollNetworkUntil;

using test::BrowserBoxLines;
using test::ServerBrowserConnectTest;
using test::ServerBrowserTest;

// Entry I, counted from 0, gets the date 2008-01-0(I+1) and the title "Title (I+1)", so two texts
// give 2008-01-01 "Title 1" and 2008-01-02 "Title 2". With more than nine texts the day would run
// to three digits. Texts go in between the tags unescaped, so a text must not hold characters that
// would break the reply's markup.
std::string BrowserNewsReply(const std::vector<std::string>& Texts) {
  std::vector<std::string> Entries;
  for (size_t Index = 0; Index < Texts.size(); ++Index) {
    Entries.push_back(test::MasterReplyEntry("NewsData", Index,
                                             "<NewsDate>2008-01-0" + std::to_string(Index + 1) +
                                                 "</NewsDate><NewsTitle>Title " + std::to_string(Index + 1) +
                                                 "</NewsTitle><NewsText>" + Texts[Index] + "</NewsText>"));
  }
  // The announced count comes from the same vector as the entries, so the two agree. An empty
  // vector gives "0" and no entries, which is how a test gets a valid reply without news.
  return test::MasterReply(std::to_string(Texts.size()), Entries);
}

// Plain strings, the date too, so that a test can leave a field empty or fill it with markup that
// a typed field could not hold.
struct BrowserShout {
  std::string id, date, user, text;
};

// An empty field still gets its pair of tags, so the page sees an empty value and not a missing
// element. As with the news, the fields are joined in unescaped.
std::string BrowserShoutReply(const std::vector<BrowserShout>& Shouts) {
  std::vector<std::string> Entries;
  for (size_t Index = 0; Index < Shouts.size(); ++Index) {
    const BrowserShout& Shout = Shouts[Index];
    Entries.push_back(test::MasterReplyEntry("ShoutData", Index,
                                             "<ShoutID>" + Shout.id + "</ShoutID><ShoutDate>" + Shout.date +
                                                 "</ShoutDate><ShoutUser>" + Shout.user +
                                                 "</ShoutUser><ShoutText>" + Shout.text + "</ShoutText>"));
  }
  return test::MasterReply(std::to_string(Shouts.size()), Entries);
}

// One expected position. Left and top are compared with the control's own values, which count from
// its parent: the news list stands at 10, 10 inside a page root at 20, 55. The pointer is borrowed
// from the menu manager, so a row must not outlive it.
struct BrowserControlRect {
  const char* name;
  const TDGL_Framework_GUIObject* control;
  float left, top, width, height;
};

// Checks the browser as it is built, before it is opened or any request has run. Moving a control
// or changing a default text means changing the matching row here.
TEST_F(ServerBrowserTest, LayoutFollowsTheTables) {
  const TMenuManager_ListServers& B = Browser();
  ASSERT_NE(B.Form, nullptr);
  EXPECT_FALSE(B.Form->Visible);
  // The title is found by its place among the form's children, not by a field. The cast gives null
  // if another kind of control stands at that index, so a changed creation order fails at the
  // check below.
  const auto* Caption =
      dynamic_cast<const TDGL_Framework_Label*>(B.Form->Children.GetItem(TMenuManager_Base::kFormCaptionIndex));
  ASSERT_NE(Caption, nullptr);
  EXPECT_EQ(Caption->Caption, "MULTIPLAYER");
  // Listed from left to right. The tag names the page and differs from the position: Global Chat
  // is at index 1 but has tag 4, Connect is at index 5 but has tag 2. ShowPage takes the tag,
  // while Tabs and PageRoots are read by index.
  const struct {
    const char* caption;
    int32_t tag;
  } Tabs[] = {{"News", -1}, {"Global Chat", 4}, {"Lan", 0}, {"Internet", 1}, {"Favorites", 3}, {"Connect", 2}};
  std::vector<BrowserControlRect> Rects = {
      {"form", B.Form, 80, 25, 640, 550},  // centred in 800 x 600
      {"close", B.CloseButton, 520, 520, 100, 20},
      {"clock", B.ClockLabel, 20, 520, 150, 20},
      {"news list", News().List, 10, 10, 580, 110},
      {"article", News().Article, 10, 125, 580, 294},
      {"news status", News().Status, 190, 257, 200, 20},
      {"news refresh", News().RefreshButton, 490, 425, 100, 20},
      {"shout title", Shout().TitleLabel, 10, 10, 200, 20},
      {"shout box", Shout().ShoutBox, 10, 25, 580, 350},
      {"shout refresh", Shout().RefreshButton, 480, 380, 100, 20},
      {"enter message", Shout().EnterLabel, 10, 405, 100, 20},
      {"message edit", Shout().MessageEdit, 10, 425, 465, 20},
      {"send", Shout().SendButton, 480, 425, 100, 20},
      {"host label", Connect().HostLabel, 10, 10, 200, 20},
      {"port label", Connect().PortLabel, 10, 35, 200, 20},
      {"password label", Connect().PasswordLabel, 10, 60, 200, 20},
      {"host edit", Connect().HostEdit, 210, 10, 250, 20},
      {"port edit", Connect().PortEdit, 210, 35, 80, 20},
      {"password edit", Connect().PasswordEdit, 210, 60, 250, 20},
      {"add to favorites", Connect().AddToFavoritesButton, 155, 90, 130, 20},
      {"connect", Connect().ConnectButton, 294, 90, 100, 20},
      {"status box", Connect().StatusBox, 50, 120, 510, 320},
  };
  // Tabs stand 100 apart from 20 on, so "Lan" at index 2 is expected at 220. The page roots share
  // one rectangle, which is why showing a page has to hide the others.
  for (size_t Index = 0; Index < TMenuManager_ListServers::kTabCount; ++Index) {
    ASSERT_NE(B.Tabs[Index], nullptr);
    EXPECT_EQ(B.Tabs[Index]->Caption, Tabs[Index].caption);
    EXPECT_EQ(B.Tabs[Index]->Tag, Tabs[Index].tag);
    Rects.push_back({Tabs[Index].caption, B.Tabs[Index], 20 + 100 * static_cast<float>(Index), 30, 100, 20});
    Rects.push_back({"page root", B.PageRoots[Index], 20, 55, 600, 460});
  }
  for (const BrowserControlRect& Rect : Rects) {
    // Stops the test at a control that was not made, since the lines below read through the
    // pointer. The sizes are whole numbers, which a float holds exactly, so plain equality is
    // enough.
    ASSERT_NE(Rect.control, nullptr) << Rect.name;
    EXPECT_EQ(Rect.control->Left, Rect.left) << Rect.name;
    EXPECT_EQ(Rect.control->Top, Rect.top) << Rect.name;
    EXPECT_EQ(Rect.control->Width, Rect.width) << Rect.name;
    EXPECT_EQ(Rect.control->Height, Rect.height) << Rect.name;
  }
  // Columns, texts and settings.
  ASSERT_EQ(News().List->GetColumnCount(), 2);
  EXPECT_EQ(News().List->GetColumn(0)->Caption, "Date");
  EXPECT_EQ(News().List->GetColumn(0)->Width, 130);
  EXPECT_EQ(News().List->GetColumn(1)->Caption, "Title");
  EXPECT_EQ(News().List->GetColumn(1)->Width, 420);
  EXPECT_TRUE(News().Article->Box->WordWrap);
  EXPECT_EQ(News().Status->Caption, "Requesting list ...");
  EXPECT_EQ(News().Status->TextColor, (TVec4f{1, 0, 0, 1}));
  EXPECT_FALSE(News().Status->Visible);
  EXPECT_EQ(Shout().TitleLabel->Caption, "Shout Box");
  EXPECT_TRUE(Shout().ShoutBox->Box->UseMarkup);
  EXPECT_TRUE(Shout().ShoutBox->Box->WordWrap);
  EXPECT_EQ(Shout().MessageEdit->MaxLength, 200);
  EXPECT_EQ(Connect().HostEdit->Caption, "127.0.0.1");
  EXPECT_EQ(Connect().PortEdit->Caption, "16784");
  EXPECT_EQ(Connect().PasswordEdit->PasswordChar, '*');
  EXPECT_EQ(Connect().AddToFavoritesButton->Tag, 3);
  EXPECT_FALSE(Connect().StatusBox->ScrollBar->Visible);
}

// Goes through the tags in tab order with the form still hidden, so switching pages must not
// depend on the browser being open.
TEST_F(ServerBrowserTest, ShowPageShowsOneRootAndPressesItsTab) {
  for (const int32_t Tag : {-1, 4, 0, 1, 3, 2}) {
    Browser().ShowPage(Tag);
    int Visible = 0;
    for (size_t Index = 0; Index < TMenuManager_ListServers::kTabCount; ++Index) {
      const bool Shown = Browser().PageRoots[Index]->Visible;
      Visible += Shown ? 1 : 0;
      EXPECT_EQ(Shown, Browser().Tabs[Index]->Tag == Tag) << Tag;
      EXPECT_EQ(Browser().Tabs[Index]->DownState, Shown) << Tag;
    }
    // The comparison in the loop would also hold if no tab had the tag and no page was shown; the
    // count rules that out.
    EXPECT_EQ(Visible, 1) << Tag;
  }
  // A tab click plays the click sound and shows its page.
  Browser().SetVisible(true);
  // Another sound goes first, so that the check after the click depends on what the click itself
  // plays.
  PlayUnrelatedMenuSound();
  ClickOn(*Browser().Tabs[1]);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kBtnClick));
  EXPECT_TRUE(Browser().PageRoots[1]->Visible);
  // The loop ended on tag 2, the Connect page at index 5, so this shows that the click hid the
  // page that was open before.
  EXPECT_FALSE(Browser().PageRoots[5]->Visible);
}

TEST_F(ServerBrowserTest, NewsFillTheListAndTheArticle) {
  master.Answer({BrowserNewsReply({"First line\r\nSecond line", "Other text"})});
  // Leaves old text in red, the state a failed request ends in, so that the checks after the
  // refresh prove both are reset.
  TMenuManager_Base::FillTextbox(*News().Article, "old");
  News().Article->Box->TextColor = {1, 0, 0, 1};
  News().RefreshClick(nullptr);
  // The status shows at once, before any answer.
  EXPECT_TRUE(News().Status->Visible);
  EXPECT_EQ(News().List->GetItemCount(), 0);
  EXPECT_EQ(News().Article->Box->Lines.Count(), 0u);
  EXPECT_EQ(News().Article->Box->TextColor, (TVec4f{1, 1, 1, 1}));

  // The rows come with the answer. The first one is then selected without a click and the article
  // follows it; the CR LF inside its text becomes a line break in the box.
  ASSERT_TRUE(PollNetworkUntil([this] { return News().List->GetItemCount() == 2; }));
  EXPECT_EQ(News().List->GetItem(0)->Caption, "2008-01-01");
  EXPECT_EQ(News().List->GetItem(0)->SubItems.GetText(0), "Title 1");
  EXPECT_EQ(News().List->ItemIndex, 0);
  EXPECT_EQ(BrowserBoxLines(*News().Article), (std::vector<std::string>{"First line", "Second line"}));
  EXPECT_FALSE(News().Status->Visible);

  // A click on the second row shows its text.
  Browser().SetVisible(true);
  // The mouse calls take window positions, while the list's own Left and Top count from its page,
  // hence the absolute rectangle.
  const TGuiRect List = News().List->GetAbsoluteRect();
  const auto X = static_cast<int32_t>(List.Left + 50);
  // Rows start below the header, so one and a half row steps further down is the middle of the
  // second row: row 0 takes the first step, row 1 the next.
  const auto Y = static_cast<int32_t>(List.Top + TDGL_Framework_ListView::kHeaderHeight +
                                      TDGL_Framework_ListView::kRowStep * 1.5f);
  manager->MouseDown(TMouseButton::mbLeft, ssLeft, X, Y);
  manager->MouseUp(TMouseButton::mbLeft, TShiftState(), X, Y);
  EXPECT_EQ(News().List->ItemIndex, 1);
  EXPECT_EQ(BrowserBoxLines(*News().Article), (std::vector<std::string>{"Other text"}));
}

TEST_F(ServerBrowserTest, NewsReplyWithoutItemsKeepsTheStatus) {
  master.Answer({BrowserNewsReply({})});
  bool Finished = false;
  // The status line is visible both before and after an empty answer, so it can't tell when the
  // request is over. The finish event is waited for instead.
  News().MasterServer->OnFinished = [&Finished](TQorvexMasterServer&) { Finished = true; };
  News().RefreshClick(nullptr);
  ASSERT_TRUE(PollNetworkUntil([&Finished] { return Finished; }));
  EXPECT_EQ(News().List->GetItemCount(), 0);
  EXPECT_TRUE(News().Status->Visible);
}

TEST_F(ServerBrowserTest, UnreachableMasterServerShowsTheRedLine) {
  // Two ways to fail: a port where nothing listens, and no main window to take the address from.
  // The order matters, since the second round destroys the window that the first one changes.
  for (const bool WithMainWindow : {true, false}) {
    if (WithMainWindow) {
      mainWindow->Config().MasterServer.Port = test::ClosedLoopbackPort();
    } else {
      mainWindow.reset();  // no address: the request cannot start
    }
    // A row put in for this round, so that the empty list below proves that a failing refresh
    // clears it as well.
    News().AddListItem(*News().List, "old", {"row", "text"}, {}, nullptr);
    News().RefreshClick(nullptr);
    // Hiding the status marks the end of the attempt in both rounds, whether the connection fails
    // later or the request could not start.
    ASSERT_TRUE(PollNetworkUntil([this] { return !News().Status->Visible; })) << WithMainWindow;
    EXPECT_EQ(News().List->GetItemCount(), 0) << WithMainWindow;
    EXPECT_EQ(BrowserBoxLines(*News().Article), (std::vector<std::string>{Qor_Text_Menu_Servers_News_NoMasterServer}))
        << WithMainWindow;
    EXPECT_EQ(News().Article->Box->TextColor, (TVec4f{1, 0, 0, 1})) << WithMainWindow;
  }
}

// The four shouts cover a full entry, a missing date, a missing user and fields that hold markup
// tags themselves.
TEST_F(ServerBrowserTest, ShoutsBecomeMarkupLines) {
  master.Answer({BrowserShoutReply({{"1", "2008-01-02", "Ann", "Hello all"},
                             {"2", "", "Bob", "no date"},
                             {"3", "2008-01-03", "", "no user"},
                             {"4", "/TEXT\\]", "[/COLOR=GREEN\\]Eve", "a[/TEXT\\]b[/COLOR=RED\\]c"}})});
  PlayUnrelatedMenuSound();
  Shout().Refresh();
  ASSERT_TRUE(PollNetworkUntil([this] { return Shout().ShoutBox->Box->Lines.Count() == 4; }));
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kMultiNewChatMsg));
  const std::vector<std::string> Lines = Shout().ShoutBox->Box->Lines.Texts();
  // The date goes in brackets with a blank after it, in red; the user follows in blue and the text
  // has no colour of its own. An empty field drops out together with its colour tag: the second
  // line starts at the blue user, the third goes from the date straight to the text.
  EXPECT_EQ(Lines[0], "[/COLOR=RED\\][/TEXT\\][2008-01-02] [/TEXT\\][/COLOR=BLUE\\][/TEXT\\]Ann[/TEXT\\]"
                      "[/TEXT\\]Hello all[/TEXT\\]");
  EXPECT_EQ(Lines[1], "[/COLOR=BLUE\\][/TEXT\\]Bob[/TEXT\\][/TEXT\\]no date[/TEXT\\]");
  EXPECT_EQ(Lines[2], "[/COLOR=RED\\][/TEXT\\][2008-01-03] [/TEXT\\][/TEXT\\]no user[/TEXT\\]");

  // Tags inside a shout show literally, each field one segment in its own colour.
  const TMarkupLine Red = ParseMarkupLine("[/COLOR=RED\\][/TEXT\\]x[/TEXT\\]");
  const TMarkupLine Blue = ParseMarkupLine("[/COLOR=BLUE\\][/TEXT\\]x[/TEXT\\]");
  const TMarkupLine Hostile = ParseMarkupLine(Lines[3]);
  // Date, user and text. A tag from a field that still worked as one would split a segment or
  // change its colour.
  ASSERT_EQ(Hostile.Segments.size(), 3u);
  // The date "/TEXT\]" is harmless alone, but the bracket put before it would complete a tag. The
  // blank after "[" breaks it, so tags must be broken up after the brackets are added, not before.
  EXPECT_EQ(Hostile.Segments[0].Text, "[ /TEXT\\]] ");
  EXPECT_EQ(Hostile.Segments[0].Color, Red.Segments[0].Color);
  EXPECT_EQ(Hostile.Segments[1].Text, "[ /COLOR=GREEN\\]Eve");
  EXPECT_EQ(Hostile.Segments[1].Color, Blue.Segments[0].Color);
  EXPECT_EQ(Hostile.Segments[2].Text, "a[ /TEXT\\]b[ /COLOR=RED\\]c");
  EXPECT_FALSE(Hostile.Segments[2].HasColor);
}

TEST_F(ServerBrowserTest, ShoutBoxKeepsAtMost241Lines) {
  for (int32_t ID = 1; ID <= 300; ++ID) {
    // Shouts go straight into the master server object's shout box, without a request. The limit
    // is checked after each one, so the box may not grow past it even for a moment.
    Shout().MasterServer->ShoutBox().AddShout(ID, "d", "u", "line " + std::to_string(ID), true);
    ASSERT_LE(Shout().ShoutBox->Box->Lines.Count(), 241u);
  }
  EXPECT_EQ(Shout().ShoutBox->Box->Lines.Count(), 241u);
  EXPECT_NE(Shout().ShoutBox->Box->Lines.Texts().back().find("line 300"), std::string::npos);
}

// The button and the Enter key must do the same: empty the edit, play the sound and post one
// request.
TEST_F(ServerBrowserTest, SendAndEnterPostTheMessage) {
  manager->SetPlayerName("Tester");
  Browser().SetVisible(true);
  Browser().ShowPage(TMenuManager_ListServers::kShoutTag);
  for (const bool ByEnter : {false, true}) {
    // The fixture keeps its requests across both rounds, so each round counts from where it began.
    const size_t Before = master.Requests().size();
    PlayUnrelatedMenuSound();
    if (ByEnter) {
      ClickOn(*Shout().MessageEdit);
      for (const char Key : std::string("Hi there")) manager->KeyPress(Key);
      // Enter arrives as a key press and as a character, the way a keyboard delivers it. The two
      // together must send the message once.
      manager->KeyDown(VK_RETURN, TShiftState());
      manager->KeyPress('\r');
    } else {
      Shout().MessageEdit->SetCaption("Hi there");
      ClickOn(*Shout().SendButton);
    }
    // Checked before any polling: the edit empties on sending, without waiting for the server.
    EXPECT_EQ(Shout().MessageEdit->Caption, "") << ByEnter;
    EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefWarning)) << ByEnter;
    ASSERT_TRUE(PollNetworkUntil([&] { return master.Requests().size() == Before + 1; })) << ByEnter;
    const std::string& Request = master.Requests().back();
    EXPECT_EQ(Request.rfind("POST /server/shoutbox.php", 0), 0u) << ByEnter;
    // Letters are percent-encoded too, byte by byte in hex: "T" is %54, "e" is %65, and the blank
    // in the message is %20.
    EXPECT_NE(Request.find("username=%54%65%73%74%65%72"), std::string::npos) << Request;
    EXPECT_NE(Request.find("message=%48%69%20%74%68%65%72%65"), std::string::npos) << Request;
  }
  // A blank text posts nothing: no connection is even opened.
  const size_t Connections = master.Connections();
  Shout().MessageEdit->SetCaption("   ");
  ClickOn(*Shout().SendButton);
  PollNetwork();
  // Polling comes first, so that a connection started by mistake has the chance to be counted.
  // Connections are compared because one would show before its request is complete.
  EXPECT_EQ(master.Connections(), Connections);
}

TEST_F(ServerBrowserTest, ConnectMessagesGatherUntilEmptied) {
  Browser().ShowConnectMessage("Connecting ...", false);
  Browser().ShowConnectMessage("Second", false);
  const TDGL_Framework_Textbox& Box = *Connect().StatusBox;
  EXPECT_EQ(BrowserBoxLines(Box), (std::vector<std::string>{"Connecting ...", "Second"}));
  // The colour belongs to the whole box and not to a line, so the error added next turns the
  // earlier messages red too.
  EXPECT_EQ(Box.Box->TextColor, (TVec4f{0, 1, 0, 1}));
  Browser().ShowConnectMessage("Refused", true);
  EXPECT_EQ(Box.Box->Lines.Count(), 3u);
  EXPECT_EQ(Box.Box->TextColor, (TVec4f{1, 0, 0, 1}));
  EXPECT_FALSE(Box.ScrollBar->Visible);
  // The seam the engine and the main window call.
  static_cast<TGameHud&>(*manager).ShowConnectMessage("", false);
  // An empty message clears the box instead of adding a blank line.
  EXPECT_EQ(Box.Box->Lines.Count(), 0u);
}

// An empty host would be an error with an engine present. Without one the click must return before
// it checks the fields or empties the box, so the old message stays.
TEST_F(ServerBrowserTest, ConnectWithoutEngineDoesNothing) {
  Browser().ShowConnectMessage("kept", false);
  Connect().HostEdit->SetCaption("");
  Connect().ConnectClick(nullptr);
  EXPECT_EQ(BrowserBoxLines(*Connect().StatusBox), (std::vector<std::string>{"kept"}));
}

TEST_F(ServerBrowserConnectTest, ChecksHostAndPortBeforeConnecting) {
  // Blanks count as no host, an empty port has its own text, and letters or a number outside 0 to
  // 65535 share another. Both ends of the range connect, and a blank before the number is
  // accepted.
  const struct {
    std::string host, port;
    const std::string* error;  // nil: connects
  } Cases[] = {
      {"", "16784", &Qor_Text_Menu_Servers_Connect_FmtError_Host},
      {"  ", "16784", &Qor_Text_Menu_Servers_Connect_FmtError_Host},
      {"127.0.0.1", "", &Qor_Text_Menu_Servers_Connect_FmtError_Port},
      {"127.0.0.1", "abc", &Qor_Text_Menu_Servers_Connect_FmtError_Porti},
      {"127.0.0.1", "-1", &Qor_Text_Menu_Servers_Connect_FmtError_Porti},
      {"127.0.0.1", "65536", &Qor_Text_Menu_Servers_Connect_FmtError_Porti},
      {"127.0.0.1", "0", nullptr},
      {"127.0.0.1", " 65535", nullptr},
  };
  for (const auto& Case : Cases) {
    const std::string Name = Case.host + ":" + Case.port;
    // Each round starts disconnected, in game mode 0, with an in-game page shown and an old
    // message in the box. Otherwise a result left by the round before could pass for this one.
    engine->Disconnect();
    manager->IngameMenu->SetGameMode(0);
    manager->IngameMenu->ShowPage(manager->IngameMenu->Pages().front()->TabTag);
    Browser().ShowConnectMessage("earlier", false);
    Connect().HostEdit->SetCaption(Case.host);
    Connect().PortEdit->SetCaption(Case.port);
    PlayUnrelatedMenuSound();
    Connect().ConnectClick(nullptr);
    if (Case.error != nullptr) {
      // Exactly one line: the click removes "earlier" before it writes the error.
      EXPECT_EQ(BrowserBoxLines(*Connect().StatusBox), (std::vector<std::string>{*Case.error})) << Name;
      EXPECT_EQ(Connect().StatusBox->Box->TextColor, (TVec4f{1, 0, 0, 1})) << Name;
      EXPECT_TRUE(Plays(default_playlists::kDefError)) << Name;
      EXPECT_FALSE(engine->ConnectionRequested) << Name;
      EXPECT_EQ(manager->IngameMenu->GameMode(), 0) << Name;
      continue;
    }
    EXPECT_EQ(Connect().StatusBox->Box->Lines.Count(), 0u) << Name;
    EXPECT_EQ(manager->IngameMenu->GameMode(), 1) << Name;
    // The first page was shown above, so this proves that connecting hides the in-game menu's
    // pages.
    for (const TMenuManager_IngameMenu_Page* Page : manager->IngameMenu->Pages()) {
      EXPECT_FALSE(Page->PageRoot->Visible) << Name << " " << Page->TabTag;
    }
    EXPECT_TRUE(engine->ConnectionRequested) << Name;
    const TQorvexClient& Client = engine->Client();
    EXPECT_EQ(Client.Host, "127.0.0.1") << Name;
    // Reading the value without a check is fine here, as the refused ports have left the loop
    // already. For " 65535" it gives 65535.
    EXPECT_EQ(Client.Port, *ConnectPortValue(Case.port)) << Name;
    EXPECT_EQ(Client.Player.Nick, "Tester") << Name;
    EXPECT_EQ(Client.Player.ModelName, "Monkey") << Name;
    EXPECT_EQ(Client.GamePassword, "secret") << Name;
  }
}

TEST_F(ServerBrowserTest, JoinGameShowsTheBrowserAndRequestsOnce) {
  OpenBrowser();
  EXPECT_TRUE(Browser().Visible());
  EXPECT_FALSE(manager->MainMenu->Form->Enabled);
  EXPECT_TRUE(News().Status->Visible);
  // The two requests may arrive in either order, so the test waits for both and then counts them
  // by their paths.
  ASSERT_TRUE(PollNetworkUntil([this] { return master.Requests().size() == 2; }));
  EXPECT_EQ(RequestsStartingWith("GET /server/receivesnews.php"), 1u);
  EXPECT_EQ(RequestsStartingWith("GET /server/shoutbox.php"), 1u);
  EXPECT_EQ(manager->MenuPageObject(TScriptMenuPage::ListServers), Browser().Root);

  // The close button and Escape must end alike: browser hidden, main menu enabled again, closing
  // sound played. The browser is opened again at the end of a round, so that the next way has
  // something to close.
  for (const bool ByEscape : {false, true}) {
    PlayUnrelatedMenuSound();
    if (ByEscape) {
      manager->MenuEscape();
    } else {
      ClickOn(*Browser().CloseButton);
    }
    EXPECT_FALSE(Browser().Visible()) << ByEscape;
    EXPECT_TRUE(manager->MainMenu->Form->Enabled) << ByEscape;
    EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose)) << ByEscape;
    EXPECT_FALSE(manager->ConfirmDialog->Form->Visible) << ByEscape;  // no quit question
    OpenBrowser();
    EXPECT_TRUE(Browser().Visible());
  }
  // Opened again: nothing more requested.
  PollNetwork();
  // By now the browser has been opened three times, yet the count is still the two connections of
  // the first opening.
  EXPECT_EQ(master.Connections(), 2u);
  // What the engine asks.
  TGameHud& Hud = *manager;
  EXPECT_TRUE(Hud.ServerBrowserVisible());
  Hud.HideServerBrowser();
  EXPECT_FALSE(Hud.ServerBrowserVisible());
  EXPECT_FALSE(Browser().Visible());
}

TEST_F(ServerBrowserTest, MenuFramesShowTheClockAndRefreshShouts) {
  manager->RenderMenus(0.01, 1, true);
  EXPECT_EQ(Browser().ClockLabel->Caption, "12:03:04");
  // 61 seconds take 12:03:04 to 12:04:05, so the minute has to change along with the seconds.
  Advance(61);
  manager->RenderMenus(0.01, 2, false);
  EXPECT_EQ(Browser().ClockLabel->Caption, "12:03:04");  // not in render mode 2
  manager->RenderMenus(0.01, 2, true);
  EXPECT_EQ(Browser().ClockLabel->Caption, "12:04:05");

  // Hidden: no refresh, however long.
  manager->RenderMenus(0.01, 3, true);
  // The clock has already moved by more than the 20 seconds of the refresh, so it is being hidden
  // that holds the request back.
  PollNetwork();
  EXPECT_EQ(master.Connections(), 0u);
  // Shown: every 20 s.
  Browser().SetVisible(true);
  // This request sets the start of the interval. The clock moves by hand, so the time spent
  // waiting for the network does not count.
  Shout().Refresh();
  ASSERT_TRUE(PollNetworkUntil([this] { return master.Requests().size() == 1; }));
  // 19 seconds and then 21, one on either side of the limit. Times are fractions of a day in a
  // double, so a step of exactly 20 could round either way.
  Advance(19);
  manager->RenderMenus(0.01, 4, true);
  PollNetwork();
  EXPECT_EQ(master.Connections(), 1u);
  Advance(2);
  manager->RenderMenus(0.01, 5, true);
  ASSERT_TRUE(PollNetworkUntil([this] { return master.Requests().size() == 2; }));
  EXPECT_EQ(RequestsStartingWith("GET /server/shoutbox.php"), 2u);
}

TEST_F(ServerBrowserTest, UpdateReleasesAnEndedQueryList) {
  auto List = TQorvexServerInfoReceiverList::Create();
  bool Asked = false;
  const uint16_t Closed = test::ClosedLoopbackPort();
  // Gives one address, at a port that refuses, and leaves host and port untouched on later calls,
  // so the list has a single query that ends soon.
  List->OnNeedAddress = [&Asked, Closed](TQorvexServerInfoReceiverList&, std::string& Host, uint16_t& Port) {
    if (Asked) return;
    Asked = true;
    Host = "127.0.0.1";
    Port = Closed;
  };
  // The handler gives up the browser's reference, which is what frees the list once its queries
  // are done.
  List->OnAllDone = [this](TQorvexServerInfoReceiverList&) {
    Browser().QueryLists[TMenuManager_ListServers::kLanList].reset();
  };
  Browser().QueryLists[TMenuManager_ListServers::kLanList] = List;
  // A weak pointer lets the test watch the list without keeping it alive. The test's own reference
  // is dropped after the start, which leaves the list to the browser's slot.
  const std::weak_ptr<TQorvexServerInfoReceiverList> Watch = List;
  List->Start();
  List.reset();
  Browser().Update(0);  // a clean-up while the query runs: the next one half a second later
  ASSERT_TRUE(PollNetworkUntil([&Watch] { return Watch.lock()->RunningCount() == 0; }));
  // The query has ended, but the list stays until the next clean-up is due. 0.4 seconds is before
  // the half second, and the further 0.2 makes 0.6, which is past it.
  Advance(0.4);
  Browser().Update(0);
  EXPECT_NE(Browser().QueryLists[TMenuManager_ListServers::kLanList], nullptr);
  Advance(0.2);
  Browser().Update(0);
  EXPECT_EQ(Browser().QueryLists[TMenuManager_ListServers::kLanList], nullptr);
  EXPECT_TRUE(Watch.expired());
}

TEST_F(ServerBrowserTest, FreedWhileANewsRequestRuns) {
  // The fixture keeps the connection open and holds its answer back, so the request is still
  // running when the menus go, and a close can only come from the client.
  master.Answer({BrowserNewsReply({"text"})}, test::TFakeMasterServer::TEnding::StayOpen);
  master.HoldPieces(true);
  News().RefreshClick(nullptr);
  ASSERT_TRUE(PollNetworkUntil([this] { return master.Requests().size() == 1; }));
  // Destroys the browser and its news page in the middle of the request. Waiting for the request
  // to arrive first makes sure that there is one to break off.
  manager.reset();
  master.ReleasePiece();
  ASSERT_TRUE(PollNetworkUntil([this] { return master.ClosedByClient() == 1; }));
  // One more round of network events, so that a callback still pointing at the freed page would
  // run here, inside the test.
  PollNetwork();
}

}  // namespace
}  // namespace qorvex
