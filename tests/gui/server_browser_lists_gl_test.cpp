// The server browser's Lan, Internet and Favorites lists: rows and their query colours, sorting,
// the LAN search against a game server hosted in process, the master server's list, favourites,
// the details with the map preview, joining, ports and lifetimes. Game servers are fakes on
// 127.0.0.1 that answer the query (1, then 28 or 29) or the real server of the hosting library.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/folders.h"
#include "core/language_texts.h"
#include "gui/menu_input_dialog.h"
#include "gui/menu_preview_fixture.h"
#include "gui/server_browser_fixture.h"
#include "gui/server_browser_lists.h"
#include "net/game_client.h"
#include "net/net_loop.h"
#include "net/scripted_info_server.h"
#include "net/server_info_answer_bytes.h"
#include "net/server_info_receiver_list.h"
#include "platform/disk_path.h"
#include "platform/main_thread_queue.h"
#include "server/qorvex_server.h"
#include "support/fake_master_server.h"
#include "support/map_fixture.h"
#include "support/master_server_replies.h"
#include "support/net_poll.h"
#include "support/scoped_command_line.h"
#include "support/udp_test_socket.h"
#include "support/viewer_crowd.h"

namespace qorvex {
namespace {

using test::PollNetworkUntil;
using test::TInfoServerScript;
using test::TScriptedInfoServer;
using test::TServerInfoAnswer;
using TFamily = TMenuManager_ListServers_Family;

// The sub-items of a row.
std::vector<std::string> RowTexts(const TDGL_Framework_ListItem& Row) {
  // Sub-item order is map, gallery, players, ping, address, port, and then "PW" only on a row that
  // needs a password. A row therefore has six texts or seven, and comparing the whole vector also
  // checks that count.
  std::vector<std::string> Texts;
  for (int32_t Index = 0; Index < Row.SubItems.Count(); ++Index) Texts.push_back(Row.SubItems.GetText(Index));
  return Texts;
}

std::vector<std::string> RowCaptions(const TDGL_Framework_ListView& List) {
  std::vector<std::string> Captions;
  for (const auto& Row : List.Items()) Captions.push_back(Row->Caption);
  return Captions;
}

// A server entry of the master server's list at 127.0.0.1.
std::string LoopbackServerEntry(size_t Index, const std::string& Name, uint16_t Port, bool Password) {
  // Map and gallery are fixed to "Listed.*" and differ from what the fake game servers answer
  // ("hall.qMp", "spring.qgl"), so a row's texts show whether they came from the master server's
  // list or from the server's own answer.
  return test::MasterReplyEntry("ServerData", Index,
                                "<ServerName>" + Name + "</ServerName><ServerAddress>127.0.0.1</ServerAddress>" +
                                    "<ServerPort>" + std::to_string(Port) + "</ServerPort><CurrentMap>Listed.qMp" +
                                    "</CurrentMap><CurrentGallery>Listed.qGl</CurrentGallery><Password>" +
                                    (Password ? "1" : "0") + "</Password>");
}

// Drives the three pages through their handlers while the network loop runs inside the test. No
// test sleeps: the fake servers answer when the loop is polled, and held ones wait until Release.
class ServerListsTest : public test::ServerBrowserConnectTest {
 protected:
  void SetUp() override {
    ServerBrowserConnectTest::SetUp();
    // Hands over a pointer to the configuration's entry. InternetListsEveryReplyRowAndQueriesEach
    // later changes the port in that entry without calling SetAddress again, and expects the next
    // refresh to use it.
    Client().MasterServer.SetAddress(&mainWindow->Config().MasterServer);
    // A LAN search probes a silent loopback socket, never the network.
    Client().LANListener.SetBroadcastAddress("127.255.255.255");
    // silentLan is a member, so it is bound before SetUp runs and stays bound for the whole test.
    // Probes reach a socket that never replies.
    Client().LANListener.SetPort(silentLan.Port());
    // Short, because a search without answers ends only when the listener switches itself off, and
    // the tests wait for exactly that.
    Client().LANListener.SetAutoDeactivationDelay(100);
  }
  void WriteBrowserSkin() override {
    // The two preview pictures are needed by DetailsAndPreview, which looks them up by name and
    // compares texture pointers with what the preview box shows.
    WriteSkin(folders.Textures(), "GUIMenu.qtp",
              {{"skin1", 200, 0, 0}, {"cursor"}, {"no_levelpreview", 0, 0, 200}, {"no_levelnotfound", 0, 200, 0}});
  }

  TQorvexClient& Client() const { return engine->Client(); }
  TMenuManager_ListServers_Lan& Lan() const { return *Browser().Lan; }
  TMenuManager_ListServers_Internet& Internet() const { return *Browser().Internet; }
  TMenuManager_ListServers_Favorites& Favorites() const { return *Browser().Favorites; }

