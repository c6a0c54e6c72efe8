#pragma once
// The visit statistics as charts: the server window's three pages and the web administration's
// chart picture fill a TDynamicChart from the daily visits with FillVisitChart and colour it
// with kServerChartColours.
#include "server/daily_visits.h"
#include "server/dynamic_chart.h"

namespace qorvex {

// The values are the window's statistics kinds.
enum class TVisitChartKind { PerDay = 1, PerMonth = 2, PerYear = 3 };

// The window's colours: a gradient from RGB(20,20,20) to black, sky-blue text, dark axes and
// grid, dark bars outlined in sky blue.
inline constexpr TChartColours kServerChartColours{
    .GradientTop = {20, 20, 20},
    .GradientBottom = {0, 0, 0},
    .Text = {166, 202, 240},
    .Axes = {40, 40, 40},
    .Grid = {50, 50, 50},
    .Bar = {20, 20, 20},
    .BarOutline = {166, 202, 240},
};

// Replaces the chart's points and texts (label kind 2, unit "player visits"):
// - per day: "Player visits per day", one point per valid day 1 to 31 of Date's month;
// - per month: "Player visits per month", months 1 to 12 of Date's year;
// - per year: "Player visits per year", the years from Date's year less YearCount (not before
//   year 1) to Date's year.
// A Date without a calendar day gives no points.
void FillVisitChart(TDynamicChart& Chart, TVisitChartKind Kind, double Date, int YearCount,
                    const TQorvexServerDailyVisits& Visits);

}  // namespace qorvex
