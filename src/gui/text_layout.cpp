/*
 * Wraps plain text into lines and turns tagged markup lines into positioned pieces. Parsing cuts
 * tags out of a working copy and collects segments; placing measures the joined text to find a
 * starting X, then walks the segments from left to right, using the same word wrapper as plain
 * text. Nothing is kept between calls, and widths come only from the caller's measure.
 */
#include "gui/text_layout.h"
#include "gui/text_align.h"

#include <algorithm>

#include "core/text_trim.h"

namespace qorvex {

namespace {

constexpr std::string_view kAlignTag = "[/ALIGN=";
constexpr std::string_view kColorTag = "[/COLOR=";
// Escaped in C++, this is two characters, a backslash and a bracket, so a bare bracket inside a
// value does not end the tag.
constexpr std::string_view kTagEnd = "\\]";
constexpr std::string_view kTextTag = "[/TEXT\\]";

struct TNamedColor {
  std::string_view Name;
  TVec4f Color;
};

constexpr TNamedColor kColors[] = {
    {"WHITE", {1, 1, 1, 1}},       {"RED", {1, 0.3f, 0.3f, 1}},   {"BLUE", {0.5f, 0.5f, 1, 1}},
    {"GREEN", {0.3f, 1, 0.3f, 1}}, {"GRAY", {0.5f, 0.5f, 0.5f, 1}},
};

// Removes the first Open value "\]" tag of Work and gives its value; false when there is none.
bool TakeTag(std::string& Work, std::string_view Open, std::string& Value) {
  const size_t Start = Work.find(Open);
  if (Start == std::string::npos) return false;
  const size_t ValueStart = Start + Open.size();
  // An opening without an end returns false and leaves both Work and Value as they were.
  const size_t End = Work.find(kTagEnd, ValueStart);
  if (End == std::string::npos) return false;
  Value.assign(Work, ValueStart, End - ValueStart);
  Work.erase(Start, End + kTagEnd.size() - Start);
  return true;
}

int AlignOf(std::string_view Value) {
  if (Value == "LEFT") return 0;
  if (Value == "RIGHT") return 1;
  if (Value == "MIDDLE") return 2;
  // Negative marks an unknown value, which PlaceMarkupLine replaces with the box's own alignment.
  return -1;
}

}  // namespace

bool IsBlankText(std::string_view Text) {
  // The cast matters where char is signed: bytes from 128 up would be negative there and count as
  // blank.
  return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) <= 32; });
}

std::vector<std::string> SplitWords(std::string_view Text) {
  std::vector<std::string> Items;
  size_t Pos = 0;
  if (!Text.empty() && Text[0] == ' ') {
    while (Pos < Text.size() && Text[Pos] == ' ') ++Pos;
    // One space fewer, because WrapText appends a space to each item it joins: three leading
    // spaces give an item of two and come out as three again. A single leading space gives an
    // empty item.
    Items.emplace_back(Pos - 1, ' ');
  }
  while (Pos < Text.size()) {
    if (Text[Pos] == ' ') {
      ++Pos;
      continue;
    }
    const size_t End = std::min(Text.find(' ', Pos), Text.size());
    // The cut counts bytes: a word of 120 bytes becomes items of 50, 50 and 20.
    const size_t Length = std::min(End - Pos, kMaxWordLength);
    Items.push_back(Trim(Text.substr(Pos, Length)));
    Pos += Length;
  }
  return Items;
}

std::vector<std::string> WrapText(std::string_view Text, const TTextMeasure& Measure, float FirstWidth,
                                  float OtherWidth) {
  if (!Measure) return {std::string(Text)};
  const int64_t SpaceWidth = Measure(" ");
  std::vector<std::string> Lines;
  std::string Line;
  int64_t LineWidth = 0;
  for (std::string& Item : SplitWords(Text)) {
    const int64_t ItemWidth = Measure(Item);
    // Runs at most twice per item: if the item does not fit, the current line is flushed and the
    // item is tried again on an empty line, where it either fits or is stored alone.
    for (;;) {
      const float Limit = Lines.empty() ? FirstWidth : OtherWidth;
      // LineWidth already holds the space after each earlier item, but not the one this item will
      // add. With spaces 4 wide, items of 30 and 30 and a limit of 64, the second gives 34 + 30 =
      // 64 and wraps, since the test is strict.
      if (static_cast<float>(LineWidth + ItemWidth) < Limit) {
        Line += Item;
        Line += ' ';
        LineWidth += ItemWidth + SpaceWidth;
        break;
      }
      const bool Alone = Line.empty();
      Lines.push_back(Alone ? std::move(Item) : std::move(Line));
      Line.clear();
      LineWidth = 0;
      if (Alone) break;
    }
  }
  if (!Line.empty()) Lines.push_back(std::move(Line));
  if (Lines.empty()) Lines.emplace_back();
  return Lines;
}