  // A fake game server that gives Answer (a big one) to every query; Hold keeps it back.
  static std::unique_ptr<TScriptedInfoServer> InfoServer(const TServerInfoAnswer& Answer, bool Hold = false) {
    // Holding the answer gives a test time to look at rows whose query is still open. The
    // connection is accepted and counted meanwhile, but the query cannot end until Release is
    // called.
    return std::make_unique<TScriptedInfoServer>(test::InfoServerScriptWith([&](TInfoServerScript& Script) {
      Script.AfterPing = "\x02";
      Script.AfterRequest = test::ServerInfoAnswerBytes(Answer);
      Script.HoldAnswer = Hold;
    }));
  }
  // Sets only what the tests vary. The other values they expect, such as "spring.qgl" and "3/32",
  // are the defaults of ServerInfoAnswerWith, so changing those defaults changes the expected rows
  // here.
  static TServerInfoAnswer Answer(const std::string& Name, uint8_t Password, const std::string& Map = "hall.qMp") {
    return test::ServerInfoAnswerWith([&](TServerInfoAnswer& Answer) {
      Answer.Id = 29;
      Answer.Name = Name;
      Answer.Password = Password;
      Answer.Map = Map;
    });
  }
  // Assigns the index and then runs the page's own selection handler, which enables the buttons,
  // fills the details and starts a detail query to the server. That query is an extra connection
  // in the Accepted counts. An index of -1 clears the selection.
  static void Select(TDGL_Framework_ListView& List, int32_t Index) {
    List.ItemIndex = Index;
    List.OnSelChanged(&List);
  }
  // The row of the server at Port.
  static TDGL_Framework_ListItem* RowAtPort(const TDGL_Framework_ListView& List, uint16_t Port) {
    // Sorting moves rows, so after a query an index no longer tells which server a row belongs to,
    // while the port does. Gives the first match, or null if there is none; callers dereference
    // the result, so the row must exist.
    for (const auto& Row : List.Items()) {
      if (Row->SubItems.TextOrEmpty(kRowPort) == std::to_string(Port)) return Row.get();
    }
    return nullptr;
  }
  // Runs the network loop and the browser's clean-up until Page's query list has ended.
  bool WaitForQueries(const TFamily& Page) {
    // The condition does work each time it is asked: it moves the clock on by 1 and runs the
    // browser's Update before it looks at the list. Polling the network alone would leave out the
    // clean-up that an ended list needs.
    return PollNetworkUntil([&] {
      Advance(1);
      Browser().Update(0);
      return !Page.QueryListRunning();
    });
  }
  // Runs the network loop and the main-thread queue (the LAN listener's answers).
  template <typename TCondition>
  static bool RunUntil(TCondition&& Condition) {
    // The queue is drained after the poll, so an answer that arrives in a round is also handled in
    // that round. The list queries need no queue, which is why WaitForQueries does without it.
    return test::PumpNetworkUntil(
        [] {
          PollNetwork();
          MainThreadQueue::Process().Drain();
        },
        Condition);
  }
  const TglBitmap2D* SkinPreview(const TDGL_Framework_ImageBox& Box) const {
    // Tells skin pictures from a map's own by ownership: an entry that the box owns was made from
    // a map, one that it does not own points into the skin's pool. Null for an empty box and for
    // an owned picture.
    const TDGL_Framework_ImageListEntry* Entry = Box.Images.GetEntry(0);
    return Entry != nullptr && !Entry->Owned ? Entry->Texture : nullptr;
  }
  const TglBitmap2D* SkinTexture(const char* Name) const { return manager->SkinPool->Textures.FindTexture(Name); }

