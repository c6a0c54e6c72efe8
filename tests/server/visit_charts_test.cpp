/*
 * Fills a chart from a small set of daily visits and checks its points for the three kinds: days
 * of a month, months of a year, and a run of years. The fixture's visits are chosen around a leap
 * day and a year's end, where day and month sums go wrong most easily. One chart object is
 * refilled within a test, so each fill has to replace the points of the one before. The last test
 * renders a chart and samples single pixels.
 */
#include "server/visit_charts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart_pixels.h"
#include "script/date_time.h"

namespace qorvex {
namespace {

using system_unit::EncodeDate;

// Turns the points into pairs so that a whole chart compares with one literal list.
std::vector<std::pair<int32_t, int32_t>> VisitChartPoints(const TDynamicChart& Chart) {
  std::vector<std::pair<int32_t, int32_t>> Points;
  for (const TChartPoint& Point : Chart.Points()) Points.emplace_back(Point.LabelValue, Point.Count);
  return Points;
}

// Visits: 2 on 29 February 2008, 3 on 1 March 2008, 1 on 28 February 2007, 4 on 10 May 2006,
// 5 on 31 December 2008.
class VisitChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<double, int> Fixture[] = {
        {EncodeDate(2008, 2, 29), 2}, {EncodeDate(2008, 3, 1), 3}, {EncodeDate(2007, 2, 28), 1}, {EncodeDate(2006, 5, 10), 4}, {EncodeDate(2008, 12, 31), 5}};
    for (const auto& [Date, Count] : Fixture) {
      // Each visit is added singly and at noon, so the time of day must not keep it from counting
      // for its date.
      for (int Visit = 0; Visit < Count; ++Visit) Visits.AddVisit(Date + 0.5);
    }
  }
  TQorvexServerDailyVisits Visits;
  TDynamicChart Chart;
};

TEST_F(VisitChartTest, PerDayHasOnePointPerDayOfTheMonth) {
  FillVisitChart(Chart, TVisitChartKind::PerDay, EncodeDate(2008, 2, 10), 4, Visits);
  EXPECT_EQ(Chart.Title, "Player visits per day");
  EXPECT_EQ(Chart.UnitText, "player visits");
  EXPECT_EQ(Chart.PerText, "day");
  EXPECT_EQ(Chart.LabelKind, TDynamicChart::kLabelNumber);
  // February 2008 has 29 days, so index 28 is the leap day with its 2 visits; the 3 of 1 March
  // must stay out.
  ASSERT_EQ(Chart.Points().size(), 29u);
  for (int32_t Index = 0; Index < 29; ++Index) {
    EXPECT_EQ(Chart.Points()[Index].LabelValue, Index + 1);
    EXPECT_EQ(Chart.Points()[Index].Count, Index == 28 ? 2 : 0) << Index;
  }
  FillVisitChart(Chart, TVisitChartKind::PerDay, EncodeDate(2007, 2, 10), 4, Visits);
  // The same month of 2007 has 28 points, and its last day holds that year's single visit.
  ASSERT_EQ(Chart.Points().size(), 28u);
  EXPECT_EQ(Chart.Points()[27].Count, 1);
  FillVisitChart(Chart, TVisitChartKind::PerDay, EncodeDate(2008, 12, 1), 4, Visits);
  ASSERT_EQ(Chart.Points().size(), 31u);
  EXPECT_EQ(Chart.Points()[30].Count, 5);
}

TEST_F(VisitChartTest, PerMonthHasTheMonthSums) {
  FillVisitChart(Chart, TVisitChartKind::PerMonth, EncodeDate(2008, 7, 4), 4, Visits);
  EXPECT_EQ(Chart.Title, "Player visits per month");
  EXPECT_EQ(Chart.PerText, "month");
  // February shows 2, not 3: the visit of February 2007 belongs to another year.
  EXPECT_EQ(VisitChartPoints(Chart), (std::vector<std::pair<int32_t, int32_t>>{
                                 {1, 0}, {2, 2}, {3, 3}, {4, 0}, {5, 0}, {6, 0},
                                 {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 5}}));
}

TEST_F(VisitChartTest, PerYearRunsFromYearCountYearsBackToThisYear) {
  FillVisitChart(Chart, TVisitChartKind::PerYear, EncodeDate(2008, 7, 4), 1, Visits);
  EXPECT_EQ(Chart.Title, "Player visits per year");
  EXPECT_EQ(Chart.PerText, "year");
  // One year back from 2008 gives two points, and 2008 sums 2 + 3 + 5 = 10.
  EXPECT_EQ(VisitChartPoints(Chart), (std::vector<std::pair<int32_t, int32_t>>{{2007, 1}, {2008, 10}}));
  FillVisitChart(Chart, TVisitChartKind::PerYear, EncodeDate(2008, 7, 4), 12, Visits);
  // Twelve years back plus the current one make 13 points, from 1996 on, which puts 2006 at index
  // 10.
  ASSERT_EQ(Chart.Points().size(), 13u);
  EXPECT_EQ(Chart.Points().front().LabelValue, 1996);
  EXPECT_EQ(Chart.Points()[10].LabelValue, 2006);
  EXPECT_EQ(Chart.Points()[10].Count, 4);
  FillVisitChart(Chart, TVisitChartKind::PerYear, EncodeDate(3, 7, 4), 10, Visits);  // not before year 1
  // Ten years before year 3 would be year -7; the start is held at 1, leaving years 1, 2 and 3.
  EXPECT_EQ(Chart.Points().size(), 3u);
}

TEST_F(VisitChartTest, ADateWithoutACalendarDayGivesNoPoints) {
  // A leftover point shows that the fill clears the chart even when it has nothing to add; the
  // title is still set.
  Chart.AddPoint(1, 1);
  FillVisitChart(Chart, TVisitChartKind::PerMonth, std::nan(""), 4, Visits);
  EXPECT_TRUE(Chart.Points().empty());
  EXPECT_EQ(Chart.Title, "Player visits per month");
}

TEST_F(VisitChartTest, TheWindowsColoursStartTheBackgroundAt20Grey) {
  FillVisitChart(Chart, TVisitChartKind::PerYear, EncodeDate(2008, 7, 4), 4, Visits);
  Chart.Colours = kServerChartColours;
  const Picture Drawn = Chart.Render(550, 267);
  // The background runs from 20 grey in the top row to black in the bottom row.
  EXPECT_EQ(test::ChartPixel(Drawn, 0, 0), (TChartColour{20, 20, 20}));
  EXPECT_EQ(test::ChartPixel(Drawn, 549, 0), (TChartColour{20, 20, 20}));
  EXPECT_EQ(test::ChartPixel(Drawn, 0, 266), (TChartColour{0, 0, 0}));
  // Bars of 20 grey outlined in sky blue: 2008's (10 visits) is the fifth of five, from x = 42 + 4 x 100.
  EXPECT_EQ(test::ChartPixel(Drawn, 443, 200), (TChartColour{166, 202, 240}));
  EXPECT_EQ(test::ChartPixel(Drawn, 460, 200), (TChartColour{20, 20, 20}));
  EXPECT_EQ(test::ChartPixel(Drawn, 300, 267 - 40), (TChartColour{40, 40, 40}));
  EXPECT_GT(test::CountChartPixels(Drawn, {0, 0, 550, 267}, TChartColour{166, 202, 240}), 0);
}

}  // namespace
}  // namespace qorvex
