#pragma once
// Contrast of text against its ground as the web's accessibility guidelines measure it: the
// relative luminance of sRGB colours and the ratio (lighter + 0.05) / (darker + 0.05). Header
// only: the skin package test (without GL) and the drawing tests share it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "support/gl_pixels.h"

namespace qorvex::test {

// Channels 0..1.
inline double RelativeLuminance(double R, double G, double B) {
  const auto Linear = [](double C) { return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4); };
  return 0.2126 * Linear(R) + 0.7152 * Linear(G) + 0.0722 * Linear(B);
}
inline double RelativeLuminance(const Rgba& Colour) {
  return RelativeLuminance(Colour.r / 255.0, Colour.g / 255.0, Colour.b / 255.0);
}
inline double ContrastRatio(double LuminanceA, double LuminanceB) {
  return (std::max(LuminanceA, LuminanceB) + 0.05) / (std::min(LuminanceA, LuminanceB) + 0.05);
}

inline constexpr double kReadableContrast = 4.5;

// Two frames of one scene, drawn with and without its text: the pixels that differ in colour are
// the text's, compared with what lies under them.
struct TextContrast {
  int TextPixels = 0;
  double Lowest = 100;  // the lowest ratio of a text pixel to its ground
};
inline TextContrast MeasureTextContrast(const std::vector<Rgba>& WithText, const std::vector<Rgba>& Plain) {
  TextContrast Found;
  for (size_t Index = 0; Index < WithText.size() && Index < Plain.size(); ++Index) {
    const Rgba& Text = WithText[Index];
    const Rgba& Ground = Plain[Index];
    if (Text.r == Ground.r && Text.g == Ground.g && Text.b == Ground.b) continue;
    ++Found.TextPixels;
    Found.Lowest = std::min(Found.Lowest, ContrastRatio(RelativeLuminance(Text), RelativeLuminance(Ground)));
  }
  return Found;
}

}  // namespace qorvex::test