  test::TUdpTestSocket silentLan{"127.0.0.1"};
};

TEST_F(ServerListsTest, LayoutAndFirstRows) {
  const struct {
    const char* name;
    const TFamily* page;
  } Pages[] = {{"lan", &Lan()}, {"internet", &Internet()}, {"favorites", &Favorites()}};
  for (const auto& Page : Pages) {
    SCOPED_TRACE(Page.name);
    const TFamily& P = *Page.page;
    // The rectangles fit together with gaps of 10: the list ends at 10 + 210 = 220 and the details
    // start at 230; the details end at 10 + 300 = 310 and the preview starts at 320. The preview's
    // right edge, 320 + 270 = 590, is also that of the list, 10 + 580.
    for (const auto& [Control, Left, Top, Width, Height] :
         std::vector<std::tuple<const TDGL_Framework_GUIObject*, float, float, float, float>>{
             {P.List, 10, 10, 580, 210}, {P.Details, 10, 230, 300, 190}, {P.Preview, 320, 230, 270, 190}}) {
      EXPECT_EQ(Control->Left, Left);
      EXPECT_EQ(Control->Top, Top);
      EXPECT_EQ(Control->Width, Width);
      EXPECT_EQ(Control->Height, Height);
    }
    ASSERT_EQ(P.List->GetColumnCount(), 5);
    // The widths add up to 150 + 130 + 140 + 80 + 50 = 550, which leaves 30 of the list's 580
    // free. SortOrders relies on the first width to hit the second header with the mouse.
    const std::vector<std::pair<std::string, float>> Columns{
        {"Server name", 150}, {"Current Map", 130}, {"Current gallery", 140}, {"Players", 80}, {"Ping", 50}};
    for (int32_t Index = 0; Index < 5; ++Index) {
      EXPECT_EQ(P.List->GetColumn(Index)->Caption, Columns[static_cast<size_t>(Index)].first);
      EXPECT_EQ(P.List->GetColumn(Index)->Width, Columns[static_cast<size_t>(Index)].second);
    }
    EXPECT_TRUE(P.List->ColumnClickable);
    // Column 0 is the caption and column n shows sub-item n - 1, so 4 is "Ping": the lists start
    // out sorted by ping.
    EXPECT_EQ(P.List->ColumnIndex, 4);
    EXPECT_EQ(P.Details->GetColumn(0)->Caption, "Name");
    EXPECT_EQ(P.Details->GetColumn(1)->Width, 145);
    EXPECT_EQ(P.Preview->Border, 10);
    // Nothing is selected yet, and both buttons act on the selected row.
    EXPECT_FALSE(P.ConnectButton->Enabled);
    EXPECT_FALSE(P.FavoritesButton->Enabled);
    EXPECT_EQ(P.ConnectButton->Left, 490);
  }
  EXPECT_EQ(Lan().Status->Caption, "Refreshing list ...");
  EXPECT_EQ(Internet().Status->Caption, "Requesting list ...");
  EXPECT_EQ(Lan().Status->Left, 190);
  // The tag tells the add-to-favorites handler where to take the server from: 1 is the Lan page's
  // row, 2 the Internet page's. The Connect page's button uses 3 and supplies typed text instead
  // of a row.
  EXPECT_EQ(Lan().FavoritesButton->Tag, 1);
  EXPECT_EQ(Internet().FavoritesButton->Tag, 2);
  EXPECT_EQ(Lan().FavoritesButton->Left, 130);
  EXPECT_EQ(Lan().RefreshButton->Left, 380);
  EXPECT_EQ(Favorites().FavoritesButton->Caption, "Remove from favorites");
  EXPECT_EQ(Favorites().FavoritesButton->Left, 170);
  EXPECT_EQ(Favorites().FavoritesButton->Width, 200);
  EXPECT_EQ(Favorites().QueryButton->Left, 380);
  // The favorites have no refresh; "Query Infos" sits in its place at 380. Code shared by the
  // pages has to expect a null pointer here.
  EXPECT_EQ(Favorites().RefreshButton, nullptr);
  // The Lan page offers the local server before any search has run. The first refresh removes this
  // row.
  ASSERT_EQ(Lan().List->GetItemCount(), 1);
  EXPECT_EQ(Lan().List->GetItem(0)->Caption, "Localhost");
  EXPECT_EQ(RowTexts(*Lan().List->GetItem(0)),
            (std::vector<std::string>{"???", "???", "???", "???", "127.0.0.1", "16784"}));
  EXPECT_EQ(Internet().List->GetItemCount(), 0);
}

TEST_F(ServerListsTest, RowColoursFollowTheirQuery) {
  auto Open = InfoServer(Answer("Open Hall", 0), true);
  auto Locked = InfoServer(Answer("Locked Hall", 1), true);
  // Nothing listens on this port, so the connection fails and the row takes the path of a server
  // that does not answer.
  const uint16_t Closed = test::ClosedLoopbackPort();
  Favorites().AddServer("127.0.0.1", std::to_string(Open->Port()), "open");
  Favorites().AddServer("127.0.0.1", std::to_string(Locked->Port()), "locked");
  Favorites().AddServer("127.0.0.1", std::to_string(Closed), "closed");
  for (const auto& Row : Favorites().List->Items()) EXPECT_FALSE(Row->UseCustomColor) << Row->Caption;

  PlayUnrelatedMenuSound();
  Favorites().QueryInfosClick(nullptr);
  EXPECT_TRUE(Plays(default_playlists::kBtnClick));
  // No network poll lies between the click and this loop, so the querying colour is set by the
  // click itself and not by the first sign of life from a server.
  for (const auto& Row : Favorites().List->Items()) {
    EXPECT_TRUE(Row->UseCustomColor) << Row->Caption;
    EXPECT_EQ(Row->CustomColor, TFamily::kQueryingColor) << Row->Caption;
  }
  Open->Release();
  Locked->Release();
  ASSERT_TRUE(WaitForQueries(Favorites()));

  const TDGL_Framework_ListItem& OpenRow = *RowAtPort(*Favorites().List, Open->Port());
  const TDGL_Framework_ListItem& LockedRow = *RowAtPort(*Favorites().List, Locked->Port());
  const TDGL_Framework_ListItem& ClosedRow = *RowAtPort(*Favorites().List, Closed);
  // The measured ping differs from run to run. It is only checked for being made of digits, and is
  // then put into the expected row so that the other texts can be compared exactly.
  const std::string Ping = OpenRow.SubItems.GetText(kRowPing);
  EXPECT_EQ(Ping.find_first_not_of("0123456789"), std::string::npos) << Ping;
  EXPECT_EQ(OpenRow.Caption, "Open Hall");
  EXPECT_EQ(RowTexts(OpenRow), (std::vector<std::string>{"hall.qMp", "spring.qgl", "3/32", Ping, "127.0.0.1",
                                                         std::to_string(Open->Port())}));
  // Written out as numbers here and for the two other rows, so that a change of the colour
  // constants shows up. Other tests compare with the constants.
  EXPECT_EQ(OpenRow.CustomColor, (TVec4f{0.3f, 1, 0.3f, 1}));
  EXPECT_EQ(LockedRow.Caption, "Locked Hall");
  // The seventh sub-item is the password mark at index 6. It belongs to no visible column; joining
  // reads it to decide whether to ask for a password first.
  ASSERT_EQ(LockedRow.SubItems.Count(), 7);
  EXPECT_EQ(LockedRow.SubItems.GetText(6), "PW");
  EXPECT_EQ(LockedRow.CustomColor, (TVec4f{1, 0.2f, 0.2f, 1}));
  EXPECT_EQ(ClosedRow.Caption, "closed");
  // A query without an answer changes the colour only. Name, address and port stay as they were
  // added, and the unknown columns keep their question marks.
  EXPECT_EQ(RowTexts(ClosedRow),
            (std::vector<std::string>{"???", "???", "???", "???", "127.0.0.1", std::to_string(Closed)}));
  EXPECT_EQ(ClosedRow.CustomColor, (TVec4f{0.302f, 0.302f, 0.302f, 1}));
  EXPECT_TRUE(ClosedRow.UseCustomColor);
  // Sorted by ping after the answers: the unanswered row last.
  EXPECT_EQ(Favorites().List->GetItem(2)->Caption, "closed");

  // The same server answers again without a password.
  TShortServerSettingsRec Info;
  // ServerInfo is called directly, without any network, and finds the row by address and port
  // text. The record leaves its password flag at the default, so the page must take the "PW"
  // sub-item away again (seven become six) and change the colour.
  Info.Answered = true;
  Info.ServerName = "Unlocked";
  Favorites().ServerInfo("127.0.0.1", Info, std::to_string(Locked->Port()));
  EXPECT_EQ(LockedRow.Caption, "Unlocked");
  EXPECT_EQ(LockedRow.SubItems.Count(), 6);
  EXPECT_EQ(LockedRow.CustomColor, TFamily::kOpenColor);
}

TEST_F(ServerListsTest, SortOrders) {
  const struct {
    int32_t column;
    std::string first, second;
    int32_t order;
  } Cases[] = {
      {3, "9/16", "10/16", -1}, {3, "3/8", "3/16", -1}, {3, "3/16", "3/16", 0}, {3, "x/y", "0/0", 0},
      {3, "1", "0/5", 1},       {4, "5", "12", -1},     {4, "???", "999", 1},  {4, "???", "???", 0},
      {1, "alpha", "Beta", -1}, {1, "HALL", "hall", 0}, {0, "b", "A", 1},      {5, "10.0.0.2", "10.0.0.10", 1},
  };
  TDGL_Framework_ListView& List = *Favorites().List;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.first + " " + Case.second + " column " + std::to_string(Case.column));
    List.ClearItems();
    for (const std::string* Text : {&Case.first, &Case.second}) {
      // An empty favourite has all its sub-items in place, so the text under test can overwrite
      // one of them. Rows are appended in the order they are added, which keeps the first text at
      // index 0 and the second at 1.
      Favorites().AddServer("", "", "");
      TDGL_Framework_ListItem& Row = *List.GetItem(List.GetItemCount() - 1);
      if (Case.column == 0) {
        Row.Caption = *Text;
      } else {
        Row.SubItems.SetText(Case.column - 1, *Text);
      }
    }
    EXPECT_EQ(CompareServerRows(*List.GetItem(0), *List.GetItem(1), Case.column), Case.order);
    // Swapping the rows must turn the sign and keep 0 as 0. A sort needs this from its comparison;
    // an order that held in one direction only could leave the rows in any sequence.
    EXPECT_EQ(CompareServerRows(*List.GetItem(1), *List.GetItem(0), Case.column), -Case.order);
  }

