#pragma once
// Word splitting, word wrapping and the colour markup of the scroll box, kept pure: text widths
// come from a measure callable (a font's GetTextWidth in the controls, a fixed table in tests);
// an empty callable means no font. Widths add up (a text is as wide as its bytes together, as
// with the window fonts), so a line is measured as it grows, not anew per word.
//
// Markup. A tag is "[/" word "\]"; a line holds at most one "[/ALIGN=" value "\]" (LEFT, MIDDLE,
// RIGHT), text segments "[/TEXT\]" text "[/TEXT\]", each optionally preceded by "[/COLOR=" value
// "\]" (WHITE, RED, BLUE, GREEN, GRAY). Text outside the pairs is hidden; tag words are upper
// case only. Lines come from language files, map scripts and other players, so a line is read
// from at most its first kMaxMarkupLineBytes bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/vector_math.h"

namespace qorvex {

// Text -> width in pixels.
using TTextMeasure = std::function<int(std::string_view)>;

constexpr size_t kMaxMarkupLineBytes = 16384;
// Words longer than this are cut into pieces of this length.
constexpr size_t kMaxWordLength = 50;

// True when Text holds only bytes 0 to 32.
bool IsBlankText(std::string_view Text);

// The items lines are built from: for a text starting with n spaces first one item of n - 1
// spaces; then the words (runs between spaces, at most kMaxWordLength bytes each), each trimmed
// of bytes 0 to 32 at both ends. Runs of spaces collapse.
std::vector<std::string> SplitWords(std::string_view Text);

// The lines of Text wrapped to FirstWidth (first line) and OtherWidth (the others). An item is
// added while the line with it stays narrower than the limit; an over-wide item gets a line of
// its own; every built line ends with a space. One empty line for no items; without a measure
// the text as one line.
std::vector<std::string> WrapText(std::string_view Text, const TTextMeasure& Measure, float FirstWidth,
                                  float OtherWidth);

// A text segment of a markup line.
struct TMarkupSegment {
  std::string Text;
  // False: the box's TextColor.
  bool HasColor = false;
  TVec4f Color{1, 1, 1, 1};
  // False when the closing "[/TEXT\]" was missing: the segment runs to the end of the line, counts
  // in the plain text and is not drawn.
  bool Closed = true;
};

struct TMarkupLine {
  // 0 left, 1 right, 2 centred; -1 when the line has no known alignment value.
  int Align = -1;
  std::vector<TMarkupSegment> Segments;
  // The segments joined: what alignment and line counting measure.
  std::string PlainText;
};

// Parses the first kMaxMarkupLineBytes bytes of Line: the first alignment tag is removed; then,
// per round, the first colour tag anywhere in the rest and the first "[/TEXT\]" pair are taken
// out, until a round changes nothing or only blanks are left. Tags forming after an earlier
// removal are read as tags.
TMarkupLine ParseMarkupLine(std::string_view Line);

// One drawn piece of a markup line: X from the box's left edge, Row lines below its baseline.
struct TMarkupPiece {
  std::string Text;
  float X = 0;
  int32_t Row = 0;
  bool HasColor = false;
  TVec4f Color{1, 1, 1, 1};
};

// The pieces of a parsed line in a box Width wide: nothing when the plain text is blank; the
// line's alignment or else TextAlign (0 left, 1 right, 2 centred, others left) places the plain
// text; closed, non-blank segments follow each other, with WordWrap wrapped to the rest of the
// row and then to Width, continuing at the left edge of the next row.
std::vector<TMarkupPiece> PlaceMarkupLine(const TMarkupLine& Line, const TTextMeasure& Measure, float Width,
                                          uint8_t TextAlign, bool WordWrap);

}  // namespace qorvex
