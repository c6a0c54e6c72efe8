/*
 * Draws charts and reads the pixels back to fix the geometry of gradient, grid lines, bars, axes
 * and texts. ProbeChart gives each kind of part its own colour on a flat background, so one pixel
 * or a count over a rectangle tells what was drawn there. Texts are measured on a scratch canvas
 * with the matching font setting, so their places are checked without writing font sizes into the
 * tests. The writing tests decode the saved stream and compare it with Render at the same size.
 */
#include "server/dynamic_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <span>
#include <tuple>
#include <vector>

#include "chart_pixels.h"
#include "core/memory_stream.h"
#include "platform/picture_bmp.h"
#include "platform/picture_jpeg.h"
#include "script/date_time.h"

namespace qorvex {
namespace {

using test::ChartPixel;
using test::CountChartPixels;

// Colours that nothing else in a chart produces: a flat background, so that every other colour
// is a part drawn.
constexpr TChartColour kProbeFlat{10, 20, 30};
constexpr TChartColour kProbeText{255, 0, 0};
constexpr TChartColour kProbeAxes{0, 255, 0};
constexpr TChartColour kProbeGrid{0, 0, 255};
constexpr TChartColour kProbeBar{255, 255, 0};
constexpr TChartColour kProbeOutline{255, 0, 255};
// The first two are the ends of the background gradient; being equal, they make it a single
// colour.
constexpr TChartColours kProbeColours{kProbeFlat, kProbeFlat, kProbeText, kProbeAxes, kProbeGrid, kProbeBar, kProbeOutline};

// Points are numbered from 1 and labelled with that number, so the bar of Counts[0] has the label
// "1". Titles and units are left for the caller to set before rendering.
TDynamicChart ProbeChart(const std::vector<int32_t>& Counts) {
  TDynamicChart Chart;
  Chart.Colours = kProbeColours;
  Chart.LabelKind = TDynamicChart::kLabelNumber;
  for (size_t Index = 0; Index < Counts.size(); ++Index) Chart.AddPoint(static_cast<int32_t>(Index + 1), Counts[Index]);
  return Chart;
}

// Only the font is measured, so a canvas of one pixel is enough.
int ChartTextHeight() {
  TChartCanvas Canvas(1, 1);
  return Canvas.TextHeight();
}

// ---- DrawGradient ----

struct GradientCase {
  const char* Name;
  TChartRect Rect;
  bool Horizontal;
  std::vector<TChartColour> Colours;
  // Line positions (columns when Horizontal, else rows) and their colours.
  std::vector<std::pair<int, TChartColour>> Lines;
};

class GradientTest : public ::testing::TestWithParam<GradientCase> {};

TEST_P(GradientTest, DrawsThePartsTruncatedSteps) {
  const GradientCase& Case = GetParam();
  // The extra column and row leave visible pixels just past the rectangle, where drawing too far
  // would show.
  TChartCanvas Canvas(Case.Rect.Right + 1, Case.Rect.Bottom + 1);
  // DrawGradient has to draw in other colours, so finding this unusual pen unchanged afterwards
  // shows that it was put back.
  const TChartPen Pen{{1, 2, 3}, TChartPenStyle::Dot, 1};
  Canvas.Pen = Pen;
  DrawGradient(Canvas, Case.Rect, Case.Horizontal, Case.Colours);
  EXPECT_EQ(Canvas.Pen, Pen);
  const Picture Drawn = Canvas.ToPicture();
  for (const auto& [Position, Colour] : Case.Lines) {
    // The whole line across the rectangle, and nothing beyond its ends.
    const int Across = Case.Horizontal ? Case.Rect.Bottom - Case.Rect.Top : Case.Rect.Right - Case.Rect.Left;
    // A strip one pixel thick and as long as the rectangle: its count equals Across only when
    // every pixel in it has the colour.
    const TChartRect Line = Case.Horizontal ? TChartRect{Position, Case.Rect.Top, Position + 1, Case.Rect.Bottom}
                                            : TChartRect{Case.Rect.Left, Position, Case.Rect.Right, Position + 1};
    EXPECT_EQ(CountChartPixels(Drawn, Line, Colour), Across) << "line " << Position << " " << Colour;
  }
  // Outside the rectangle the canvas stays black.
  const TChartColour Black{};
  // The corner pixel is one step beyond both the last column and the last row.
  EXPECT_EQ(ChartPixel(Drawn, Case.Rect.Right, Case.Rect.Bottom), Black);
  if (Case.Rect.Left > 0) {
    EXPECT_EQ(ChartPixel(Drawn, Case.Rect.Left - 1, Case.Rect.Top), Black);
  }
  if (Case.Rect.Top > 0) {
    EXPECT_EQ(ChartPixel(Drawn, Case.Rect.Left, Case.Rect.Top - 1), Black);
  }
}

const TChartColour kGradientRed{255, 0, 0}, kGradientGreen{0, 255, 0}, kGradientBlue{0, 0, 255}, kGradientWhite{255, 255, 255}, kGradientBlack{0, 0, 0};

// A colour is start + (end - start) x position / L, truncated after the addition. In
// DefaultBackground, row 133 is halfway: 225 - 29.5 = 195.5 gives 195. In TwoColoursHorizontal,
// column 4 of L = 9 gives 255 x 4 / 9 = 113.3, so 113. Neighbouring segments share a line, and a
// later segment draws over an earlier one, which is why FewerPixelsThanSegments shows the fourth
// colour on row 0.
INSTANTIATE_TEST_SUITE_P(
    Gradients, GradientTest,
    ::testing::Values(
        // One segment over 267 rows: L = 266.
        GradientCase{"DefaultBackground", {0, 0, 20, 267}, false, {{225, 228, 236}, {166, 202, 240}},
                     {{0, {225, 228, 236}}, {133, {195, 215, 238}}, {266, {166, 202, 240}}}},
        // Two segments of Round(50.5) = 50 (ties to even): 0..50 and 50..100.
        GradientCase{"ThreeColoursVertical", {0, 0, 8, 101}, false, {kGradientRed, kGradientGreen, kGradientBlue},
                     {{0, kGradientRed}, {25, {127, 127, 0}}, {50, kGradientGreen}, {75, {0, 127, 127}}, {100, kGradientBlue}}},
        GradientCase{"TwoColoursHorizontal", {0, 0, 10, 4}, true, {kGradientBlack, kGradientWhite},
                     {{0, kGradientBlack}, {4, {113, 113, 113}}, {9, kGradientWhite}}},
        // Segments of Round(3.5) = 4: 0..4, then 4..6 (what is left less one pixel).
        GradientCase{"ThreeColoursHorizontal", {0, 0, 7, 3}, true, {kGradientWhite, kGradientBlack, kGradientWhite},
                     {{0, kGradientWhite}, {2, {127, 127, 127}}, {4, kGradientBlack}, {5, {127, 127, 127}}, {6, kGradientWhite}}},
        GradientCase{"InsideARectangle", {3, 2, 9, 6}, false, {kGradientRed, kGradientBlue}, {{2, kGradientRed}, {5, kGradientBlue}}},
        GradientCase{"ExtentOne", {0, 0, 5, 1}, false, {kGradientRed, kGradientBlue}, {{0, kGradientRed}}},
        // Segments of Round(0.5) = 0 draw their start colours on row 0; the last covers 0..1.
        GradientCase{"FewerPixelsThanSegments", {0, 0, 4, 2}, false,
                     {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}}, {{0, {4, 4, 4}}, {1, {5, 5, 5}}}},
        GradientCase{"OneColourFills", {0, 0, 6, 3}, true, {kGradientGreen}, {{0, kGradientGreen}, {3, kGradientGreen}, {5, kGradientGreen}}},
        GradientCase{"NoColourDrawsNothing", {0, 0, 6, 3}, true, {}, {{0, kGradientBlack}, {5, kGradientBlack}}}),
    [](const ::testing::TestParamInfo<GradientCase>& Info) { return std::string(Info.param.Name); });

// ---- Render ----

TEST(DynamicChart, WithoutPointsDrawsOnlyTheBackground) {
  TDynamicChart Chart;
  // The title is set to show that it is left out as well when there are no points.
  Chart.Title = "No visits";
  const Picture Drawn = Chart.Render(580, 267);
  ASSERT_EQ(Drawn.width, 580);
  ASSERT_EQ(Drawn.height, 267);
  EXPECT_EQ(Drawn.format, PixelFormat::Rgb8);
  TChartCanvas Background(580, 267);
  const TChartColour Colours[] = {Chart.Colours.GradientTop, Chart.Colours.GradientBottom};
  DrawGradient(Background, {0, 0, 580, 267}, false, Colours);
  // Comparing with DrawGradient alone proves that nothing was drawn on top; the two fixed colours
  // below make sure that the gradient itself is not wrong in both pictures.
  EXPECT_EQ(Drawn.pixels, Background.ToPicture().pixels);
  EXPECT_EQ(ChartPixel(Drawn, 300, 0), (TChartColour{225, 228, 236}));
  EXPECT_EQ(ChartPixel(Drawn, 300, 266), (TChartColour{166, 202, 240}));
}

TEST(DynamicChart, SmallCountsScaleToFifteenWithFiveDottedGridLines) {
  const int W = 580, H = 267;
  const Picture Drawn = ProbeChart({3, 7, 12}).Render(W, H);
  const int TextHeight = ChartTextHeight();
  // Scale 187 / 15: the lines of 3, 6, 9, 12 and 15 at H - Round(v x scale) - 42.
  for (const int Y : {188, 150, 113, 75, 38}) {
    SCOPED_TRACE(Y);
    // For the value 3, 3 x 187 / 15 = 37.4 rounds to 37, and 267 - 37 - 42 = 188. The line starts
    // with a lit pixel at x = 41, skips 42 and is one pixel thick, so the rows above and below
    // stay flat.
    EXPECT_EQ(ChartPixel(Drawn, 41, Y), kProbeGrid);
    EXPECT_EQ(ChartPixel(Drawn, 42, Y), kProbeFlat);
    EXPECT_EQ(ChartPixel(Drawn, 41, Y - 1), kProbeFlat);
    EXPECT_EQ(ChartPixel(Drawn, 41, Y + 1), kProbeFlat);
    // The value's text ends left of x = 38, vertically around the line.
    const TChartRect TextRows{0, Y - TextHeight / 2, 38, Y - TextHeight / 2 + TextHeight};
    EXPECT_GT(CountChartPixels(Drawn, TextRows, kProbeText), 0);
    // Columns 38 and 39 keep the values apart from the vertical axis at x = 40.
    EXPECT_EQ(CountChartPixels(Drawn, {38, 0, 40, H}, kProbeText), 0);
  }
  // The top line is free of bars: one pixel on, one off from x = 41 to W - 12.
  for (int X = 41; X <= W - 12; ++X) {
    // ASSERT stops at the first wrong pixel; EXPECT could report hundreds of them.
    ASSERT_EQ(ChartPixel(Drawn, X, 38), (X - 41) % 2 == 0 ? kProbeGrid : kProbeFlat) << X;
  }
  // The pattern would light this pixel next, since 569 - 41 = 528 is even, so a flat pixel here
  // shows that the line has ended.
  EXPECT_EQ(ChartPixel(Drawn, W - 11, 38), kProbeFlat);
  EXPECT_EQ(CountChartPixels(Drawn, {0, 0, W, H}, kProbeGrid) > 0, true);
}

TEST(DynamicChart, ACountOfZeroHasNoBarAndNoNumberButItsLabel) {
  const int W = 580, H = 267;
  // The width is (580 - 50) div 3 = 176. The second bar starts at 42 + 176 = 218 and its outline
  // would run from one pixel after that to two before the next bar.
  const Picture Drawn = ProbeChart({5, 0, 5}).Render(W, H);
  // Bars of 176 pixels; the second one's columns are 219 to 392.
  const TChartRect Above{219, 0, 393, H - 40};
  EXPECT_EQ(CountChartPixels(Drawn, Above, kProbeBar), 0);
  EXPECT_EQ(CountChartPixels(Drawn, Above, kProbeOutline), 0);
  EXPECT_EQ(CountChartPixels(Drawn, Above, kProbeText), 0);
  // The labels stand below the horizontal axis, from row H - 35, and do not depend on the count.
  EXPECT_GT(CountChartPixels(Drawn, {219, H - 35, 393, H - 35 + ChartTextHeight()}, kProbeText), 0);
  // Its neighbours have theirs.
  EXPECT_EQ(ChartPixel(Drawn, 100, H - 42), kProbeOutline);
  EXPECT_EQ(ChartPixel(Drawn, 100, H - 43), kProbeBar);
  // The neighbour's number stands above the bottom row of its bar, which the empty bar's columns
  // lacked.
  EXPECT_GT(CountChartPixels(Drawn, {43, 0, 218, H - 42}, kProbeText), 0);
}

TEST(DynamicChart, ThirtyOnePointsOn580GiveBarsOf17) {
  const int W = 580, H = 267;
  // The width is (580 - 50) div 31 = 17. The first bar starts at 42 and is outlined at 43 and 57,
  // so columns 58 and 59 form the gap before the next outline at 60.
  const Picture Drawn = ProbeChart(std::vector<int32_t>(31, 10)).Render(W, H);
  // Scale 187 / 15: a count of 10 stands Round(124.67) = 125 pixels over the row H - 42.
  const int Top = H - 125 - 42;
  // The row must also cross the bars, which reach from row 100 to row 225; the nearest grid lines
  // are at 150 and 188.
  const int Row = 170;  // between grid lines
  EXPECT_EQ(ChartPixel(Drawn, 42, Row), kProbeFlat);
  EXPECT_EQ(ChartPixel(Drawn, 43, Row), kProbeOutline);
  EXPECT_EQ(ChartPixel(Drawn, 44, Row), kProbeBar);
  EXPECT_EQ(ChartPixel(Drawn, 50, Row), kProbeBar);
  EXPECT_EQ(ChartPixel(Drawn, 57, Row), kProbeOutline);
  EXPECT_EQ(ChartPixel(Drawn, 58, Row), kProbeFlat);
  EXPECT_EQ(ChartPixel(Drawn, 59, Row), kProbeFlat);
  EXPECT_EQ(ChartPixel(Drawn, 60, Row), kProbeOutline);
  // These five pixels walk down one column through the bar: flat above it, outline, fill, outline
  // on row H - 42, and flat again before the axis.
  EXPECT_EQ(ChartPixel(Drawn, 50, Top - 1), kProbeFlat);
  EXPECT_EQ(ChartPixel(Drawn, 50, Top), kProbeOutline);
  EXPECT_EQ(ChartPixel(Drawn, 50, Top + 1), kProbeBar);
  EXPECT_EQ(ChartPixel(Drawn, 50, H - 42), kProbeOutline);
  EXPECT_EQ(ChartPixel(Drawn, 50, H - 41), kProbeFlat);
  // The last bar starts at 42 + 30 x 17 = 552.
  EXPECT_EQ(ChartPixel(Drawn, 553, Row), kProbeOutline);
  EXPECT_EQ(ChartPixel(Drawn, 567, Row), kProbeOutline);
  EXPECT_EQ(ChartPixel(Drawn, 568, Row), kProbeFlat);
  // The axes: row H - 40 from W - 10 back to 41, column 40 from H - 40 up to 21.
  for (const auto& [X, Y, Colour] : std::vector<std::tuple<int, int, TChartColour>>{
           {W - 10, H - 40, kProbeAxes}, {W - 9, H - 40, kProbeFlat}, {41, H - 40, kProbeAxes}, {300, H - 40, kProbeAxes},
           {40, H - 40, kProbeAxes}, {40, 100, kProbeAxes}, {40, 21, kProbeAxes}, {40, 20, kProbeFlat}, {40, H - 39, kProbeFlat},
           {39, 100, kProbeFlat}, {300, H - 41, kProbeFlat}, {300, H - 39, kProbeFlat}}) {
    // Each end of an axis is checked with its last lit pixel and the flat one beyond it, so an
    // axis one pixel too long fails as well as one too short.
    EXPECT_EQ(ChartPixel(Drawn, X, Y), Colour) << X << "," << Y;
  }
}

TEST(DynamicChart, TheMeanLineSitsCentredAtTheBottom) {
  // The counts add up to 30 over 12 points, hence the mean of 2.50.
  TDynamicChart Chart = ProbeChart({1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 1, 1});
  Chart.UnitText = "player visits";
  Chart.PerText = "month";
  const std::string Mean = "Mean value: 2.50 player visits per month";
  EXPECT_EQ(Chart.MeanText(), Mean);
  const int W = 580, H = 267;
  const Picture Drawn = Chart.Render(W, H);
  TChartCanvas Measure(1, 1);
  // The mean is drawn in bold; measured in the normal weight, the expected left edge would be
  // wrong.
  Measure.FontBold = true;
  const int Width = Measure.TextWidth(Mean);
  const int Height = Measure.TextHeight();
  const int Left = (W - Width) / 2;
  const int Top = H - Height - 4;
  // Text in both the first and the last quarter of the measured box shows that the line fills it,
  // and the empty areas on both sides show that it is centred.
  EXPECT_GT(CountChartPixels(Drawn, {Left, Top, Left + Width / 4, Top + Height}, kProbeText), 0);
  EXPECT_GT(CountChartPixels(Drawn, {Left + Width * 3 / 4, Top, Left + Width, Top + Height}, kProbeText), 0);
  EXPECT_EQ(CountChartPixels(Drawn, {0, Top, Left - 1, H}, kProbeText), 0);
  EXPECT_EQ(CountChartPixels(Drawn, {Left + Width + 2, Top, W, H}, kProbeText), 0);
  // The text box ends four rows above the bottom edge, so the last three rows must be free.
  EXPECT_EQ(CountChartPixels(Drawn, {0, H - 3, W, H}, kProbeText), 0);
}

TEST(DynamicChart, TheMeanSumsInSixtyFourBits) {
  TDynamicChart Chart;
  Chart.UnitText = "u";
  // The sum is 8000000000, far beyond 32 bits, although each count fits.
  for (int Point = 0; Point < 4; ++Point) Chart.AddPoint(Point, 2'000'000'000);
  // PerText was not set, so its default "Day" appears.
  EXPECT_EQ(Chart.MeanText(), "Mean value: 2000000000.00 u per Day");
}

TEST(DynamicChart, LabelsByKind) {
  TDynamicChart Chart;
  // Only the day-of-month kind uses this date: 1 March plus 4 days is 5 March, so the label is
  // "5". The other cases print the value itself, and so does kind 7.
  Chart.BaseDate = system_unit::EncodeDate(2024, 3, 1);
  const struct {
    int Kind;
    int32_t Value;
    const char* Label;
  } Cases[] = {{TDynamicChart::kLabelDayOfMonth, 4, "5"},
               {TDynamicChart::kLabelHour, 13, "13"},
               {TDynamicChart::kLabelNumber, 2024, "2024"},
               {7, -3, "-3"}};
  for (const auto& Case : Cases) {
    Chart.LabelKind = Case.Kind;
    EXPECT_EQ(Chart.LabelText(Case.Value), Case.Label) << Case.Kind;
  }
  // A base date that is not a number has no day of the month, so the label is empty and nothing is
  // thrown.
  Chart.BaseDate = std::nan("");
  Chart.LabelKind = TDynamicChart::kLabelDayOfMonth;
  EXPECT_EQ(Chart.LabelText(1), "");
}

TEST(DynamicChart, TheTitleIsCentredAtTheTop) {
  TDynamicChart Chart = ProbeChart({4});
  Chart.Title = "Player visits per day";
  const Picture Drawn = Chart.Render(580, 267);
  TChartCanvas Measure(1, 1);
  Measure.FontBold = true;
  const int Width = Measure.TextWidth(Chart.Title);
  const int Left = (580 - Width) / 2;
  // Each half of the measured box must hold some text, so a title that is cut off or shifted by
  // half its width fails.
  EXPECT_GT(CountChartPixels(Drawn, {Left, 2, Left + Width / 2, 2 + Measure.TextHeight()}, kProbeText), 0);
  EXPECT_GT(CountChartPixels(Drawn, {Left + Width / 2, 2, Left + Width, 2 + Measure.TextHeight()}, kProbeText), 0);
  EXPECT_EQ(CountChartPixels(Drawn, {0, 0, Left - 1, 20}, kProbeText), 0);
  // The title starts on row 2, which leaves the top two rows free.
  EXPECT_EQ(CountChartPixels(Drawn, {0, 0, 580, 2}, kProbeText), 0);
}

struct ChartSizeCase {
  const char* Name;
  int Width, Height, Points;
  // The size that Render must return: requests of zero or less become 1, and the others are kept
  // even when the chart itself is left out.
  int PictureWidth, PictureHeight;
  bool Drawn;  // more than the background
  bool Bars;  // outlined (3 pixels wide: a one-column rectangle, outline only)
};

class ChartSizeTest : public ::testing::TestWithParam<ChartSizeCase> {};

TEST_P(ChartSizeTest, DrawsWhatTheSizeLeavesRoomFor) {
  const ChartSizeCase& Case = GetParam();
  const Picture Drawn = ProbeChart(std::vector<int32_t>(static_cast<size_t>(Case.Points), 20)).Render(Case.Width, Case.Height);
  ASSERT_EQ(Drawn.width, Case.PictureWidth);
  ASSERT_EQ(Drawn.height, Case.PictureHeight);
  // Rows are packed without padding, at three bytes a pixel; ChartPixel relies on that when it
  // computes its offset.
  ASSERT_EQ(Drawn.pixels.size(), static_cast<size_t>(Drawn.width) * Drawn.height * 3);
  const TChartRect All{0, 0, Drawn.width, Drawn.height};
  const int Background = CountChartPixels(Drawn, All, kProbeFlat);
  // One pixel that is not flat is enough to show that more than the background was drawn.
  EXPECT_EQ(Background < Drawn.width * Drawn.height, Case.Drawn);
  EXPECT_EQ(CountChartPixels(Drawn, All, kProbeOutline) > 0, Case.Bars);
  if (Case.Drawn) {
    EXPECT_EQ(ChartPixel(Drawn, Drawn.width - 10, Drawn.height - 40), kProbeAxes);
    // Numbers and labels stay, bars or not.
    EXPECT_GT(CountChartPixels(Drawn, {42, Drawn.height - 35, Drawn.width, Drawn.height - 20}, kProbeText), 0);
    EXPECT_GT(CountChartPixels(Drawn, {42, 0, Drawn.width, Drawn.height - 42}, kProbeText), 0);
  }
}

// With three points, 60 pixels leave (60 - 50) div 3 = 3 for each bar, which still gives an
// outline, while NarrowBars has 530 div 265 = 2 and none. A width of 59 falls just short and
// leaves the background alone.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ChartSizeTest,
    ::testing::Values(ChartSizeCase{"Zero", 0, 0, 3, 1, 1, false, false},
                      ChartSizeCase{"Negative", -5, -7, 3, 1, 1, false, false},
                      ChartSizeCase{"OnePixel", 1, 1, 3, 1, 1, false, false},
                      ChartSizeCase{"TenByTen", 10, 10, 3, 10, 10, false, false},
                      ChartSizeCase{"JustTooNarrow", 59, 267, 3, 59, 267, false, false},
                      ChartSizeCase{"Flat", 600, 50, 3, 600, 50, false, false},
                      ChartSizeCase{"Smallest", 60, 90, 3, 60, 90, true, true},
                      ChartSizeCase{"Wide", 5000, 300, 31, 5000, 300, true, true},
                      // Bars of (580 - 50) div 2000 = 0 pixels.
                      ChartSizeCase{"TwoThousandPoints", 580, 267, 2000, 580, 267, true, false},
                      // Bars of 2 pixels.
                      ChartSizeCase{"NarrowBars", 580, 267, 265, 580, 267, true, false}),
    [](const ::testing::TestParamInfo<ChartSizeCase>& Info) { return std::string(Info.param.Name); });

TEST(DynamicChart, ASizeCairoCannotMakeIsAPictureError) {
  // A Cairo image surface can be at most 32767 pixels on a side. Unlike a size below 1, a larger
  // one is not adjusted but throws.
  EXPECT_THROW(ProbeChart({3}).Render(40000, 100), EPictureError);
}

// ---- Writing ----

// The 550 x 267 chart written into Stream, decoded by Read (ReadBmp or ReadJpeg); empty when it
// is not an Rgb8 picture of that size.
Picture ReadBackChart(const TMemoryStream& Stream, Picture (*Read)(std::span<const uint8_t>)) {
  const std::string_view Bytes = Stream.Bytes();
  Picture Chart = Read({reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()});
  // Callers index the pixels by this size and format, so any other picture is reported and
  // replaced by an empty one.
  const bool Whole = Chart.format == PixelFormat::Rgb8 && Chart.width == 550 && Chart.height == 267;
  EXPECT_TRUE(Whole);
  return Whole ? Chart : Picture{};
}

TEST(DynamicChart, SaveBitmapWritesTheRenderedPixels) {
  const TDynamicChart Chart = ProbeChart({3, 9, 1, 14});
  TMemoryStream Stream;
  Chart.SaveBitmap(550, 267, Stream);
  // A bitmap loses nothing, so the decoded bytes must match exactly.
  EXPECT_EQ(ReadBackChart(Stream, ReadBmp).pixels, Chart.Render(550, 267).pixels);
}

// A stream that takes its first Room bytes and no more.
class ShortChartStream : public TMemoryStream {
 public:
  int64_t Write(const void* Buffer, int64_t Count) override {
    // With 60 bytes already held, a write of 54 takes the 40 that fit; once the stream is full, it
    // takes 0. The count returned is what was really taken, so the caller can see the short write.
    const int64_t Taken = std::min(Count, std::max<int64_t>(0, kRoom - Size()));
    return TMemoryStream::Write(Buffer, Taken);
  }
  static constexpr int64_t kRoom = 100;
};

TEST(DynamicChart, SaveBitmapIgnoresAWriteError) {
  ShortChartStream Stream;
  ProbeChart({3}).SaveBitmap(100, 100, Stream);
  // The picture needs far more than 100 bytes, so the write does fall short; the test passes when
  // nothing is thrown and the stream keeps to its room.
  EXPECT_LE(Stream.Size(), ShortChartStream::kRoom);
}

TEST(DynamicChart, SaveJPEGDecodesCloseToTheRenderedPixels) {
  TDynamicChart Chart = ProbeChart({3, 9, 1, 14, 0, 6});
  Chart.Colours = TChartColours{};
  Chart.Title = "Player visits per month";
  TMemoryStream Stream;
  Chart.SaveJPEG(550, 267, Stream);
  const Picture Read = ReadBackChart(Stream, ReadJpeg);
  // The average below divides by the number of pixel bytes, and the last check indexes into them,
  // so an empty picture must stop the test here.
  ASSERT_FALSE(Read.empty());
  const Picture Rendered = Chart.Render(550, 267);
  int64_t Difference = 0;
  for (size_t Index = 0; Index < Read.pixels.size(); ++Index) {
    Difference += std::abs(int{Read.pixels[Index]} - int{Rendered.pixels[Index]});
  }
  // JPEG is lossy, so the limit is on the average difference for each colour byte, on a scale of 0
  // to 255; single bytes at sharp edges may differ by more.
  EXPECT_LT(static_cast<double>(Difference) / Read.pixels.size(), 1.5);
  // A background pixel far from any drawing.
  for (int Channel = 0; Channel < 3; ++Channel) {
    // The offset (5 x 550 + 5) x 3 = 8265 is the first byte of the pixel at column 5, row 5. Away
    // from edges the loss is small, so each channel must be within 2.
    EXPECT_NEAR(Read.pixels[(5 * 550 + 5) * 3 + Channel], Rendered.pixels[(5 * 550 + 5) * 3 + Channel], 2);
  }
}

}  // namespace
}  // namespace qorvex