  // A header click sorts by its column and plays "Menu_Def_Open".
  List.ClearItems();
  // The name is set to the map text too, so that the captions alone show the order after sorting
  // by map. The rows start out unsorted.
  for (const char* Map : {"b.qMp", "C.qMp", "a.qMp"}) {
    Favorites().AddServer("", "", Map);
    List.GetItem(List.GetItemCount() - 1)->SubItems.SetText(kRowMap, Map);
  }
  // The click below goes through the manager's mouse handling, so the browser has to be visible
  // with this page in front.
  Browser().SetVisible(true);
  Browser().ShowPage(TMenuManager_ListServers::kFavoritesTag);
  const TGuiRect Rect = List.GetAbsoluteRect();
  PlayUnrelatedMenuSound();
  // The first column is 150 wide and the second 130, so x = 160 falls into the header of "Current
  // Map" (150 to 280), and y = 5 is still inside the header line.
  manager->MouseDown(TMouseButton::mbLeft, ssLeft, static_cast<int32_t>(Rect.Left + 160),
                     static_cast<int32_t>(Rect.Top + 5));
  EXPECT_EQ(List.ColumnIndex, 1);
  EXPECT_TRUE(Plays(default_playlists::kDefOpen));
  // "C.qMp" comes last because case is ignored; comparing character codes would put the capital
  // letter first.
  EXPECT_EQ(RowCaptions(List), (std::vector<std::string>{"a.qMp", "b.qMp", "C.qMp"}));
}

TEST_F(ServerListsTest, LanSearchFindsAServerHostedHere) {
  const std::string MapFile = (folders.Root() / "Fixture.qMp").string();
  test::WriteFixtureMap(MapFile);
  TQorvexServer Server;
  test::SetCrowdServerSettings(Server, MapFile, "Pictures.qGl", 2);
  Server.Settings.ServerName = "Lan Hall";
  // The server answers LAN probes only with this switched on. The advertiser has a port of its
  // own, separate from the game port.
  Server.Settings.BroadcastServer = true;
  // Port 0 lets the system choose a free one, so the real number is known only after Start and is
  // read back from BoundPort.
  Server.SetAdvertiserPort(0);
  ASSERT_TRUE(Server.Start());
  ASSERT_NE(Server.Advertiser.BoundPort(), 0);
  TUDPAdUser& Listener = Client().LANListener;
  // Replaces the silent socket that SetUp chose, so the probes now reach the hosted server.
  Listener.SetPort(Server.Advertiser.BoundPort());
  Listener.SetBroadcastAddress("127.255.255.255");
  // With an interval of 100 and a switch-off delay of 700 there is time for several probes in one
  // search. The same server therefore answers more than once, and the page has to fold the answers
  // into one row.
  Listener.SetBroadCastInterval(100);
  Listener.SetAutoDeactivationDelay(700);

  PlayUnrelatedMenuSound();
  Lan().RefreshClick(nullptr);
  EXPECT_TRUE(Plays(default_playlists::kBtnClick));
  // The list is emptied by the click, before any answer can have come.
  EXPECT_EQ(Lan().List->GetItemCount(), 0);  // "Localhost" gone
  EXPECT_FALSE(Lan().RefreshButton->Enabled);
  EXPECT_TRUE(Lan().Status->Visible);
  ASSERT_TRUE(RunUntil([this] { return Lan().List->GetItemCount() == 1; }));
  // While the listener runs, "Refresh" does nothing (it would empty the list).
  Lan().RefreshClick(nullptr);
  EXPECT_EQ(Lan().List->GetItemCount(), 1);
  // The button comes back when the listener switches itself off, so this marks the end of the
  // search.
  ASSERT_TRUE(RunUntil([this] { return Lan().RefreshButton->Enabled; }));
  EXPECT_FALSE(Lan().Status->Visible);
  // The search and the queries end independently: a found server is queried over its own
  // connection, which may still be open when the listener has stopped.
  ASSERT_TRUE(WaitForQueries(Lan()));
  // Several answers came (one a probe); one row.
  ASSERT_EQ(Lan().List->GetItemCount(), 1);
  const TDGL_Framework_ListItem& Row = *Lan().List->GetItem(0);
  EXPECT_EQ(Row.Caption, "Lan Hall");
  EXPECT_EQ(Row.SubItems.GetText(kRowAddress), "127.0.0.1");
  // The row holds the game port carried in the answer, not the advertiser port that the probe was
  // sent to. Joining needs the former.
  EXPECT_EQ(Row.SubItems.GetText(kRowPort), std::to_string(Server.BoundPort()));
  EXPECT_EQ(Row.SubItems.GetText(kRowPlayers), "0/4");
  EXPECT_EQ(Row.CustomColor, TFamily::kOpenColor);
  Server.Stop();
}

TEST_F(ServerListsTest, LanSearchWithoutAnswers) {
  for (const bool Developer : {false, true}) {
    SCOPED_TRACE(Developer);
    // Made inside the loop, so each round has its own command line and the switch does not leak
    // out of its round.
    test::ScopedCommandLine CommandLine(Developer ? std::vector<std::string>{"-developer"} : std::vector<std::string>{});
    // A query list in place: the developer row is not queried here.
    Browser().QueryLists[TMenuManager_ListServers::kLanList] = TQorvexServerInfoReceiverList::Create();
    Lan().RefreshClick(nullptr);
    ASSERT_TRUE(RunUntil([this] { return Lan().RefreshButton->Enabled; }));
    if (Developer) {
      ASSERT_EQ(Lan().List->GetItemCount(), 1);
      EXPECT_EQ(Lan().List->GetItem(0)->Caption, "???");
      EXPECT_EQ(RowTexts(*Lan().List->GetItem(0)),
                (std::vector<std::string>{"???", "???", "???", "???", "127.0.0.1", "16784"}));
    } else {
      EXPECT_EQ(Lan().List->GetItemCount(), 0);
    }
    EXPECT_FALSE(Lan().Status->Visible);
    // The list was put in place by hand, so it is also taken away by hand; otherwise the page
    // would still count as having a query list.
    Browser().QueryLists[TMenuManager_ListServers::kLanList].reset();
  }
}

