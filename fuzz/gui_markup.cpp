// Arbitrary bytes as the lines of a markup box: the first byte is the box width, the second the
// flags (bit 0 word wrap, bits 1 and 2 the alignment). Each line is parsed, counted and placed
// with a fixed width table. The plain text must be the joined segments, and every non-blank word
// of every piece must come from the line's plain text (words trimmed to nothing leave spaces
// that need not); libFuzzer's time limit catches unbounded work.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gui/text_layout.h"
#include "gui/text_lines.h"

namespace qorvex::fuzz_target::gui_markup {

namespace {

int TableWidth(std::string_view Text) {
  int Width = 0;
  for (const char C : Text) Width += 3 + (static_cast<unsigned char>(C) % 8);
  return Width;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvex;
  if (size < 2) return 0;
  const auto Width = static_cast<float>(data[0]);
  const bool WordWrap = (data[1] & 1) != 0;
  const auto TextAlign = static_cast<uint8_t>((data[1] >> 1) & 3);
  std::string_view Rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string_view Line;
  const TTextMeasure Measure = TableWidth;
  while (NextTextLine(Rest, Line)) {
    const TMarkupLine Parsed = ParseMarkupLine(Line);
    std::string Joined;
    for (const TMarkupSegment& Segment : Parsed.Segments) Joined += Segment.Text;
    if (Joined != Parsed.PlainText || Joined.size() > kMaxMarkupLineBytes) std::abort();
    if (WrapText(Parsed.PlainText, Measure, Width, Width).empty()) std::abort();
    int32_t LastRow = 0;
    for (const TMarkupPiece& Piece : PlaceMarkupLine(Parsed, Measure, Width, TextAlign, WordWrap)) {
      if (Piece.Row < LastRow) std::abort();
      LastRow = Piece.Row;
      for (const std::string& Word : SplitWords(Piece.Text)) {
        if (!IsBlankText(Word) && Parsed.PlainText.find(Word) == std::string::npos) std::abort();
      }
    }
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::gui_markup
