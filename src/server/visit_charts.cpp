/*
 * Turns the stored daily visit counts into a chart of one month's days, one year's months or a run
 * of years. The kind picks the texts and the range of labels; each label is encoded as a date,
 * which is then used to look up the count.
 */
#include "server/visit_charts.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "script/date_time.h"

namespace qorvex {

namespace {

struct TVisitChartTexts {
  const char* Title;
  const char* Per;
};

// Rows follow TVisitChartKind, whose values start at 1, so PerYear (3) reads row 2.
constexpr TVisitChartTexts kVisitChartTexts[] = {
    {"Player visits per day", "day"},
    {"Player visits per month", "month"},
    {"Player visits per year", "year"},
};

}  // namespace

void FillVisitChart(TDynamicChart& Chart, TVisitChartKind Kind, double Date, int YearCount,
                    const TQorvexServerDailyVisits& Visits) {
  const int TextsIndex = static_cast<int>(Kind) - 1;
  // An unknown kind returns before Clear, so the chart keeps what it showed.
  if (TextsIndex < 0 || TextsIndex >= static_cast<int>(std::size(kVisitChartTexts))) return;
  const TVisitChartTexts& Texts = kVisitChartTexts[TextsIndex];
  Chart.Clear();
  Chart.Title = Texts.Title;
  Chart.UnitText = "player visits";
  Chart.PerText = Texts.Per;
  Chart.LabelKind = TDynamicChart::kLabelNumber;
  const system_unit::TDecodedDate Decoded = system_unit::DecodeDateFully(Date);
  if (Decoded.Year == 0) return;
  // Each point's label value and the date whose visits of kind VisitKind it shows.
  const auto AddVisits = [&](int Label, int VisitKind, int Year, int Month, int Day) {
    // A day the month lacks, such as 30 February, encodes to nothing and adds no point.
    if (const std::optional<double> At = system_unit::TryEncodeDate(Year, Month, Day)) {
      Chart.AddPoint(Label, Visits.Visits(VisitKind, *At));
    }
  };
  switch (Kind) {
    case TVisitChartKind::PerDay:
      for (int Day = 1; Day <= 31; ++Day) AddVisits(Day, 0, Decoded.Year, Decoded.Month, Day);
      break;
    case TVisitChartKind::PerMonth:
      for (int Month = 1; Month <= 12; ++Month) AddVisits(Month, 1, Decoded.Year, Month, 1);
      break;
    case TVisitChartKind::PerYear:
      // Both ends count: 2024 with YearCount 5 gives six points, 2019 to 2024. Subtracting in 64
      // bits keeps an extreme YearCount from overflowing.
      for (int64_t Year = std::max<int64_t>(1, int64_t{Decoded.Year} - YearCount); Year <= Decoded.Year; ++Year) {
        AddVisits(static_cast<int>(Year), 2, static_cast<int>(Year), 1, 1);
      }
      break;
  }
}

}  // namespace qorvex
