#pragma once
// TFontRangeList: the character widths of one window font, for measuring texts without the font.
//
// `Measure` asks the canvas for the width of each code from 20 to 255 on its own and keeps it in
// a byte, so a character wider than 255 pixels is kept modulo 256, as the stored width table does;
// codes below 20 measure 0. `TextHeight` is the canvas height of the four characters " _ p i
// (the face's line height). The canvas is borrowed: its owner (the window font) keeps it alive
// and hands over a new one when it replaces it.
#include "platform/font_canvas.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qorvex {

class TFontRangeList {
 public:
  static constexpr int kFirstCode = 20;
  static constexpr int kLastCode = 255;

  explicit TFontRangeList(TFontCanvas* canvas) : canvas_(canvas) {}

  void SetCanvas(TFontCanvas* canvas) { canvas_ = canvas; }

  // Clears the table, then stores the width of each code from 20 to 255, then TextHeight.
  void Measure();
  // The stored width for codes 20 to 255, else 0.
  int CharWidth(int code) const;
  // Sum of CharWidth over the bytes of text, held at INT_MAX.
  int TextWidth(std::string_view text) const;
  // Every width 0 (and TextHeight 0).
  void Clear();

  int TextHeight() const { return textHeight_; }

 private:
  TFontCanvas* canvas_;                // not owned: see the header comment
  std::array<uint8_t, 256> widths_{};  // by code; codes below 20 stay 0
  int textHeight_ = 0;
};

}  // namespace qorvex
