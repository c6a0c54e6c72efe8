#pragma once
// Fitting a text into a list-view cell (header captions and row cells alike). A text wider than
// its column loses characters from its end and gets ".." appended: the kept part is the longest
// prefix of at most length - 3 characters that fits with "..", or nothing (".." alone, also when
// ".." itself does not fit). Widths add up character by character, so one pass from the left
// finds it, and the pass stops as soon as the text is known not to fit: a text of any length costs
// no more than the characters its column can show.
#include <cstdint>
#include <functional>
#include <string_view>

namespace qorvex {

// The width of one Windows-1252 character in pixels (a window font's width table).
using TCharWidth = std::function<int(uint8_t Code)>;

struct TListCellText {
  std::string_view Kept;  // the drawn part of the text, from its start
  bool Dotted = false;    // ".." follows Kept
  int64_t Width = 0;      // pixels of Kept plus the dots
};

// Widths are summed as the window font sums them (held at INT32_MAX) and compared with
// ColumnWidth; a NaN width counts as wide enough.
TListCellText ShortenListCell(std::string_view Text, float ColumnWidth, const TCharWidth& CharWidth);

}  // namespace qorvex
