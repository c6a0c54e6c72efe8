#pragma once
// Reading the pixels of a rendered chart (an Rgb8 picture) in the chart tests.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/picture.h"
#include "server/chart_canvas.h"

namespace qorvex {

inline std::ostream& operator<<(std::ostream& Out, const TChartColour& Colour) {
  return Out << "RGB(" << int{Colour.R} << "," << int{Colour.G} << "," << int{Colour.B} << ")";
}

namespace test {

inline TChartColour ChartPixel(const Picture& Chart, int X, int Y) {
  const uint8_t* Pixel = &Chart.pixels[(static_cast<size_t>(Y) * Chart.width + X) * 3];
  return {Pixel[0], Pixel[1], Pixel[2]};
}

// How many pixels of Region (clipped to the picture) have Colour.
inline int CountChartPixels(const Picture& Chart, TChartRect Region, TChartColour Colour) {
  int Count = 0;
  for (int Y = std::max(Region.Top, 0); Y < std::min(Region.Bottom, Chart.height); ++Y) {
    for (int X = std::max(Region.Left, 0); X < std::min(Region.Right, Chart.width); ++X) {
      Count += ChartPixel(Chart, X, Y) == Colour ? 1 : 0;
    }
  }
  return Count;
}

}  // namespace test
}  // namespace qorvex
