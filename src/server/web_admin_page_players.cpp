// The players page "players.html": tab "Visited players" with one row per open client socket of
// the game server (the connection rows the window shows, ping included), tab "Banned players"
// with the banned IDs. A POST shows the same; any query gets the error box.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "server/http_form.h"
#include "server/qorvex_server.h"
#include "server/server_host_rows.h"
#include "server/web_admin_component.h"
#include "server/web_admin_frame.h"
#include "server/web_admin_pages.h"

namespace qorvex {

namespace {

// Shows two independent lists as tables, each read afresh for every request. RegisterPlayersPage
// installs the handler, ShowPlayersPage checks the page name, and the two tab functions each
// return a complete box that is placed in one tab pane. Connection rows come ready-made from the
// host, whereas the banned IDs are taken from the game server itself, so the first tab does not
// ask for a server at all.
constexpr const char* kPlayersPageName = "players.html";

std::string VisitedPlayersTab(const TWebAdminHost& Host) {
  std::string Table =
      "<table border=\"0\" cellpadding=\"1\" cellspacing=\"1\">\r\n"
      "<tr><td width=\"30\"><b>#</b></td><td width=\"180\"><b>UniqueID</b></td>"
      "<td width=\"80\"><b>PlayerID</b></td><td width=\"120\"><b>Nickname</b></td>"
      "<td width=\"120\"><b>Player mode</b></td><td width=\"80\"><b>Ping</b></td></tr>\r\n"
      "<tr><td colspan=\"6\"><hr></td></tr>\r\n";
  // One snapshot serves both the loop and the test for emptiness, so the two cannot disagree.
  const std::vector<TServerConnectionRow> Rows = Host.ConnectionRows();
  // Counts the written rows for the shading only; the number shown in the "#" column is the text
  // in Row.Position.
  int Position = 0;
  for (const TServerConnectionRow& Row : Rows) {
    Table += fmt::format(
        "<tr{}><td>{}</td><td><span style=\"font-size: 10px\">{}</span></td><td>{}</td>"
        "<td>{}</td><td>{}</td><td>{}</td></tr>\r\n",
        AlternateRowColour(++Position), HtmlEscape(Row.Position), HtmlEscape(Row.UniqueID),
        HtmlEscape(Row.PlayerID), HtmlEscape(Row.Nickname), HtmlEscape(Row.PlayerMode),
        HtmlEscape(Row.Ping));
  }
  // The placeholder spans all six columns of the header.
  if (Rows.empty()) {
    Table += "<tr><td colspan=\"6\">*** no players connected ***</td></tr>\r\n";
  }
  Table += "</table>\r\n";
  return Box("Server", "Current players", 680, 600, 20, Table, kRefreshButton);
}

std::string BannedPlayersTab(TWebAdminHost& Host) {
  std::string Table =
      "<table border=\"0\" cellpadding=\"1\" cellspacing=\"1\">\r\n"
      "<tr><td width=\"30\"><b>#</b></td><td width=\"350\"><b>UniqueID</b></td>"
      "<td width=\"150\" align=\"right\"><b>Added</b></td></tr>\r\n"
      "<tr><td colspan=\"3\"><hr></td></tr>\r\n";
  // Without a server the table keeps just its header and rule, exactly as with an empty ban list;
  // no placeholder line is added.
  if (const TQorvexServer* Server = Host.GameServer()) {
    // Incremented before the test, so row 1 stays plain, row 2 is coloured, row 3 is plain again.
    int Position = 0;
    for (const TServerIDRow& Row : IDRowsOf(Server->IDLists.Banned)) {
      // These rows write the colour with "#", unlike the alternate rows of the other tables.
      Table += fmt::format(
          "<tr{}><td>{}</td><td><span style=\"font-size: 10px\">{}</span></td>"
          "<td align=\"right\">{}</td></tr>\r\n",
          ++Position % 2 == 0 ? " bgcolor=#1E2E3E" : "", HtmlEscape(Row.Number),
          HtmlEscape(Row.UniqueID), HtmlEscape(Row.Date));
    }
  }
  Table += "</table>\r\n";
  return Box("Server", "Banned players", 680, 600, 20, Table, kRefreshButton);
}

void ShowPlayersPage(TWebAdminHost& Host, const TWebAdminPage& Page) {
  // Compares the whole PageName, query included, so "players.html?x" fails here. PostedData is not
  // looked at, which lets a POST through to the same output.
  if (Page.PageName != kPlayersPageName) {
    ShowInnerError(Page);
    return;
  }
  Page.Answer.ResponseData = InnerPage(
      Page, TabPane("PageControl3", {{"tabVisited", "Visited players", VisitedPlayersTab(Host)},
                                     {"tabBanned", "Banned players", BannedPlayersTab(Host)}}));
}

}  // namespace

// Host is captured by reference and has to stay alive as long as the handler can be called.
void RegisterPlayersPage(TWebAdminComponent& Admin, TWebAdminHost& Host) {
  Admin.RegisterPage(kPlayersPageName,
                     [&Host](const TWebAdminPage& Page) { ShowPlayersPage(Host, Page); });
}

}  // namespace qorvex
