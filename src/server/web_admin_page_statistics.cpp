// The statistics page "statistics.html" (tabs per day, per month and per year, each a chart
// picture) and the chart picture "dynamicImage.jpg" + query, drawn from the game server's daily
// visits with the window's colours.
//
// The chart's date is day 1 of the month and year asked for (a field that is no number takes
// today's), or today when they give no date: the day of today would make a February chart asked
// for on the 29th to 31st show the current month. The per-month chart reads only "Year" (its
// picture's "Month=0" is no month). "YearCount" is kept within 1 to 12.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/integer_text.h"
#include "core/local_clock.h"
#include "core/memory_stream.h"
#include "script/date_time.h"
#include "server/daily_visits.h"
#include "server/dynamic_chart.h"
#include "server/http_form.h"
#include "server/qorvex_server.h"
#include "server/visit_charts.h"
#include "server/web_admin_component.h"
#include "server/web_admin_frame.h"
#include "server/web_admin_pages.h"

namespace qorvex {

namespace {

constexpr const char* kStatisticsPageName = "statistics.html";
constexpr const char* kChartPictureName = "dynamicImage.jpg";
constexpr std::array<const char*, 12> kStatisticsMonthNames = {
    "January", "Februar", "March",     "April",   "May",      "June",
    "July",    "August",  "September", "October", "November", "December"};
constexpr int kStatisticsYearsShown = 4;  // before the current one
constexpr int kDefaultChartYearCount = 4;
constexpr int kMaxChartYearCount = 12;

// The month and year a statistics form posted; 0 for none (or one out of range).
struct TPostedChartDate {
  int Month = 0;
  int Year = 0;
};

int PostedNumber(const std::string* PostedData, const char* Field, int Lowest, int Highest) {
  if (!PostedData) return 0;
  const std::optional<int32_t> Value = TryStrToInt(GetFormField(*PostedData, Field));
  return Value && *Value >= Lowest && *Value <= Highest ? *Value : 0;
}

std::string MonthSelection(int Selected) {
  std::string Select = "<select name=\"selectedmonth\">";
  for (int Month = 1; Month <= 12; ++Month) {
    Select += fmt::format("<option value=\"{}\"{}>{}</option>", Month,
                          Month == Selected ? " selected" : "", kStatisticsMonthNames[Month - 1]);
  }
  return Select + "</select>";
}

std::string YearSelection(int CurrentYear, int Selected) {
  std::string Select = "<select name=\"selectedyear\">";
  for (int Year = CurrentYear - kStatisticsYearsShown; Year <= CurrentYear; ++Year) {
    Select += fmt::format("<option value=\"{0}\"{1}>{0}</option>", Year,
                          Year == Selected ? " selected" : "");
  }
  return Select + "</select>";
}

std::string ChartPicture(const std::string& Query) {
  return fmt::format("<img src=\"{}{}\" alt=Image width={} height={}>", kChartPictureName, Query,
                     kChartPictureWidth, kChartPictureHeight);
}

// A tab with the form posted to Action (the month selection when WithMonth) above the picture.
std::string ChartFormTab(const TWebAdminPage& Page, const char* Caption, const char* Action,
                         bool WithMonth, const TPostedChartDate& Posted, const char* PictureKind) {
  const system_unit::TDecodedDate Today = system_unit::DecodeDateFully(LocalNow());
  std::string Form = fmt::format("<form action=\"{}\" method=\"post\">{}", Action,
                                 FormTokenInput(PageFormToken(Page)));
  if (WithMonth) {
    Form += "    Month: " + MonthSelection(Posted.Month ? Posted.Month : Today.Month);
  }
  Form += "    Year: " + YearSelection(Today.Year, Posted.Year ? Posted.Year : Today.Year) +
          " <input type=submit value=\"Apply\" class=DefaultButton></form>\r\n" +
          ChartPicture(fmt::format("?{}&Month={}&Year={}", PictureKind, Posted.Month, Posted.Year));
  return Box("Server", Caption, 497, 550, 20, Form, kRefreshButton);
}

void ShowStatisticsPage(const TWebAdminPage& Page) {
  const std::string Query = PageQuery(Page.PageName);
  if (PageFileName(Page.PageName) != kStatisticsPageName ||
      (!Query.empty() && Query != "PerMonth")) {
    ShowInnerError(Page);
    return;
  }
  // The posted fields go to the tab whose form posted them.
  const bool PerMonthPosted = Query == "PerMonth";
  const TPostedChartDate Posted{
      PerMonthPosted ? 0 : PostedNumber(Page.PostedData, "selectedmonth", 1, 12),
      PostedNumber(Page.PostedData, "selectedyear", 1, 9999)};
  const TPostedChartDate PerDay = PerMonthPosted ? TPostedChartDate{} : Posted;
  const TPostedChartDate PerMonth = PerMonthPosted ? Posted : TPostedChartDate{};
  Page.Answer.ResponseData = InnerPage(
      Page,
      TabPane(
          "PageControl5",
          {{"tabPerDay", "per day",
            ChartFormTab(Page, "Statistics per Day", "statistics.html", true, PerDay, "PerDay")},
           {"tabPerMonth", "per month",
            ChartFormTab(Page, "Statistics per Month", "statistics.html?PerMonth", false, PerMonth,
                         "PerMonth")},
           {"tabPerYear", "per year",
            Box("Server", "Statistics per Year", 497, 550, 20, ChartPicture("?PerYear"),
                kRefreshButton)}}));
}

void ShowChartPicture(TWebAdminHost& Host, const TWebAdminPage& Page) {
  static const TQorvexServerDailyVisits kNoVisits;
  const TQorvexServer* Server = Host.GameServer();
  TDynamicChart Chart;
  FillChartPicture(Chart, Page.PageName, Server ? Server->IDLists.DailyVisits : kNoVisits);
  TMemoryStream Picture;
  Chart.SaveJPEG(kChartPictureWidth, kChartPictureHeight, Picture);
  Page.Answer.ResponseType = rtJpegImage;
  Page.Answer.ResponseData = std::string(Picture.Bytes());
}

}  // namespace

void FillChartPicture(TDynamicChart& Chart, const std::string& PageName,
                      const TQorvexServerDailyVisits& Visits) {
  // The field's number, else Fallback.
  const auto Field = [&PageName](const char* Name, int Fallback) {
    return TryStrToInt(GetFormField(PageName, Name)).value_or(Fallback);
  };
  TVisitChartKind Kind = TVisitChartKind::PerDay;
  if (PageName.find("?PerDay") == std::string::npos) {
    if (PageName.find("?PerMonth") != std::string::npos) {
      Kind = TVisitChartKind::PerMonth;
    } else if (PageName.find("?PerYear") != std::string::npos) {
      Kind = TVisitChartKind::PerYear;
    }
  }
  const double Today = LocalNow();
  const system_unit::TDecodedDate TodayParts = system_unit::DecodeDateFully(Today);
  double Date = Today;
  int YearCount = kDefaultChartYearCount;
  if (Kind == TVisitChartKind::PerYear) {
    YearCount = std::clamp(Field("YearCount", kDefaultChartYearCount), 1, kMaxChartYearCount);
  } else {
    const int Month = Kind == TVisitChartKind::PerDay ? Field("Month", TodayParts.Month) : 1;
    Date = system_unit::TryEncodeDate(Field("Year", TodayParts.Year), Month, 1).value_or(Today);
  }
  Chart.Colours = kServerChartColours;
  FillVisitChart(Chart, Kind, Date, YearCount, Visits);
}

void RegisterStatisticsPage(TWebAdminComponent& Admin, TWebAdminHost& Host) {
  Admin.RegisterPage(kStatisticsPageName,
                     [](const TWebAdminPage& Page) { ShowStatisticsPage(Page); });
  Admin.RegisterPage(kChartPictureName,
                     [&Host](const TWebAdminPage& Page) { ShowChartPicture(Host, Page); });
}

}  // namespace qorvex
