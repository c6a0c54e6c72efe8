#pragma once
// TDynamicChart: a bar chart of (label value, count) points over a gradient, drawn into a picture
// of a requested size and written as a 24-bit BMP or a JPEG. The server window shows the visit
// statistics with it; the web administration sends them as "dynamicImage.jpg".
//
// Layout in pixels from the top left of a W x H picture: the title at y = 2; the axes along row
// H - 40 and column 40; bars of (W - 50) div points pixels from x = 42, scaled so that the largest
// count (at least 15) reaches H - 80 pixels above the baseline; five dotted grid lines with their
// values left of the axis; each count over its bar, each label at y = H - 35; the mean line at the
// bottom. Pictures under kMinDrawnWidth x kMinDrawnHeight show only the background, and bars
// narrower than kMinBarWidth are left out (their numbers and labels stay): the fixed margins leave
// no room for them. A size below 1 counts as 1.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/stream.h"
#include "platform/picture.h"
#include "server/chart_canvas.h"

namespace qorvex {

struct TChartColours {
  TChartColour GradientTop{225, 228, 236};
  TChartColour GradientBottom{166, 202, 240};
  TChartColour Text{0, 0, 0};
  TChartColour Axes{0, 0, 0};
  TChartColour Grid{128, 128, 128};
  TChartColour Bar{166, 202, 240};        // sky blue
  TChartColour BarOutline{0, 0, 128};     // navy
};

struct TChartPoint {
  int32_t LabelValue = 0;
  int32_t Count = 0;
};

class TDynamicChart {
 public:
  // Label kinds: the day of month of BaseDate + label value, the hour of BaseDate + label value
  // / 24; any other kind shows the label value itself.
  static constexpr int kLabelDayOfMonth = 0;
  static constexpr int kLabelHour = 1;
  static constexpr int kLabelNumber = 2;
  static constexpr int kMinDrawnWidth = 60;
  static constexpr int kMinDrawnHeight = 90;
  static constexpr int kMinBarWidth = 3;
  static constexpr int kJpegQuality = 100;

  std::string Title;  // none when empty
  int LabelKind = kLabelDayOfMonth;
  double BaseDate = 0.0;
  std::string UnitText;
  std::string PerText = "Day";
  TChartColours Colours;

  void AddPoint(int32_t LabelValue, int32_t Count) { points_.push_back({LabelValue, Count}); }
  void Clear() { points_.clear(); }
  const std::vector<TChartPoint>& Points() const { return points_; }

  // An Rgb8 picture of Width x Height; raises EPictureError for a size Cairo cannot make (above
  // 32767 pixels a side).
  Picture Render(int Width, int Height) const;
  // Render as a 24-bit BMP into Stream; a write error is ignored.
  void SaveBitmap(int Width, int Height, TStream& Stream) const;
  // Render as a JPEG of quality 100 into Stream.
  void SaveJPEG(int Width, int Height, TStream& Stream) const;

  // The label under a point's bar.
  std::string LabelText(int32_t LabelValue) const;
  // "Mean value: " + the mean count with two decimals + " " + unit + " per " + per; 0.00 without
  // points.
  std::string MeanText() const;

 private:
  std::vector<TChartPoint> points_;
};

// Fills Rect with a linear gradient through Colours, left to right when Horizontal, else top to
// bottom: n + 1 colours cut the extent into n segments of Round(extent / n) pixels, the last
// taking what is left less one pixel; step r of 0..L of a segment of length L draws a one-pixel
// line whose channels are Trunc(start + (end - start) x r / L). A segment of length 0 or less
// draws its one line in its start colour; lines beyond Rect are left out; one colour fills Rect;
// none draws nothing. The canvas pen is restored afterwards.
void DrawGradient(TChartCanvas& Canvas, const TChartRect& Rect, bool Horizontal,
                  std::span<const TChartColour> Colours);

}  // namespace qorvex
