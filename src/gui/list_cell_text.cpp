#include "gui/list_cell_text.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace qorvex {

namespace {

constexpr std::string_view kDots = "..";
constexpr int64_t kWidthLimit = std::numeric_limits<int32_t>::max();

// The font's sum of widths is held at INT32_MAX before it is compared.
bool Wider(int64_t TextWidth, float ColumnWidth) {
  return static_cast<float>(std::min(TextWidth, kWidthLimit)) > ColumnWidth;
}

}  // namespace

TListCellText ShortenListCell(std::string_view Text, float ColumnWidth, const TCharWidth& CharWidth) {
  int64_t DotsWidth = 0;
  for (const char Dot : kDots) DotsWidth += CharWidth(static_cast<uint8_t>(Dot));
  // Widths are never negative, so once a prefix is too wide with the dots, every longer one is.
  const size_t MaxKept = Text.size() > 3 ? Text.size() - 3 : 0;
  size_t Kept = 0;
  bool KeptFound = false;
  int64_t KeptWidth = 0;
  int64_t PrefixWidth = 0;
  for (size_t Index = 0;; ++Index) {
    if (!KeptFound && (Index > MaxKept || Wider(PrefixWidth + DotsWidth, ColumnWidth))) KeptFound = true;
    if (!KeptFound) {
      Kept = Index;
      KeptWidth = PrefixWidth;
    }
    if (Wider(PrefixWidth, ColumnWidth)) break;
    if (Index == Text.size()) return {Text, false, PrefixWidth};
    PrefixWidth += CharWidth(static_cast<uint8_t>(Text[Index]));
  }
  return {Text.substr(0, Kept), true, KeptWidth + DotsWidth};
}

}  // namespace qorvex
