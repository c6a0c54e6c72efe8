/*
 * Draws a bar chart of the stored points onto a fresh canvas and encodes the finished picture as
 * BMP or JPEG. Render paints from back to front: gradient, title, axes, grid, then bars with their
 * numbers and labels, and last the mean line, so later parts cover earlier ones. The grid and the
 * bars share one scale and one baseline offset, which must change together. The canvas holds the
 * current pen, brush and font, so each stage sets what it needs before drawing.
 */
#include "server/dynamic_chart.h"

#include <algorithm>

#include "core/integer_rounding.h"
#include "platform/picture_writer.h"
#include "script/date_time.h"
#include "script/number_conversion.h"
#include "script/regional_settings.h"

namespace qorvex {

namespace {

// The chart's numbers are the project's fixed formats ("." as the decimal point), whatever the
// regional settings say.
const system_unit::TRegionalSettings kChartNumberFormat{};

int ChartRound(double Value) { return static_cast<int>(RoundToInt64(Value)); }

// Text centred over the span Left .. Left + Width at Y.
void ChartTextCentred(TChartCanvas& Canvas, int Left, int Width, int Y, const std::string& Text) {
  // Text wider than the span overhangs both sides evenly: 30 pixels over a span of 20 at 100 start
  // at 95.
  Canvas.TextOut(Left + (Width - Canvas.TextWidth(Text)) / 2, Y, Text);
}

void WriteChartBytes(TStream& Stream, const std::vector<uint8_t>& Bytes) {
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

}  // namespace

void DrawGradient(TChartCanvas& Canvas, const TChartRect& Rect, bool Horizontal,
                  std::span<const TChartColour> Colours) {
  const int Start = Horizontal ? Rect.Left : Rect.Top;
  const int Extent = Horizontal ? Rect.Right - Rect.Left : Rect.Bottom - Rect.Top;
  if (Colours.empty() || Extent <= 0) return;
  const TChartPen SavedPen = Canvas.Pen;
  Canvas.Pen = TChartPen{};
  const auto DrawLine = [&](int64_t Position, TChartColour Colour) {
    // Positions are 64-bit and tested here, before the narrowing cast, because rounded segment
    // lengths can add up to more than the extent.
    if (Position < Start || Position - Start >= Extent) return;
    const int At = static_cast<int>(Position);
    Canvas.Pen.Colour = Colour;
    Canvas.MoveTo(Horizontal ? At : Rect.Left, Horizontal ? Rect.Top : At);
    // LineTo leaves out its end point, so passing Right or Bottom covers exactly the pixels inside
    // Rect.
    Canvas.LineTo(Horizontal ? At : Rect.Right, Horizontal ? Rect.Bottom : At);
  };
  if (Colours.size() == 1) {
    for (int Step = 0; Step < Extent; ++Step) DrawLine(int64_t{Start} + Step, Colours[0]);
  } else {
    const int64_t Segments = static_cast<int64_t>(Colours.size()) - 1;
    const int64_t SegmentLength = RoundToInt64(static_cast<long double>(Extent) / Segments);
    for (int64_t Segment = 0; Segment < Segments; ++Segment) {
      const TChartColour From = Colours[static_cast<size_t>(Segment)];
      const TChartColour To = Colours[static_cast<size_t>(Segment + 1)];
      const int64_t SegmentStart = Start + Segment * SegmentLength;
      const int64_t Length =
          Segment + 1 < Segments ? SegmentLength : Extent - SegmentLength * (Segments - 1) - 1;
      // Keeps Channel from dividing by zero, as for an extent of 1 with two colours, where Length
      // is 1 - 0 - 1 = 0.
      if (Length <= 0) {
        DrawLine(SegmentStart, From);
        continue;
      }
      const auto Channel = [Length](uint8_t A, uint8_t B, int64_t Step) {
        // B - A is a signed int, so a falling channel works: from 225 to 166, step 100 of 200
        // gives 195.5, cut to 195.
        return static_cast<uint8_t>(TruncToInt64(A + (B - A) * static_cast<long double>(Step) / Length));
      };
      for (int64_t Step = 0; Step <= Length; ++Step) {
        DrawLine(SegmentStart + Step,
                 {Channel(From.R, To.R, Step), Channel(From.G, To.G, Step), Channel(From.B, To.B, Step)});
      }
    }
  }
  Canvas.Pen = SavedPen;
}

std::string TDynamicChart::LabelText(int32_t LabelValue) const {
  switch (LabelKind) {
    case kLabelDayOfMonth: {
      const uint16_t Day = system_unit::DecodeDateFully(BaseDate + LabelValue).Day;
      return Day == 0 ? std::string() : std::to_string(Day);  // 0: no calendar day
    }
    case kLabelHour:
      // Dividing by 24.0 keeps the fraction of a day. From a midnight BaseDate, label value 30
      // adds 1.25 days and shows hour 6.
      return std::to_string(system_unit::DecodeTime(BaseDate + LabelValue / 24.0).Hour);
    default:
      return std::to_string(LabelValue);
  }
}

std::string TDynamicChart::MeanText() const {
  int64_t Sum = 0;
  for (const TChartPoint& Point : points_) Sum += Point.Count;
  // Points with a count of zero also enter the mean. Counts 1, 2 and 2 give 1.67; the 64-bit sum
  // keeps large counts from overflowing.
  const long double Mean = points_.empty() ? 0.0L : static_cast<long double>(Sum) / points_.size();
  return "Mean value: " + system_unit::FloatToStrF(Mean, system_unit::ffFixed, 15, 2, kChartNumberFormat) +
         " " + UnitText + " per " + PerText;
}

Picture TDynamicChart::Render(int Width, int Height) const {
  const int W = std::max(Width, 1);
  const int H = std::max(Height, 1);
  TChartCanvas Canvas(W, H);
  const TChartColour Background[] = {Colours.GradientTop, Colours.GradientBottom};
  DrawGradient(Canvas, TChartRect{0, 0, W, H}, false, Background);
  // Past this return there is at least one point to divide by, W - 50 is at least 10 and H - 80 at
  // least 10.
  if (points_.empty() || W < kMinDrawnWidth || H < kMinDrawnHeight) return Canvas.ToPicture();

  Canvas.FontColour = Colours.Text;
  if (!Title.empty()) {
    Canvas.FontBold = true;
    ChartTextCentred(Canvas, 0, W, 2, Title);
    Canvas.FontBold = false;
  }

  Canvas.Pen = TChartPen{Colours.Axes};
  Canvas.MoveTo(W - 10, H - 40);
  Canvas.LineTo(40, H - 40);
  // Starts from the pen position the baseline ended at, so this line also covers the corner pixel
  // that the baseline left out.
  Canvas.LineTo(40, 20);

  const int PointCount = static_cast<int>(std::min<size_t>(points_.size(), INT32_MAX));
  // Whole pixels only: a width of 450 with 31 points gives 400 / 31 = 12, leaving 28 pixels free
  // at the right. More points than pixels give 0.
  const int BarWidth = (W - 50) / PointCount;
  // The floor of 15 keeps the divisor below positive when all counts are zero, and the grid step
  // at 3 or more.
  int32_t ScaleMaximum = 15;
  for (const TChartPoint& Point : points_) ScaleMaximum = std::max(ScaleMaximum, Point.Count);
  const double Scale = static_cast<double>(H - 80) / ScaleMaximum;
  const int TextHeight = Canvas.TextHeight();

  Canvas.Pen = TChartPen{Colours.Grid, TChartPenStyle::Dot};
  for (int64_t Line = 1; Line <= 5; ++Line) {
    // The step is a whole number, so the top line can lie below the largest count: a maximum of 17
    // gives 3, 6, 9, 12 and 15.
    const int64_t Value = Line * (ScaleMaximum / 5);
    // With H = 380 and a maximum of 15 the scale is 300 / 15 = 20, so the value 3 lies at 380 - 60
    // - 42 = 278.
    const int Y = H - ChartRound(static_cast<double>(Value) * Scale) - 42;
    Canvas.MoveTo(41, Y);
    Canvas.LineTo(W - 11, Y);
    const std::string Text = std::to_string(Value);
    Canvas.TextOut(37 - Canvas.TextWidth(Text), Y - TextHeight / 2, Text);
  }

  Canvas.Pen = TChartPen{Colours.BarOutline};
  Canvas.BrushColour = Colours.Bar;
  int64_t X = 42;
  for (const TChartPoint& Point : points_) {
    if (Point.Count > 0) {
      // Uses the grid's formula, so a bar whose count equals a grid value has its top row on that
      // line.
      const int Top = H - ChartRound(Point.Count * Scale) - 42;
      const int Left = static_cast<int>(X);
      // One column stays free on each side: at Left 42 with a width of 12 the bar covers columns
      // 43..52. At width 3 a single column is left, at width 2 none.
      if (BarWidth >= kMinBarWidth) Canvas.Rectangle(Left + 1, Top, Left + BarWidth - 1, H - 41);
      ChartTextCentred(Canvas, Left, BarWidth, Top - ChartRound(TextHeight * 1.3), std::to_string(Point.Count));
    }
    ChartTextCentred(Canvas, static_cast<int>(X), BarWidth, H - 35, LabelText(Point.LabelValue));
    X += BarWidth;
  }

  // Bold is set before the mean line is measured, so its height and width are taken in the font it
  // is drawn with.
  Canvas.FontBold = true;
  ChartTextCentred(Canvas, 0, W, H - Canvas.TextHeight() - 4, MeanText());
  return Canvas.ToPicture();
}

void TDynamicChart::SaveBitmap(int Width, int Height, TStream& Stream) const {
  // Rendering and encoding stand outside the try block, so their errors still reach the caller;
  // only a failed stream write is swallowed.
  const std::vector<uint8_t> Bytes = WriteBmp(Render(Width, Height));
  try {
    WriteChartBytes(Stream, Bytes);
  } catch (const EStreamError&) {
    // The window's image keeps its previous picture.
  }
}

void TDynamicChart::SaveJPEG(int Width, int Height, TStream& Stream) const {
  // Unlike in SaveBitmap, a stream error here passes to the caller.
  WriteChartBytes(Stream, WriteJpeg(Render(Width, Height), kJpegQuality));
}

}  // namespace qorvex
