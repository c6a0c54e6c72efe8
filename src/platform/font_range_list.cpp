/*
 * Keeps a table of character widths measured once through the canvas, so that later width queries
 * only add table entries; Measure must be run again when the canvas's font changes.
 */
#include "platform/font_range_list.h"

#include <algorithm>
#include <climits>

namespace qorvex {

void TFontRangeList::Clear() {
  widths_.fill(0);
  textHeight_ = 0;
}

void TFontRangeList::Measure() {
  Clear();
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    const char character = static_cast<char>(code);
    // Kept in a byte: wider characters wrap, as in the stored width table.
    widths_[code] = static_cast<uint8_t>(canvas_->TextWidth(std::string_view(&character, 1)) & 0xFF);
  }
  textHeight_ = canvas_->TextHeight("\"_pi");
}

int TFontRangeList::CharWidth(int code) const {
  return code >= kFirstCode && code <= kLastCode ? widths_[code] : 0;
}

int TFontRangeList::TextWidth(std::string_view text) const {
  long long width = 0;
  // The cast keeps codes above 127 from becoming negative indices where char is signed.
  for (char c : text) width += widths_[static_cast<uint8_t>(c)];
  return static_cast<int>(std::min<long long>(width, INT_MAX));
}

}  // namespace qorvex