TEST_F(ServerListsTest, InternetListsEveryReplyRowAndQueriesEach) {
  // Both answers are held so that the rows can be checked as the master server described them,
  // before the servers' own answers overwrite them.
  auto Open = InfoServer(Answer("Open Hall", 0), true);
  auto Locked = InfoServer(Answer("Locked Hall", 1), true);
  // The third entry repeats the first one's address and port under another name. Duplicates in the
  // reply are kept as rows of their own.
  master.Answer({test::MasterReply("3", {LoopbackServerEntry(0, "One", Open->Port(), false),
                                         LoopbackServerEntry(1, "Two", Locked->Port(), true),
                                         LoopbackServerEntry(2, "One again", Open->Port(), false)})});
  PlayUnrelatedMenuSound();
  Internet().RefreshClick(nullptr);
  EXPECT_TRUE(Plays(default_playlists::kBtnClick));
  EXPECT_TRUE(Internet().Status->Visible);
  ASSERT_TRUE(PollNetworkUntil([this] { return Internet().List->GetItemCount() == 3; }));
  // One refresh sends exactly one request to the master server.
  EXPECT_EQ(RequestsStartingWith("GET /server/receiveservers.php"), 1u);
  EXPECT_FALSE(Internet().Status->Visible);
  EXPECT_EQ(RowCaptions(*Internet().List), (std::vector<std::string>{"One", "Two", "One again"}));
  // Name, map, gallery and password mark come from the reply. Players and ping are not taken from
  // it and stay unknown until the server itself answers.
  EXPECT_EQ(RowTexts(*Internet().List->GetItem(1)),
            (std::vector<std::string>{"Listed.qMp", "Listed.qGl", "???", "???", "127.0.0.1",
                                      std::to_string(Locked->Port()), "PW"}));
  // The first row is being asked; the others wait in the item colour for a free place.
  EXPECT_EQ(Internet().List->GetItem(0)->CustomColor, TFamily::kQueryingColor);
  for (const int32_t Index : {1, 2}) EXPECT_FALSE(Internet().List->GetItem(Index)->UseCustomColor) << Index;
  // The colour is already chosen from the reply's password flag, but it is not drawn while
  // UseCustomColor is off.
  EXPECT_EQ(Internet().List->GetItem(1)->CustomColor, TFamily::kPasswordColor);
  EXPECT_EQ(Internet().List->GetItem(2)->CustomColor, TFamily::kOpenColor);
  Open->Release();
  Locked->Release();
  ASSERT_TRUE(WaitForQueries(Internet()));
  // The double took the answer to its twin: every row with that address and port does.
  EXPECT_EQ(Open->Accepted(), 1u);
  EXPECT_EQ(Locked->Accepted(), 1u);
  for (const auto& Row : Internet().List->Items()) {
    const bool IsLocked = Row->SubItems.GetText(kRowPort) == std::to_string(Locked->Port());
    EXPECT_EQ(Row->CustomColor, IsLocked ? TFamily::kPasswordColor : TFamily::kOpenColor) << Row->Caption;
    // The names from the master server's list are replaced by those the servers gave, in the
    // duplicate row as well.
    EXPECT_EQ(Row->Caption, IsLocked ? "Locked Hall" : "Open Hall");
  }

  // An unreachable master server only hides the status.
  mainWindow->Config().MasterServer.Port = test::ClosedLoopbackPort();
  // The old rows go at once, before it is known whether the request will succeed, so a failed
  // refresh leaves an empty list and not the previous one.
  Internet().RefreshClick(nullptr);
  EXPECT_EQ(Internet().List->GetItemCount(), 0);
  EXPECT_TRUE(Internet().Status->Visible);
  ASSERT_TRUE(PollNetworkUntil([this] { return !Internet().Status->Visible; }));
  EXPECT_EQ(Internet().List->GetItemCount(), 0);
}

