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

// Builds its HTML anew from the live server for each request and keeps no result between requests.
// RegisterMainPage hands the component a handler; the handler runs ShowMainPage, which turns
// unsuitable requests away before any markup is built and otherwise puts both finished tabs into
// Page.Answer. The server tab goes through an intermediate list of rows that is then written as
// markup, while the player tab writes its rows straight from the player list. The code here only
// reads settings, counts and players.
constexpr const char* kMainPageName = "main.html";
constexpr const char* kNoPlayersLine = "*** no players connected ***";

// A row of the "Server" table: a heading, or a label and its value (shaded rows carry the
// alternate colour).
enum class TMainRowKind { Heading, Plain, Shaded };
// Label goes into the page unescaped, so it may hold markup such as "&nbsp" and must never carry
// outside text; as a bare pointer it must also outlive the row. Value is escaped when written and
// therefore has to be plain text. A Heading's Value is not shown.
struct TMainRow {
  TMainRowKind Kind;
  const char* Label;
  std::string Value;
};

// For display only: the text follows the regional settings and may hold digit grouping, so it is
// not meant to be parsed back.
std::string MainPageNumberText(double Value, int Decimals) {
  return system_unit::FloatToStrF(Value, system_unit::ffNumber, 15, Decimals,
                                  system_unit::RegionalSettings());
}

// A host without a game server (a test's) shows the default settings and no counts.
std::vector<TMainRow> MainServerRows(TWebAdminHost& Host) {
  // Static because the references below may bind to these fallbacks.
  static const TQorvexServerSettings kNoSettings;
  static const TServerTraffic kNoTraffic;
  const TQorvexServer* Server = Host.GameServer();
  const TQorvexServerSettings& Settings = Server ? Server->Settings : kNoSettings;
  const TServerTraffic& Traffic = Host.Traffic() ? *Host.Traffic() : kNoTraffic;
  using enum TMainRowKind;
  // Shading is set by hand for each row, not derived from its position, so adding or removing a
  // row means adjusting the kinds of its neighbours.
  return {
      {Heading, "Server settings", ""},
      {Shaded, "Server port", std::to_string(Settings.ServerPort)},
      {Plain, "Max players", std::to_string(Settings.MaxPlayers)},
      {Shaded, "Current players", std::to_string(Server ? Server->InGameCount() : 0)},
      {Plain, "Max connections", std::to_string(Settings.MaxConnections)},
      {Shaded, "Current connections", std::to_string(Server ? Server->ConnectionCount(true) : 0)},
      {Heading, "&nbsp", ""},
      {Heading, "Game settings", ""},
      {Plain, "Current map", std::string(Settings.CurrentMapFileName())},
      {Shaded, "Current gallery", Settings.CurrentPictures},
      {Plain, "Ground force", MainPageNumberText(Settings.GroundForce, 2)},
      {Shaded, "Game speed", MainPageNumberText(Settings.GameSpeed, 0) + "%"},
      {Heading, "&nbsp", ""},
      {Heading, "Connections", ""},
      {Plain, "Incomming traffic", Traffic.ReceivedText},
      {Shaded, "Outgoing traffic", Traffic.SentText},
      {Plain, "Max. incomming traffic", Traffic.MaxReceivedText},
      {Shaded, "Max. outgoing traffic", Traffic.MaxSentText},
  };
}

std::string MainServerTab(TWebAdminHost& Host) {
  std::string Table = "<table border=\"0\" cellpadding=\"1\" cellspacing=\"1\">\r\n";
  for (const TMainRow& Row : MainServerRows(Host)) {
    if (Row.Kind == TMainRowKind::Heading) {
      Table += fmt::format(
          "<tr><td colspan=\"2\" align=\"center\"><b><font "
          "color=\"lime\">{}</font></b></td></tr>\r\n",
          Row.Label);
    } else {
      // The cells' widths, 170 + 330, add up to the caption width of 500 passed to Box; with the
      // 80 wide title cell that gives the box's 580.
      Table += fmt::format(
          "<tr{}><td width=\"170\"><font color=\"#A0A0A0\"><b>{}</b></font></td>"
          "<td width=\"330\"><font color=\"white\">{}</font></td></tr>\r\n",
          Row.Kind == TMainRowKind::Shaded ? kShadedRowColour : "", Row.Label,
          HtmlEscape(Row.Value));
    }
  }
  Table += "</table>\r\n";
  return Box("Server", "General settings", 580, 500, 20, Table, kRefreshButton);
}

std::string MainPlayerTab(TWebAdminHost& Host) {
  // Used above and below the list, so both stay aligned. The widths 170 + 90 + 290 make the 550 of
  // the box's caption.
  static constexpr const char* kHeaderCells =
      "<tr><td width=\"170\"><b>Player name</b></td><td width=\"90\"><b>Status</b></td>"
      "<td width=\"290\"><b>UID</b></td></tr>\r\n";
  static constexpr const char* kRule = "<tr><td colspan=\"3\"><hr></td></tr>\r\n";
  std::string Table = std::string("<table border=\"0\" cellpadding=\"1\" cellspacing=\"1\">\r\n") +
                      kHeaderCells + kRule;
  const TQorvexServer* Server = Host.GameServer();
  const int Count = Server ? Server->Players.Count() : 0;
  // Each index below Count must give a player, since the result of GetPlayer is dereferenced
  // unchecked.
  for (int Index = 0; Index < Count; ++Index) {
    const TQorvexGamePlayer& Player = *Server->Players.GetPlayer(Index);
    Table += fmt::format(
        "<tr{}><td>{}</td><td>{}</td><td><span style=\"font-size: 10px\">{}</span></td></tr>\r\n",
        AlternateRowColour(Index + 1), HtmlEscape(Player.Nick),
        HtmlEscape(ConnectionListModeName(Player.PlayerMode)),
        HtmlEscape(UniqueIDToText(Player.UniqueID)));
  }
  // Count is 0 both for an empty list and for a host without a game server.
  if (Count == 0) {
    Table += fmt::format("<tr><td colspan=\"3\"><font color=\"red\">{}</font></td></tr>\r\n",
                         kNoPlayersLine);
  }
  Table += std::string(kRule) + kHeaderCells + "</table>\r\n";
  return Box("Server", "Players", 630, 550, 40, Table, kRefreshButton);
}

void ShowMainPage(TWebAdminHost& Host, const TWebAdminPage& Page) {
  // PageFileName leaves the query out of the comparison, which is why any query is accepted.
  if (PageFileName(Page.PageName) != kMainPageName || Page.PostedData) {
    ShowInnerError(Page);
    return;
  }
  Page.Answer.ResponseData =
      InnerPage(Page, TabPane("pageControl1", {{"tabServer", "Server", MainServerTab(Host)},
                                               {"tabPlayer", "Player", MainPlayerTab(Host)}}));
}

}  // namespace

// The handler holds Host by reference, so Host must outlive every call the component makes to it.
void RegisterMainPage(TWebAdminComponent& Admin, TWebAdminHost& Host) {
  Admin.RegisterPage(kMainPageName,
                     [&Host](const TWebAdminPage& Page) { ShowMainPage(Host, Page); });
}

}  // namespace qorvex
