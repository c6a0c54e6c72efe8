// The inner pages of the web administration over a game server hosting the fixture map on
// loopback, with logged-in clients, a host holding the log and the traffic texts, and a session
// logged in beforehand; requests go straight to the component's HTTP server.
#include "server/web_admin_pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "game_server_fixture.h"
#include "http_test_client.h"
#include "net/game_player.h"
#include "net/unique_id.h"
#include "platform/picture_jpeg.h"
#include "script/date_time.h"
#include "server/dynamic_chart.h"
#include "server/server_log.h"
#include "server/web_admin_component.h"
#include "support/net_poll.h"
#include "support/server_pages_host.h"
#include "web_admin_session.h"

namespace qorvex {
namespace {

using test::PagesTestNow;
using WebAdminPagesTest = test::WebAdminPagesTest;

// Looked for in the body, since an unknown inner page is told by its text.
constexpr const char* kInnerErrorMark = "Error 404 - Page not found";

// Returns the first group of each match if the pattern has one, otherwise the whole match. An
// optional group that took no part gives an empty string, which still counts as an entry.
std::vector<std::string> AllMatches(const std::string& Text, const std::string& Pattern) {
  std::vector<std::string> Found;
  const std::regex Expression(Pattern);
  for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Expression);
       It != std::sregex_iterator(); ++It) {
    Found.push_back(It->size() > 1 ? (*It)[1].str() : It->str());
  }
  return Found;
}

// The "Server" table's value rows as "label=value" with a "*" in front of shaded ones, and the
// headings as "[heading]".
std::vector<std::string> MainServerRows(const std::string& Body) {
  std::vector<std::string> Rows;
  // Two alternatives: a value row fills group 2 with the label and group 3 with the value, and
  // group 1 if it is shaded; a heading fills group 4 alone. The texts may not contain "<", so a
  // value with raw markup in it would not match and its row would be missing.
  const std::regex Row(
      "<tr( bgcolor=1E2E3E)?><td width=\"170\"><font color=\"#A0A0A0\"><b>([^<]*)</b></font></td>"
      "<td width=\"330\"><font color=\"white\">([^<]*)</font>|<font color=\"lime\">([^<]*)</font>");
  for (auto It = std::sregex_iterator(Body.begin(), Body.end(), Row); It != std::sregex_iterator();
       ++It) {
    const std::smatch& Match = *It;
    Rows.push_back(Match[4].matched
                       ? "[" + Match[4].str() + "]"
                       : (Match[1].matched ? "*" : "") + Match[2].str() + "=" + Match[3].str());
  }
  return Rows;
}