TEST_F(ServerListsTest, FavoritesQueryRemoveAddAndSave) {
  auto Open = InfoServer(Answer("Open Hall", 0));
  const std::string OpenPort = std::to_string(Open->Port());
  const uint16_t Closed = test::ClosedLoopbackPort();
  Favorites().AddServer("127.0.0.1", OpenPort, "Mine");
  Favorites().AddServer("127.0.0.1", std::to_string(Closed), "Gone");
  EXPECT_EQ(RowTexts(*Favorites().List->GetItem(0)),
            (std::vector<std::string>{"???", "???", "???", "???", "127.0.0.1", OpenPort}));

  // "Query Infos" without a selection asks every row.
  Favorites().QueryInfosClick(nullptr);
  ASSERT_TRUE(WaitForQueries(Favorites()));
  EXPECT_EQ(RowAtPort(*Favorites().List, Open->Port())->CustomColor, TFamily::kOpenColor);
  EXPECT_EQ(RowAtPort(*Favorites().List, Closed)->CustomColor, TFamily::kNoAnswerColor);
  EXPECT_EQ(Open->Accepted(), 1u);
  // With one, that row only (its detail query is the second connection).
  Select(*Favorites().List, 0);
  // After the query the list is sorted by ping, so the server that answered is at index 0 and the
  // closed one after it. The assertion makes sure of that before the index is relied on.
  ASSERT_EQ(Favorites().SelectedRow(), RowAtPort(*Favorites().List, Open->Port()));
  Favorites().QueryInfosClick(nullptr);
  EXPECT_EQ(RowAtPort(*Favorites().List, Open->Port())->CustomColor, TFamily::kQueryingColor);
  EXPECT_EQ(RowAtPort(*Favorites().List, Closed)->CustomColor, TFamily::kNoAnswerColor);
  ASSERT_TRUE(WaitForQueries(Favorites()));
  // Three connections: the query of all rows, the detail query started by Select, and the query of
  // the selected row alone.
  EXPECT_EQ(Open->Accepted(), 3u);
  Select(*Favorites().List, -1);

  // Tag 3: "LOCALHOST" and the port of the favourite "localhost" replace its columns.
  Favorites().List->DeleteItem(0);
  Favorites().AddServer("localhost", OpenPort, "Named");
  Connect().HostEdit->SetCaption("LOCALHOST");
  Connect().PortEdit->SetCaption(OpenPort);
  PlayUnrelatedMenuSound();
  Connect().AddToFavoritesButton->OnClick(Connect().AddToFavoritesButton);
  EXPECT_TRUE(Plays(default_playlists::kBtnClick));
  // The row "Gone" and the replaced one. The host is compared without regard to case, so
  // "LOCALHOST" with the same port counts as the same favourite and no row is added.
  ASSERT_EQ(Favorites().List->GetItemCount(), 2);
  const TDGL_Framework_ListItem& Replaced = *RowAtPort(*Favorites().List, Open->Port());
  // The Connect page knows only a host and a port, so the old name "Named" is lost and the new row
  // gets a placeholder.
  EXPECT_EQ(Replaced.Caption, "Unknown");
  EXPECT_EQ(RowTexts(Replaced), (std::vector<std::string>{"???", "???", "???", "???", "LOCALHOST", OpenPort}));
  // Another port adds a row.
  Connect().PortEdit->SetCaption("1");
  Connect().AddToFavoritesButton->OnClick(Connect().AddToFavoritesButton);
  EXPECT_EQ(Favorites().List->GetItemCount(), 3);

  // Tag 1: the Lan row copied with its look.
  TDGL_Framework_ListItem& LanRow = *Lan().List->GetItem(0);
  // Every property is given a value that a newly added row would not have by itself, so that a
  // property missed in copying shows up below.
  LanRow.Caption = "Lan Hall";
  LanRow.SubItems.Add("PW");
  LanRow.UseCustomColor = true;
  LanRow.CustomColor = {1, 0.2f, 0.2f, 1};
  LanRow.UseCustomAlign = true;
  LanRow.CustomAlign = 2;
  LanRow.HighlightMode = -1;
  Lan().FavoritesButton->OnClick(Lan().FavoritesButton);  // no selection: nothing
  EXPECT_EQ(Favorites().List->GetItemCount(), 3);
  // Sets the index without running the selection handler: adding reads the selected row from the
  // list itself, and no detail query to the default port is started.
  Lan().List->ItemIndex = 0;
  Lan().FavoritesButton->OnClick(Lan().FavoritesButton);
  ASSERT_EQ(Favorites().List->GetItemCount(), 4);
  const TDGL_Framework_ListItem& Copy = *Favorites().List->GetItem(3);
  EXPECT_EQ(Copy.Caption, "Lan Hall");
  EXPECT_EQ(RowTexts(Copy), RowTexts(LanRow));
  EXPECT_TRUE(Copy.UseCustomColor);
  EXPECT_EQ(Copy.CustomColor, LanRow.CustomColor);
  EXPECT_TRUE(Copy.UseCustomAlign);
  EXPECT_EQ(Copy.CustomAlign, 2);
  EXPECT_EQ(Copy.HighlightMode, -1);

  // "Remove from favorites" deletes the selected row.
  Select(*Favorites().List, 3);
  EXPECT_TRUE(Favorites().FavoritesButton->Enabled);
  PlayUnrelatedMenuSound();
  Favorites().FavoritesButton->OnClick(Favorites().FavoritesButton);
  EXPECT_TRUE(Plays(default_playlists::kDefWarning));
  EXPECT_EQ(Favorites().List->GetItemCount(), 3);
  // Deleting also clears the selection, so the button is disabled and a second click cannot remove
  // the row that moved up.
  EXPECT_FALSE(Favorites().FavoritesButton->Enabled);

  // Saving hands the rows back to the configuration.
  TViewerSettings Settings;
  manager->StoreSettings(Settings);
  std::vector<TFavoriteServer> Expected;
  // The expectation is built from the rows as they stand, in list order. Only address, port and
  // name are stored; the other texts, the password mark and the colours are not, and have to be
  // queried again.
  for (const auto& Row : Favorites().List->Items()) {
    Expected.push_back({Row->SubItems.GetText(kRowAddress), Row->SubItems.GetText(kRowPort), Row->Caption});
  }
  EXPECT_EQ(Settings.FavoriteServers(), Expected);
  // And the configuration's rows reach the page.
  static_cast<TViewerMenus&>(*manager).AddServer("127.0.0.2", "7", "Read");
  EXPECT_EQ(Favorites().List->Items().back()->Caption, "Read");
}

