// Joining a server found on the local network, in process on loopback: the viewer with its real
// menus opens the server browser with "Join Game", accepts the multiplayer warning, finds a game
// server hosting the demo map on the Lan page, and a double click on its row connects; the
// multiplayer layer's login shows the lobby.
//
// The server advertises on a port of the system's choice; the viewer's LAN listener asks there
// on 127.255.255.255. The master server is a closed loopback port, so the browser's first
// opening (news, Internet list, shouts) never leaves the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_multiplayer_game.h"
#include "gui/main_menu.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_manager.h"
#include "gui/server_browser.h"
#include "gui/server_browser_lists.h"
#include "gui/text_box.h"
#include "main_form_harness.h"
#include "net/game_client.h"
#include "server/qorvex_server.h"
#include "support/fake_master_server.h"
#include "support/tool_run.h"
#include "support/viewer_crowd.h"
#include "viewer/main_form.h"
#include "viewer/viewer_config.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using test::MenusClickOn;

constexpr int kLanJoinMaxPasses = 600;
constexpr char kLanJoinServerName[] = "Loopback Hall";

class LanJoinVisit : public testing::Test {
 protected:
  void SetUp() override {
    InstallMenuManagerFactory();
    Harness.SetParameters({"-skipintro"});
  }
  bool FramesUntil(const std::function<bool()>& Condition) {
    return Harness.NetworkFramesUntil(Condition, kLanJoinMaxPasses);
  }

  MainFormHarness Harness;
};

TEST_F(LanJoinVisit, JoinGameListsTheLanServerAndADoubleClickLogsIn) {
  TMainForm& Form = Harness.Start();
  auto* Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
  ASSERT_NE(Manager, nullptr);
  TQorvexEngine_MultiPlayerGame& Engine = *Manager->Engine();
  Form.Config().MasterServer = {"127.0.0.1", test::ClosedLoopbackPort()};

  TQorvexServer Server;
  // Room for the browser's list and detail queries, whose connections the server counts too.
  test::SetCrowdServerSettings(Server, test::ShippedPath("Data/Maps/DemoMap.qMp"), "DemoGallery.qtp", 4);
  Server.Settings.ServerName = kLanJoinServerName;
  Server.Settings.BroadcastServer = true;
  Server.SetAdvertiserPort(0);
  ASSERT_TRUE(Server.Start());
  ASSERT_NE(Server.Advertiser.BoundPort(), 0);
  TUDPAdUser& Listener = Engine.Client().LANListener;
  Listener.SetPort(Server.Advertiser.BoundPort());
  Listener.SetBroadcastAddress("127.255.255.255");
  Listener.SetBroadCastInterval(100);
  Listener.SetAutoDeactivationDelay(700);

  // "Join Game" asks first; Ok opens the browser, whose first opening searches the LAN.
  ASSERT_TRUE(FramesUntil([&] { return Form.RenderMode() == 2 && Manager->MainMenu->Form->Visible; }));
  MenusClickOn(*Manager, *Manager->MainMenu->JoinGameButton);
  TMenuManager_ConfirmDialog& Warning = *Manager->ConfirmDialog;
  ASSERT_TRUE(Warning.Form->Visible);
  EXPECT_FALSE(Manager->ListServers->Visible());
  MenusClickOn(*Manager, *Warning.OkButton);
  EXPECT_FALSE(Warning.Form->Visible);
  TMenuManager_ListServers& Browser = *Manager->ListServers;
  ASSERT_TRUE(Browser.Visible());

  // The Lan tab: the server's row, answered (open, no password).
  size_t LanTab = 0;
  while (LanTab < Browser.Tabs.size() && Browser.Tabs[LanTab]->Tag != TMenuManager_ListServers::kLanTag) ++LanTab;
  ASSERT_LT(LanTab, Browser.Tabs.size());
  MenusClickOn(*Manager, *Browser.Tabs[LanTab]);
  ASSERT_TRUE(Browser.PageRoots[LanTab]->Visible);
  TMenuManager_ListServers_Lan& Lan = *Browser.Lan;
  ASSERT_TRUE(FramesUntil([&] {
    return Lan.List->GetItemCount() == 1 &&
           Lan.List->GetItem(0)->CustomColor == TMenuManager_ListServers_Family::kOpenColor;
  }));
  const TDGL_Framework_ListItem& Row = *Lan.List->GetItem(0);
  EXPECT_EQ(Row.Caption, kLanJoinServerName);
  EXPECT_EQ(Row.SubItems.GetText(kRowMap), "DemoMap.qMp");
  EXPECT_EQ(Row.SubItems.GetText(kRowGallery), "DemoGallery.qtp");
  EXPECT_EQ(Row.SubItems.GetText(kRowPlayers), "0/6");
  EXPECT_EQ(Row.SubItems.GetText(kRowAddress), "127.0.0.1");
  EXPECT_EQ(Row.SubItems.GetText(kRowPort), std::to_string(Server.BoundPort()));
  EXPECT_EQ(Row.SubItems.Count(), kRowPassword);

  // A double click on the row: the Connect page connects to it, and the login shows the lobby
  // in place of the browser.
  test::MenusClickRow(*Manager, *Lan.List, 0);
  ASSERT_EQ(Lan.List->ItemIndex, 0);
  ASSERT_TRUE(Lan.ConnectButton->Enabled);
  Manager->DblClick();
  EXPECT_TRUE(Engine.ConnectionRequested);
  EXPECT_EQ(Browser.Connect->HostEdit->Caption, "127.0.0.1");
  EXPECT_EQ(Browser.Connect->PortEdit->Caption, std::to_string(Server.BoundPort()));
  ASSERT_TRUE(FramesUntil([&] { return Manager->LobbyVisible() && Server.ConnectionCount(true) == 1; }));
  EXPECT_FALSE(Browser.Visible());
  EXPECT_EQ(Engine.Client().Port, Server.BoundPort());
  const std::vector<std::string> Log = Manager->LogBox->Box->Lines.Texts();
  EXPECT_TRUE(std::any_of(Log.begin(), Log.end(), [](const std::string& Line) {
    return Line.find("Connection established") != std::string::npos;
  }));

  Engine.Disconnect();
  Server.Stop();
}

}  // namespace
}  // namespace qorvex::viewer