// Asks for the page before and after two clients log in, so both the empty table and the filled
// one are covered.
TEST_F(WebAdminPagesTest, MainPageShowsTheServerAndItsPlayers) {
  // Shown with two decimals, as "9.81" in the rows below.
  Server.Settings.GroundForce = 9.8125;
  Server.Settings.GameSpeed = 150;
  StartServer();
  // Two updates tell the current traffic from the maximum: incoming goes from 2048 to 1024, so it
  // shows 1.00 now and 2.00 at most, while outgoing rises from 512 to 1024 and shows 1.00 for
  // both.
  Host.TrafficTexts.Update(2048, 512);
  Host.TrafficTexts.Update(1024, 1024);

  const std::string Empty = Get("main.html").Body;
  EXPECT_NE(Empty.find("<font color=\"red\">*** no players connected ***</font>"),
            std::string::npos);
  EXPECT_NE(Empty.find("id=\"pageControl1\""), std::string::npos);

  const auto Nick = LoggedInClient(1, "<b>&\"x");
  const auto Other = LoggedInClient(2, "Walker");
  // Set on the server's player directly, without a message from the client. This makes Walker
  // "Team1", while the first player stays in the lobby; that is why one current player stands
  // beside two connections.
  Server.Players.GetPlayer(Server.Players.IndexOfUniqueID(test::ClientID(2)))->PlayerMode = 5;
  const std::string Port = std::to_string(Server.Settings.ServerPort);
  // The shading goes by the place in the whole table, headings and blank rows included. Counted
  // from 0, the odd rows are shaded: "Server port" at 1 is, "Current map" at 8 is not. Adding or
  // removing one row therefore flips every star below it.
  const std::vector<std::string> Expected = {
      "[Server settings]",
      "*Server port=" + Port,
      "Max players=" + std::to_string(Server.Settings.MaxPlayers),
      "*Current players=1",
      "Max connections=32",
      "*Current connections=2",
      "[&nbsp]",
      "[Game settings]",
      "Current map=Fixture.qMp",
      "*Current gallery=Demo.qtp",
      "Ground force=9.81",
      "*Game speed=150%",
      "[&nbsp]",
      "[Connections]",
      "Incomming traffic=1.00 KB/sec",
      "*Outgoing traffic=1.00 KB/sec",
      "Max. incomming traffic=2.00 KB/sec",
      "*Max. outgoing traffic=1.00 KB/sec"};
  // The query is ignored.
  const std::string Body = Get("main.html?anything").Body;
  EXPECT_EQ(MainServerRows(Body), Expected);
  // Player rows: nick escaped, mode name, unique ID; the second row shaded.
  EXPECT_NE(
      Body.find("<tr><td>&lt;b&gt;&amp;&quot;x</td><td>in Lobby</td><td><span style=\"font-size: "
                "10px\">" +
                UniqueIDToText(test::ClientID(1)) + "</span>"),
      std::string::npos);
  EXPECT_NE(Body.find("<tr bgcolor=1E2E3E><td>Walker</td><td>Team1</td>"), std::string::npos);
  EXPECT_EQ(Body.find("no players connected"), std::string::npos);
  EXPECT_EQ(Body.find("<b>&\"x"), std::string::npos);

  // The main page answers only a GET; a post with a valid token still gets the error page, without
  // the table.
  const test::THTTPTestAnswer Posted = Post("main.html", "");
  EXPECT_NE(Posted.Body.find(kInnerErrorMark), std::string::npos);
  EXPECT_EQ(Posted.Body.find("General settings"), std::string::npos);
}

TEST_F(WebAdminPagesTest, PlayersPageListsSocketsAndBans) {
  StartServer();
  const std::string Empty = Get("players.html").Body;
  EXPECT_NE(Empty.find("*** no players connected ***"), std::string::npos);

  const auto Player = LoggedInClient(1, "Walker<i>");
  // Connects without logging in, which gives the second row its number and ping but empty cells
  // for the ID and the nick.
  const auto Waiting = NewClient();
  // The server must have taken both connections before the page is asked for, otherwise the second
  // row could be missing.
  ASSERT_TRUE(WaitConnections(2));
  // Three bans, so that the shading is seen to switch on and off again.
  for (uint32_t Number : {11u, 12u, 13u})
    Server.IDLists.Banned.AddOrTouch(test::ClientID(Number), "B");

  const test::THTTPTestAnswer Answer = Post("players.html", "");
  const std::string& Body = Answer.Body;
  EXPECT_NE(Body.find("id=\"PageControl3\""), std::string::npos);
  // The groups here do not capture, so AllMatches returns whole rows, which can be compared as
  // text.
  const std::vector<std::string> Rows =
      AllMatches(Body,
                 "<tr(?: bgcolor=1E2E3E)?><td>\\d</td><td><span[^>]*>[^<]*</span></td><td>"
                 "[^<]*</td><td>[^<]*</td><td>[^<]*</td><td>[^<]*</td></tr>");
  ASSERT_EQ(Rows.size(), 2u) << Body;
  // Read from the server because the ID is given out at login. Connection 0 is Walker, who
  // connected first.
  const uint16_t PlayerID = Server.GetConnection(0)->Player->PlayerID;
  EXPECT_EQ(Rows[0], "<tr><td>1</td><td><span style=\"font-size: 10px\">" +
                         UniqueIDToText(test::ClientID(1)) + "</span></td><td>" +
                         std::to_string(PlayerID) +
                         "</td><td>Walker&lt;i&gt;</td><td>in Lobby</td><td>0 ms</td></tr>");
  // Connected, not admitted: empty cells and the ping.
  EXPECT_EQ(Rows[1],
            "<tr bgcolor=1E2E3E><td>2</td><td><span style=\"font-size: 10px\"></span></td><td></td>"
            "<td></td><td></td><td>0 ms</td></tr>");

  // The first group is the shading, so the result has one entry per ban, empty for a plain row.
  // The color has a "#" here and none in the socket rows, and the ID must begin with a brace.
  const std::vector<std::string> Banned =
      AllMatches(Body,
                 "<tr( bgcolor=#1E2E3E)?><td>(\\d)</td><td><span[^>]*>\\{[^<]*</span></td>"
                 "<td align=\"right\">[^<]+</td></tr>");
  EXPECT_EQ(Banned, (std::vector<std::string>{"", " bgcolor=#1E2E3E", ""})) << Body;
  // This page refuses a query it does not know, whereas the main page ignores one.
  EXPECT_NE(Get("players.html?x").Body.find(kInnerErrorMark), std::string::npos);
}