TEST_F(ServerListsTest, DetailsAndPreview) {
  // Has to come before the two assignments, since it is the previous folders that are to be kept.
  values.Save(MapsFolder, UserMapsFolder);
  // The folder texts end in a backslash.
  MapsFolder = SystemPath(folders.Root() / "Data" / "Maps") + "\\";
  UserMapsFolder = SystemPath(folders.Root() / "User" / "Maps") + "\\";
  const std::filesystem::path Maps = DiskPath(MapsFolder);
  // The last argument is the number of pictures in the map: 2, 3 and 0 match the cases below.
  // "Mine.qMp" exists only in the user's folder, so it is found only if that folder is searched
  // too.
  test::WriteMap(Maps / "Shown.qMp", "Shown", "A", "", 2);
  test::WriteMap(DiskPath(UserMapsFolder) / "Mine.qMp", "Mine", "B", "", 3);
  test::WriteMap(Maps / "Bare.qMp", "Bare", "C", "", 0);
  // Where "..\x.qMp" would reach from the maps folder.
  test::WriteMap(Maps.parent_path().parent_path() / "x.qMp", "Escaped", "D", "", 2);
  const struct {
    const char* map;
    int pictures;           // the map's own pictures; -1: a skin picture
    const char* skin;       // which one
  } Cases[] = {
      {"Shown.qMp", 2, nullptr},
      {"Mine.qMp", 3, nullptr},
      {"Bare.qMp", -1, "no_levelpreview"},
      {"Absent.qMp", -1, "no_levelnotfound"},
      {"..\\x.qMp", -1, "no_levelnotfound"},
  };
  // Three outcomes are told apart: a map with pictures shows its own, a map without any shows
  // "no_levelpreview", and a name that gives no map shows "no_levelnotfound". The last case names
  // a file that does exist, but outside the maps folder; a map name with a path in it must not be
  // followed.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.map);
    auto Server = InfoServer(Answer("Detail Hall", 1, Case.map));
    Favorites().List->ClearItems();
    Favorites().AddServer("127.0.0.1", std::to_string(Server->Port()), "d");
    Select(*Favorites().List, 0);
    EXPECT_TRUE(Favorites().ConnectButton->Enabled);
    // The address row appears with the selection, before any answer, so the count above 1 that is
    // waited for next means that the server has answered.
    ASSERT_EQ(Favorites().Details->GetItemCount(), 1);
    ASSERT_TRUE(PollNetworkUntil([this] { return Favorites().Details->GetItemCount() > 1; }));
    const std::string Address = "127.0.0.1:" + std::to_string(Server->Port());
    std::vector<std::string> Rows;
    for (const auto& Row : Favorites().Details->Items()) Rows.push_back(Row->Caption + "=" + Row->SubItems.GetText(0));
    EXPECT_EQ(Rows, (std::vector<std::string>{"Server name=Detail Hall", "Server address=" + Address,
                                              std::string("Map=") + Case.map, "Gallery=spring.qgl",
                                              "Connections=3/32", "Players=2/8", "Has Password=Yes",
                                              "Ground force=9.81", "Game speed=150%", "Files downloadable=Yes",
                                              "Nick changeable=No"}));
    if (Case.pictures > 0) {
      EXPECT_EQ(Favorites().Preview->Images.Count(), Case.pictures);
      // Pictures loaded from a map belong to the preview box, while the skin's stay with the skin.
      EXPECT_TRUE(Favorites().Preview->Images.GetEntry(0)->Owned);
      EXPECT_EQ(Favorites().Preview->Images.GetEntry(0)->Width, 64);
    } else {
      EXPECT_EQ(Favorites().Preview->Images.Count(), 1);
      EXPECT_EQ(SkinPreview(*Favorites().Preview), SkinTexture(Case.skin));
    }
  }
  // Not answered: the address alone, no preview. A port text that is no port asks port 0.
  Favorites().List->ClearItems();
  Favorites().AddServer("127.0.0.1", "abc", "gone");
  Select(*Favorites().List, 0);
  ASSERT_EQ(Favorites().Details->GetItemCount(), 1);
  EXPECT_EQ(Favorites().Details->GetItem(0)->SubItems.GetText(0), "127.0.0.1:abc");
  ASSERT_TRUE(PollNetworkUntil(
      [this] { return Favorites().Details->GetItem(0)->SubItems.TextOrEmpty(0) == "127.0.0.1:0"; }));
  EXPECT_EQ(Favorites().Details->GetItemCount(), 1);
  EXPECT_EQ(Favorites().Details->GetItem(0)->Caption, "Server address");
  EXPECT_EQ(Favorites().Preview->Images.Count(), 0);
  Select(*Favorites().List, -1);
  EXPECT_EQ(Favorites().Details->GetItemCount(), 0);
  EXPECT_FALSE(Favorites().ConnectButton->Enabled);
}

TEST_F(ServerListsTest, JoiningFromARow) {
  // No server is needed: the test checks that a connection was requested and with which port and
  // password, not that it succeeds.
  const std::string OpenPort = std::to_string(test::ClosedLoopbackPort());
  const std::string LockedPort = std::to_string(test::ClosedLoopbackPort());
  Favorites().AddServer("127.0.0.1", OpenPort, "open");
  Favorites().AddServer("127.0.0.1", LockedPort, "locked");
  // Marks the row as needing a password, at index 6 where the query would put it.
  Favorites().List->GetItem(1)->SubItems.Add("PW");
  Browser().SetVisible(true);
  Browser().ShowPage(TMenuManager_ListServers::kFavoritesTag);
  // Emptied so that the password found here later can only have come from the dialog.
  Connect().PasswordEdit->SetCaption("");

  // Without "PW": straight to the Connect page, which connects.
  Select(*Favorites().List, 0);
  PlayUnrelatedMenuSound();
  Favorites().ConnectButton->OnClick(Favorites().ConnectButton);
  EXPECT_EQ(Connect().HostEdit->Caption, "127.0.0.1");
  EXPECT_EQ(Connect().PortEdit->Caption, OpenPort);
  EXPECT_TRUE(Browser().PageRoots[5]->Visible);
  EXPECT_TRUE(engine->ConnectionRequested);
  EXPECT_EQ(std::to_string(Client().Port), OpenPort);
  // Takes the request back, so that the checks below start from ConnectionRequested being false.
  engine->Disconnect();

  // With "PW": the password first. Cancel connects nothing.
  for (const bool ByDoubleClick : {false, true}) {
    SCOPED_TRACE(ByDoubleClick);
    // Joining moved the browser to the Connect page, so the favorites have to be brought back
    // before the next attempt.
    Browser().ShowPage(TMenuManager_ListServers::kFavoritesTag);
    Select(*Favorites().List, 1);
    if (ByDoubleClick) {
      Favorites().List->OnDblClick(Favorites().List);
    } else {
      Favorites().ConnectButton->OnClick(Favorites().ConnectButton);
    }
    EXPECT_TRUE(manager->InputDialog->Form->Visible);
    EXPECT_EQ(manager->InputDialog->CaptionLabel->Caption, Qor_Text_Menu_Dialogs_Confirm_Password);
    EXPECT_EQ(manager->InputDialog->Edit->PasswordChar, '*');
    // The form is locked while the dialog is open. Both ways out of the dialog have to unlock it,
    // or the browser would stay dead; Cancel is checked here and Ok further down.
    EXPECT_FALSE(Browser().Form->Enabled);
    EXPECT_FALSE(engine->ConnectionRequested);
    PlayUnrelatedMenuSound();
    manager->InputDialog->CancelClick(manager->InputDialog->CancelButton);
    EXPECT_TRUE(Plays(default_playlists::kDefClose));
    EXPECT_TRUE(Browser().Form->Enabled);
    EXPECT_FALSE(engine->ConnectionRequested);
  }
  // Ok: the password goes to the Connect page, which connects.
  Favorites().ConnectButton->OnClick(Favorites().ConnectButton);
  // The locked row is still selected from the loop above, since cancelling does not touch the
  // selection.
  manager->InputDialog->Edit->SetCaption("secret word");
  manager->InputDialog->OkClick(manager->InputDialog->OkButton);
  EXPECT_TRUE(Browser().Form->Enabled);
  EXPECT_TRUE(Browser().PageRoots[5]->Visible);
  EXPECT_EQ(Connect().PasswordEdit->Caption, "secret word");
  EXPECT_TRUE(engine->ConnectionRequested);
  EXPECT_EQ(std::to_string(Client().Port), LockedPort);
  // The whole way of the password: from the dialog to the Connect page's edit, and from there into
  // the client when it connects.
  EXPECT_EQ(Client().GamePassword, "secret word");
  engine->Disconnect();

  // A double click without a selection (Connect disabled) does nothing.
  Select(*Favorites().List, -1);
  Favorites().List->OnDblClick(Favorites().List);
  EXPECT_FALSE(engine->ConnectionRequested);
}

