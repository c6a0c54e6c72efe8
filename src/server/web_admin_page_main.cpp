// The main page "main.html" (any query): tab "Server" with the settings, counts and traffic texts
// of the running server, tab "Player" with the player list. A POST gets the error box: the page
// has no form.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "net/game_player.h"
#include "net/unique_id.h"
#include "script/number_conversion.h"
#include "script/regional_settings.h"
#include "server/http_form.h"
#include "server/qorvex_server.h"
#include "server/server_host_rows.h"
#include "server/server_host_traffic.h"
#include "server/web_admin_component.h"
#include "server/web_admin_frame.h"
#include "server/web_admin_pages.h"

namespace qorvex {

namespace {

constexpr const char* kMainPageName = "main.html";
constexpr const char* kNoPlayersLine = "*** no players connected ***";

// A row of the "Server" table: a heading (Label only) or a label and its value; shaded rows
// carry the alternate colour.
struct TMainRow {
  const char* Label;
  std::string Value;
  bool Heading = false;
  bool Shaded = false;
};

std::string NumberText(double Value, int Decimals) {
  return system_unit::FloatToStrF(Value, system_unit::ffNumber, 15, Decimals,
                                  system_unit::RegionalSettings());
}

std::vector<TMainRow> MainServerRows(TWebAdminHost& Host) {
  const TQorvexServer* Server = Host.GameServer();
  const TServerTraffic* Traffic = Host.Traffic();
  auto Setting = [Server](auto Read) { return Server ? Read(*Server) : std::string(); };
  auto TrafficValue = [Traffic](std::string TServerTraffic::*Text) {
    return Traffic ? Traffic->*Text : std::string();
  };
  using S = const TQorvexServer&;
  return {
      {"Server settings", "", true},
      {"Server port", Setting([](S It) { return std::to_string(It.Settings.ServerPort); }), false, true},
      {"Max players", Setting([](S It) { return std::to_string(It.Settings.MaxPlayers); })},
      {"Current players", Setting([](S It) { return std::to_string(It.InGameCount()); }), false, true},
      {"Max connections", Setting([](S It) { return std::to_string(It.Settings.MaxConnections); })},
      {"Current connections", Setting([](S It) { return std::to_string(It.ConnectionCount(true)); }),
       false, true},
      {"&nbsp", "", true},
      {"Game settings", "", true},
      {"Current map", Setting([](S It) { return std::string(It.Settings.CurrentMapFileName()); })},
      {"Current gallery", Setting([](S It) { return It.Settings.CurrentPictures; }), false, true},
      {"Ground force", Setting([](S It) { return NumberText(It.Settings.GroundForce, 2); })},
      {"Game speed", Setting([](S It) { return NumberText(It.Settings.GameSpeed, 0) + "%"; }),
       false, true},
      {"&nbsp", "", true},
      {"Connections", "", true},
      {"Incomming traffic", TrafficValue(&TServerTraffic::ReceivedText)},
      {"Outgoing traffic", TrafficValue(&TServerTraffic::SentText), false, true},
      {"Max. incomming traffic", TrafficValue(&TServerTraffic::MaxReceivedText)},
      {"Max. outgoing traffic", TrafficValue(&TServerTraffic::MaxSentText), false, true},
  };
}

std::string MainServerTab(TWebAdminHost& Host) {
  std::string Table = "<table border=\"0\" cellpadding=\"1\" cellspacing=\"1\">\r\n";
  for (const TMainRow& Row : MainServerRows(Host)) {
    if (Row.Heading) {
      Table += fmt::format(
          "<tr><td colspan=\"2\" align=\"center\"><b><font color=\"lime\">{}</font></b></td></tr>\r\n",
          Row.Label);
    } else {
      Table += fmt::format(
          "<tr{}><td width=\"170\"><font color=\"#A0A0A0\"><b>{}</b></font></td>"
          "<td width=\"330\"><font color=\"white\">{}</font></td></tr>\r\n",
          Row.Shaded ? " bgcolor=1E2E3E" : "", Row.Label, HtmlEscape(Row.Value));
    }
  }
  Table += "</table>\r\n";
  return Box("Server", "General settings", 580, 500, 20, Table, kRefreshButton);
}

std::string MainPlayerTab(TWebAdminHost& Host) {
  static constexpr const char* kHeaderCells =
      "<tr><td width=\"170\"><b>Player name</b></td><td width=\"90\"><b>Status</b></td>"
      "<td width=\"290\"><b>UID</b></td></tr>\r\n";
  static constexpr const char* kRule = "<tr><td colspan=\"3\"><hr></td></tr>\r\n";
  std::string Table =
      std::string("<table border=\"0\" cellpadding=\"1\" cellspacing=\"1\">\r\n") + kHeaderCells + kRule;
  const TQorvexServer* Server = Host.GameServer();
  const int Count = Server ? Server->Players.Count() : 0;
  for (int Index = 0; Index < Count; ++Index) {
    const TQorvexGamePlayer& Player = *Server->Players.GetPlayer(Index);
    Table += fmt::format(
        "<tr{}><td>{}</td><td>{}</td><td><span style=\"font-size: 10px\">{}</span></td></tr>\r\n",
        AlternateRowColour(Index + 1), HtmlEscape(Player.Nick),
        HtmlEscape(ConnectionListModeName(Player.PlayerMode)),
        HtmlEscape(UniqueIDToText(Player.UniqueID)));
  }
  if (Count == 0) {
    Table += fmt::format("<tr><td colspan=\"3\"><font color=\"red\">{}</font></td></tr>\r\n",
                         kNoPlayersLine);
  }
  Table += std::string(kRule) + kHeaderCells + "</table>\r\n";
  return Box("Server", "Players", 630, 550, 40, Table, kRefreshButton);
}

void ShowMainPage(TWebAdminHost& Host, const TWebAdminPage& Page) {
  if (PageFileName(Page.PageName) != kMainPageName || Page.PostedData) {
    ShowInnerError(Page);
    return;
  }
  Page.Answer.ResponseData =
      InnerPage(Page, TabPane("pageControl1", {{"tabServer", "Server", MainServerTab(Host)},
                                               {"tabPlayer", "Player", MainPlayerTab(Host)}}));
}

}  // namespace

void RegisterMainPage(TWebAdminComponent& Admin, TWebAdminHost& Host) {
  Admin.RegisterPage(kMainPageName, [&Host](const TWebAdminPage& Page) { ShowMainPage(Host, Page); });
}

}  // namespace qorvex