TEST_F(WebAdminPagesTest, ConsoleClearsOnceWithTheToken) {
  // The line counts below take these two texts as the whole log; the server is not started in this
  // test.
  Host.Log("first");
  Host.Log("<script>alert(1)</script>");
  const std::string Page = Get("console.html").Body;
  EXPECT_NE(Page.find("&lt;script&gt;alert(1)&lt;/script&gt;<br>\r\n"), std::string::npos);
  EXPECT_EQ(Page.find("<script>alert"), std::string::npos);
  // Inside the page the "&" of the link is written as an entity; the request further down sends
  // the plain character.
  EXPECT_NE(Page.find("'console.html?Clear&amp;csrf=" + Session.FormToken + "'"),
            std::string::npos);

  // Without the token (or with a wrong one) the log page, nothing cleared.
  for (const char* Refused : {"console.html?Clear", "console.html?Clear&csrf=wrong"}) {
    const test::THTTPTestAnswer Answer = Get(Refused);
    EXPECT_NE(Answer.StatusLine.find("200"), std::string::npos) << Refused;
    EXPECT_EQ(Host.LogLines()->Lines().size(), 2u) << Refused;
  }
  // The redirect leads to the address without the query, so a reload in the browser repeats the
  // harmless page and not the clearing.
  const test::THTTPTestAnswer Cleared = Get("console.html?Clear&csrf=" + Session.FormToken);
  EXPECT_NE(Cleared.StatusLine.find("303"), std::string::npos);
  EXPECT_NE(Cleared.Head.find("Location:/console.html\r\n"), std::string::npos) << Cleared.Head;
  // One line and not none: the clearing empties the log and then writes its own entry. ASSERT
  // protects the access to the first line.
  ASSERT_EQ(Host.LogLines()->Lines().size(), 1u);
  EXPECT_NE(Host.LogLines()->Lines()[0].find("] WebAdmin: console cleared"), std::string::npos);

  // Following the 303 and reloading clear nothing more.
  Host.Log("later");
  for (int Reload = 0; Reload < 2; ++Reload) {
    EXPECT_NE(Get("console.html").Body.find("later<br>"), std::string::npos);
  }
  // The entry of the clearing and "later" make two; a reload that cleared again would have removed
  // "later".
  EXPECT_EQ(Host.LogLines()->Lines().size(), 2u);

  // A POST carries its token in the form.
  EXPECT_NE(Post("console.html?Clear", "").StatusLine.find("303"), std::string::npos);
  EXPECT_EQ(Host.LogLines()->Lines().size(), 1u);
  EXPECT_NE(Get("console.html?Other").Body.find(kInnerErrorMark), std::string::npos);
}