TEST_F(ServerListsTest, PortsOfRows) {
  // Text that is no number falls back to the default port 16784, while a number outside 1 to 65535
  // means no query at all. 65535 is the last valid port, and a leading blank is accepted.
  const struct {
    const char* port;
    int expected;  // the port queried; -1: none, the row grey at once
  } Cases[] = {{"abc", 16784}, {"", 16784}, {"70000", -1}, {"-1", -1}, {"0", -1}, {"65535", 65535}, {" 80", 80}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.port);
    Favorites().List->ClearItems();
    Favorites().AddServer("127.0.0.1", Case.port, "row");
    std::string Host;
    uint16_t Port = 0;
    // Asks for the next server to query, as the running query list would. Both variables are
    // outputs: an empty host means that no row is left to ask, and the refused row has been marked
    // grey on the way.
    Favorites().NeedAddress(Host, Port);
    const TDGL_Framework_ListItem& Row = *Favorites().List->GetItem(0);
    EXPECT_TRUE(Row.UseCustomColor);
    if (Case.expected < 0) {
      EXPECT_EQ(Host, "");
      EXPECT_EQ(Row.CustomColor, TFamily::kNoAnswerColor);
    } else {
      EXPECT_EQ(Host, "127.0.0.1");
      EXPECT_EQ(Port, Case.expected);
      EXPECT_EQ(Row.CustomColor, TFamily::kQueryingColor);
    }
  }
  // "70000" in a running list: grey without any connection attempt.
  Favorites().List->ClearItems();
  // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464, a valid port of some other service.
  // The row has to be refused before it gets that far.
  Favorites().AddServer("127.0.0.1", "70000", "wrapped");
  Favorites().QueryInfosClick(nullptr);
  EXPECT_FALSE(Favorites().QueryListRunning());  // nothing to ask: ended at once
  EXPECT_EQ(Favorites().List->GetItem(0)->CustomColor, TFamily::kNoAnswerColor);

  // 5000 LAN answers of distinct ports from one sender: 4096 rows.
  Browser().QueryLists[TMenuManager_ListServers::kLanList] = TQorvexServerInfoReceiverList::Create();
  Lan().List->ClearItems();
  // Connects the client's event to the page by hand, because no search is started here and the
  // answers are fed straight into the client.
  Client().OnLANServerFound = [this](TQorvexClient&, const std::string& Name, const std::string& Address,
                                     const std::string& Port) { Lan().LANServerFound(Name, Address, Port); };
  // The ports run from 10000 to 14999. They have to differ, because a repeated address and port
  // would not add a row and the limit would never be reached.
  for (int Index = 0; Index < 5000; ++Index) {
    Client().AdvertisementReceived("QOR--" + std::to_string(10000 + Index) + "--Flood--", "127.0.0.1", "pc");
  }
  // The last 5000 - 4096 = 904 answers are dropped. The limit keeps the list from growing with
  // whatever arrives during a search.
  EXPECT_EQ(Lan().List->GetItemCount(), TFamily::kMaxRows);
  Browser().QueryLists[TMenuManager_ListServers::kLanList].reset();
}

TEST_F(ServerListsTest, PagesGoWhileQueriesRun) {
  std::vector<std::unique_ptr<TScriptedInfoServer>> Servers;
  // There have to be at least kMaxParallel servers, or the wait below could not reach its number.
  // The ones beyond it stay in the queue.
  for (int Index = 0; Index < 24; ++Index) {
    Servers.push_back(InfoServer(Answer("Held " + std::to_string(Index), 0), true));
    Favorites().AddServer("127.0.0.1", std::to_string(Servers.back()->Port()), "held");
  }
  Favorites().QueryInfosClick(nullptr);
  // Held answers keep every place occupied, so the sum stops exactly at the limit and shows that
  // no further connection is opened until one ends.
  ASSERT_TRUE(PollNetworkUntil([&] {
    size_t Accepted = 0;
    for (const auto& Server : Servers) Accepted += Server->Accepted();
    return Accepted == TQorvexServerInfoReceiverList::kMaxParallel;
  }));
  // Selecting rows quickly replaces detail queries that are still running.
  for (int32_t Index = 0; Index < 5; ++Index) Select(*Favorites().List, Index);
  // One round lets the detail queries get going, so that they too are under way when the pages
  // disappear.
  PollNetwork();
  // Closing the browser leaves the queries running.
  OpenBrowser();
  ClickOn(*Browser().CloseButton);
  EXPECT_TRUE(Favorites().QueryListRunning());
  // The manager goes with 20 queries in flight; the answers then reach nobody.
  manager.reset();
  // The servers outlive the manager on purpose: their answers arrive when the pages, rows and
  // query lists are gone. From here on nothing may use Browser() or the page accessors.
  for (auto& Server : Servers) Server->Release();
  // Gives the late answers time to come through. The test has passed if these rounds run without
  // touching a destroyed page.
  for (int Round = 0; Round < 20; ++Round) PollNetwork();
  SUCCEED();
}

}  // namespace
}  // namespace qorvex