TMarkupLine ParseMarkupLine(std::string_view Line) {
  TMarkupLine Result;
  std::string Work(Line.substr(0, kMaxMarkupLineBytes));
  std::string Value;
  if (TakeTag(Work, kAlignTag, Value)) Result.Align = AlignOf(Value);
  while (!IsBlankText(Work)) {
    const size_t Before = Work.size();
    TMarkupSegment Segment;
    // The colour tag is removed even when its name is unknown; the segment then keeps HasColor
    // false.
    if (TakeTag(Work, kColorTag, Value)) {
      for (const TNamedColor& Named : kColors) {
        if (Named.Name == Value) {
          Segment.HasColor = true;
          Segment.Color = Named.Color;
        }
      }
    }
    const size_t Open = Work.find(kTextTag);
    if (Open != std::string::npos) {
      const size_t TextStart = Open + kTextTag.size();
      const size_t Close = Work.find(kTextTag, TextStart);
      Segment.Closed = Close != std::string::npos;
      const size_t TextEnd = Segment.Closed ? Close : Work.size();
      Segment.Text.assign(Work, TextStart, TextEnd - TextStart);
      // Cutting the pair out lets the next round find the following one. Without a closing tag
      // everything from the opening on goes.
      Work.erase(Open, (Segment.Closed ? Close + kTextTag.size() : Work.size()) - Open);
      Result.PlainText += Segment.Text;
      Result.Segments.push_back(std::move(Segment));
    }
    // Each round that continues has shortened Work, so the loop must end.
    if (Work.size() == Before) break;
  }
  return Result;
}

std::vector<TMarkupPiece> PlaceMarkupLine(const TMarkupLine& Line, const TTextMeasure& Measure, float Width,
                                          uint8_t TextAlign, bool WordWrap) {
  std::vector<TMarkupPiece> Pieces;
  if (IsBlankText(Line.PlainText)) return Pieces;
  const auto WidthOf = [&Measure](std::string_view Text) {
    return Measure ? static_cast<float>(Measure(Text)) : 0.0f;
  };
  const int Align = Line.Align >= 0 ? Line.Align : TextAlign;
  float X = 0;
  // In a box 200 wide, a text of 60 starts at 140 when right aligned and at 70 when centred. Text
  // wider than the box gives a negative X.
  if (Align == kAlignRight) X = Width - WidthOf(Line.PlainText);
  if (Align == kAlignCentre) X = Width / 2 - WidthOf(Line.PlainText) / 2;
  int32_t Row = 0;
  for (const TMarkupSegment& Segment : Line.Segments) {
    if (!Segment.Closed || IsBlankText(Segment.Text)) continue;
    // The first part gets only what is left of the current row; later parts get the full width.
    std::vector<std::string> Parts =
        WordWrap ? WrapText(Segment.Text, Measure, Width - X, Width) : std::vector<std::string>{Segment.Text};
    for (size_t i = 0; i < Parts.size(); ++i) {
      // Measured before the text is moved into the piece.
      const float PartWidth = WidthOf(Parts[i]);
      Pieces.push_back({std::move(Parts[i]), X, Row, Segment.HasColor, Segment.Color});
      if (i + 1 < Parts.size()) {
        X = 0;
        ++Row;
      } else {
        // The last part leaves X at its right end, so the next segment continues on the same row.
        X += PartWidth;
      }
    }
  }
  return Pieces;
}

}  // namespace qorvex