// The chart of each picture query on 31 December 2026, over visits on a few days.
TEST_F(WebAdminPagesTest, ChartPictureQueries) {
  // A list of its own, handed to FillChartPicture directly, so no server or request is involved.
  TQorvexServerDailyVisits Visits;
  const auto AddVisits = [&Visits](int Year, int Month, int Day, int Count) {
    for (int Visit = 0; Visit < Count; ++Visit)
      Visits.AddVisit(system_unit::EncodeDate(Year, Month, Day));
  };
  // Each date answers a different question: 2008 lies outside even the longest span of years, 2023
  // inside the default one, and December 2026 is the clock's current month.
  AddVisits(2008, 2, 10, 3);
  AddVisits(2023, 5, 4, 7);
  AddVisits(2026, 12, 30, 2);
  struct Case {
    const char* Page;
    const char* Title;
    size_t Points;
    int FirstLabel;
    int LastLabel;
    int TotalVisits;
  };
  // YearCount counts back from 2026 and is kept in bounds: 0 and -3 give 2025 to 2026, 50 gives
  // the 13 years from 2014, with 7 + 2 = 9 visits. Without a readable count there are five years.
  // Month 2 of 2008 has 29 days, a leap year. Month 0 or 13 shows the current month with its 2
  // visits, even with 2024 beside the 13, while "x" with 2008 finds none. No query at all is the
  // current month per day.
  const Case Cases[] = {
      {"dynamicImage.jpg?PerYear&YearCount=0", "Player visits per year", 2, 2025, 2026, 2},
      {"dynamicImage.jpg?PerYear&YearCount=50", "Player visits per year", 13, 2014, 2026, 9},
      {"dynamicImage.jpg?PerYear&YearCount=-3", "Player visits per year", 2, 2025, 2026, 2},
      {"dynamicImage.jpg?PerYear&YearCount=x", "Player visits per year", 5, 2022, 2026, 9},
      {"dynamicImage.jpg?PerYear", "Player visits per year", 5, 2022, 2026, 9},
      {"dynamicImage.jpg?PerDay&Month=2&Year=2008", "Player visits per day", 29, 1, 29, 3},
      {"dynamicImage.jpg?PerDay&Month=13&Year=2024", "Player visits per day", 31, 1, 31, 2},
      {"dynamicImage.jpg?PerDay&Month=0&Year=0", "Player visits per day", 31, 1, 31, 2},
      {"dynamicImage.jpg?PerDay&Month=x&Year=2008", "Player visits per day", 31, 1, 31, 0},
      {"dynamicImage.jpg?PerMonth&Month=0&Year=2023", "Player visits per month", 12, 1, 12, 7},
      {"dynamicImage.jpg?PerMonth&Month=0&Year=0", "Player visits per month", 12, 1, 12, 2},
      {"dynamicImage.jpg", "Player visits per day", 31, 1, 31, 2},
  };
  for (const Case& C : Cases) {
    TDynamicChart Chart;
    FillChartPicture(Chart, C.Page, Visits);
    EXPECT_EQ(Chart.Title, C.Title) << C.Page;
    // ASSERT, because front and back must not be called on an empty list.
    ASSERT_EQ(Chart.Points().size(), C.Points) << C.Page;
    EXPECT_EQ(Chart.Points().front().LabelValue, C.FirstLabel) << C.Page;
    EXPECT_EQ(Chart.Points().back().LabelValue, C.LastLabel) << C.Page;
    int Total = 0;
    // The sum shows that the visits outside the span are left out, not gathered in the first or
    // last point.
    for (const TChartPoint& Point : Chart.Points()) Total += Point.Count;
    EXPECT_EQ(Total, C.TotalVisits) << C.Page;
  }
}

