#pragma once
// The inner pages of the web administration, a file each (web_admin_page_*.cpp), registered with
// the component by RegisterWebAdminPages. A page reads the running server through the host seam
// and is built from the page frame (web_admin_frame.h): head, body start without the picture and
// its content (the dispatch adds the page end). Every text from players, files or forms on a page
// goes through HtmlEscape.
#include <string>

namespace qorvex {

class TDynamicChart;
class TQorvexServerDailyVisits;
class TWebAdminComponent;
class TWebAdminHost;
struct TWebAdminPage;

inline constexpr const char* kRefreshButton =
    "<input type=\"button\" value=\"Refresh\" onClick=\"javascript:location.reload()\" "
    "class=\"Button\">";

// The page name without its query ("console.html" of "console.html?Clear&csrf=...").
std::string PageFileName(const std::string& PageName);
// The first "&"-separated part of the query ("Clear" of "console.html?Clear&csrf=..."); empty
// without a query.
std::string PageQuery(const std::string& PageName);
// The session's form token of the page's request (empty without a session).
const std::string& PageFormToken(const TWebAdminPage& Page);

inline constexpr const char* kShadedRowColour = " bgcolor=1E2E3E";
// The attribute of alternate rows: kShadedRowColour at even positions (from 1), else none.
const char* AlternateRowColour(int Position);
// An inner page of Page holding Content.
std::string InnerPage(const TWebAdminPage& Page, const std::string& Content);
// The page's error box inside an inner page (a query or a POST that the page does not handle).
void ShowInnerError(const TWebAdminPage& Page);

void RegisterMainPage(TWebAdminComponent& Admin, TWebAdminHost& Host);
void RegisterConsolePage(TWebAdminComponent& Admin, TWebAdminHost& Host);
void RegisterPlayersPage(TWebAdminComponent& Admin, TWebAdminHost& Host);

inline constexpr int kChartPictureWidth = 550;
inline constexpr int kChartPictureHeight = 267;
// The chart of the picture PageName ("dynamicImage.jpg" + query) over Visits at LocalNow, with
// the window's colours.
void FillChartPicture(TDynamicChart& Chart, const std::string& PageName,
                      const TQorvexServerDailyVisits& Visits);
// The statistics page and the chart picture.
void RegisterStatisticsPage(TWebAdminComponent& Admin, TWebAdminHost& Host);

void RegisterMapPage(TWebAdminComponent& Admin, TWebAdminHost& Host);
void RegisterSettingsPage(TWebAdminComponent& Admin, TWebAdminHost& Host);
// Every inner page. Host outlives Admin.
void RegisterWebAdminPages(TWebAdminComponent& Admin, TWebAdminHost& Host);

}  // namespace qorvex