// Covers the selection forms, which only put addresses into the image tags, and then the picture
// that such an address returns.
TEST_F(WebAdminPagesTest, StatisticsFormsAndTheChartPicture) {
  StartServer();
  const std::string Page = Get("statistics.html").Body;
  EXPECT_NE(Page.find("id=\"PageControl5\""), std::string::npos);
  EXPECT_NE(Page.find("<img src=\"dynamicImage.jpg?PerDay&Month=0&Year=0\" alt=Image width=550 "
                      "height=267>"),
            std::string::npos);
  EXPECT_NE(Page.find("<option value=\"12\" selected>December</option>"), std::string::npos);
  EXPECT_NE(Page.find("<option value=\"2\">Februar</option>"), std::string::npos);
  // Four digits pick the years and leave the months out. The list comes twice because the per-day
  // and the per-month form each offer 2022 to 2026.
  EXPECT_EQ(AllMatches(Page, "<option value=\"(\\d{4})\""),
            (std::vector<std::string>{"2022", "2023", "2024", "2025", "2026", "2022", "2023",
                                      "2024", "2025", "2026"}));
  EXPECT_NE(Page.find("<img src=\"dynamicImage.jpg?PerYear\""), std::string::npos);

  // February posted on the 31st: the per-day picture shows February.
  const std::string PerDay = Post("statistics.html", "selectedmonth=2&selectedyear=2025").Body;
  EXPECT_NE(PerDay.find("<option value=\"2\" selected>Februar</option>"), std::string::npos);
  EXPECT_NE(PerDay.find("dynamicImage.jpg?PerDay&Month=2&Year=2025\""), std::string::npos);
  EXPECT_NE(PerDay.find("dynamicImage.jpg?PerMonth&Month=0&Year=0\""), std::string::npos);
  TDynamicChart February;
  // An empty visit list is enough, since only the number of days matters: 28 in February 2025,
  // though the clock stands on a 31st.
  FillChartPicture(February, "dynamicImage.jpg?PerDay&Month=2&Year=2025", {});
  EXPECT_EQ(February.Points().size(), 28u);

  // The per-month form's year goes to the per-month picture only.
  const std::string PerMonth = Post("statistics.html?PerMonth", "selectedyear=2023").Body;
  EXPECT_NE(PerMonth.find("dynamicImage.jpg?PerMonth&Month=0&Year=2023\""), std::string::npos);
  EXPECT_NE(PerMonth.find("dynamicImage.jpg?PerDay&Month=0&Year=0\""), std::string::npos);
  EXPECT_NE(PerMonth.find("<form action=\"statistics.html?PerMonth\" method=\"post\">"),
            std::string::npos);

  EXPECT_NE(Get("statistics.html?PerWeek").Body.find(kInnerErrorMark), std::string::npos);
  // Sent through the session directly, because Post would put the valid token in front.
  EXPECT_NE(Session
                .Send(test::HTTPPost("/statistics.html", "csrf=wrong&selectedmonth=2",
                                     Session.CookieLine()))
                .StatusLine.find("403"),
            std::string::npos);

  Server.IDLists.DailyVisits.AddVisit(PagesTestNow());
  // The whole way this time: the request passes the HTTP server and brings back an encoded
  // picture.
  const test::THTTPTestAnswer Chart = Get("dynamicImage.jpg?PerYear&YearCount=0");
  EXPECT_EQ(Chart.Header("Content-Type"), "image/pjpeg");
  // The span only points into Chart.Body, which must live until the decoding is done.
  const Picture Decoded =
      ReadJpeg(std::span(reinterpret_cast<const uint8_t*>(Chart.Body.data()), Chart.Body.size()));
  // The same size as the width and height in the page's image tag.
  EXPECT_EQ(Decoded.width, 550);
  EXPECT_EQ(Decoded.height, 267);
}

}  // namespace
}  // namespace qorvex
