// Word splitting, wrapping, the markup parse and the placement of a markup line's pieces, with a
// fixed width table: every byte is 5 pixels wide, "W" 10.
#include "gui/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorvex {
namespace {

using Strings = std::vector<std::string>;

int TableWidth(std::string_view Text) {
  int Width = 0;
  for (char C : Text) Width += C == 'W' ? 10 : 5;
  return Width;
}

const TTextMeasure kMeasure = TableWidth;

TEST(SplitWords, Cases) {
  EXPECT_EQ(SplitWords("   word"), (Strings{"  ", "word"}));
  EXPECT_EQ(SplitWords(" a"), (Strings{"", "a"}));
  EXPECT_EQ(SplitWords("a   b  c "), (Strings{"a", "b", "c"}));
  EXPECT_EQ(SplitWords("\tab\x01 \x1f" "cd\n"), (Strings{"ab", "cd"}));
  EXPECT_EQ(SplitWords("x\xA0"), (Strings{"x\xA0"}));
  EXPECT_TRUE(SplitWords("").empty());
  const std::string Long(120, 'q');
  EXPECT_EQ(SplitWords(Long), (Strings{Long.substr(0, 50), Long.substr(50, 50), Long.substr(100)}));
}

TEST(WrapText, Cases) {
  EXPECT_EQ(WrapText("", kMeasure, 100, 100), (Strings{""}));
  EXPECT_EQ(WrapText("   word", kMeasure, 100, 100), (Strings{"   word "}));
  // "aaa " is 20 wide: "aaa bbb" (35) stays below 40, a third word does not.
  EXPECT_EQ(WrapText("aaa bbb ccc", kMeasure, 40, 40), (Strings{"aaa bbb ", "ccc "}));
  // An item wider than the limit gets a line of its own, without the space.
  EXPECT_EQ(WrapText("a WWWWWW b", kMeasure, 30, 30), (Strings{"a ", "WWWWWW", "b "}));
  // The first line at FirstWidth, the others at OtherWidth; equal to the limit does not fit.
  EXPECT_EQ(WrapText("aa bb cc dd ee", kMeasure, 10, 40), (Strings{"aa", "bb cc ", "dd ee "}));
  EXPECT_EQ(WrapText("a  b", {}, 1, 1), (Strings{"a  b"}));
  const std::string Long(120, 'q');
  EXPECT_EQ(WrapText(Long, kMeasure, 1000, 1000),
            (Strings{Long.substr(0, 50) + " " + Long.substr(50, 50) + " " + Long.substr(100) + " "}));
}

struct AlignCase {
  const char* line;
  int align;
};

class MarkupAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(MarkupAlign, ReadsTheValue) {
  const TMarkupLine Line = ParseMarkupLine(GetParam().line);
  EXPECT_EQ(Line.Align, GetParam().align);
  EXPECT_EQ(Line.PlainText, "ab");
}

INSTANTIATE_TEST_SUITE_P(Values, MarkupAlign,
                         ::testing::Values(AlignCase{"[/ALIGN=LEFT\\][/TEXT\\]ab[/TEXT\\]", 0},
                                           AlignCase{"[/ALIGN=RIGHT\\][/TEXT\\]ab[/TEXT\\]", 1},
                                           AlignCase{"[/TEXT\\]ab[/TEXT\\][/ALIGN=MIDDLE\\]", 2},
                                           AlignCase{"[/ALIGN=CENTER\\][/TEXT\\]ab[/TEXT\\]", -1},
                                           AlignCase{"[/ALIGN=left\\][/TEXT\\]ab[/TEXT\\]", -1},
                                           AlignCase{"[/TEXT\\]ab[/TEXT\\]", -1}));

struct ColorCase {
  const char* name;
  bool known;
  TVec4f color;
};

class MarkupColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(MarkupColor, AppliesToTheNextSegmentOnly) {
  const TMarkupLine Line =
      ParseMarkupLine(std::string("[/COLOR=") + GetParam().name + "\\][/TEXT\\]a[/TEXT\\][/TEXT\\]b[/TEXT\\]");
  ASSERT_EQ(Line.Segments.size(), 2u);
  EXPECT_EQ(Line.Segments[0].HasColor, GetParam().known);
  if (GetParam().known) {
    EXPECT_EQ(Line.Segments[0].Color, GetParam().color);
  }
  EXPECT_FALSE(Line.Segments[1].HasColor);
}

INSTANTIATE_TEST_SUITE_P(Names, MarkupColor,
                         ::testing::Values(ColorCase{"WHITE", true, {1, 1, 1, 1}},
                                           ColorCase{"RED", true, {1, 0.3f, 0.3f, 1}},
                                           ColorCase{"BLUE", true, {0.5f, 0.5f, 1, 1}},
                                           ColorCase{"GREEN", true, {0.3f, 1, 0.3f, 1}},
                                           ColorCase{"GRAY", true, {0.5f, 0.5f, 0.5f, 1}},
                                           ColorCase{"PINK", false, {}}, ColorCase{"red", false, {}}));

Strings SegmentTexts(const TMarkupLine& Line) {
  Strings Texts;
  for (const TMarkupSegment& Segment : Line.Segments) Texts.push_back(Segment.Text);
  return Texts;
}

TEST(MarkupParse, Segments) {
  // Text outside pairs is hidden.
  TMarkupLine Line = ParseMarkupLine("x[/TEXT\\]a[/TEXT\\]y[/TEXT\\]b[/TEXT\\]z");
  EXPECT_EQ(SegmentTexts(Line), (Strings{"a", "b"}));
  EXPECT_EQ(Line.PlainText, "ab");
  // An unclosed segment runs to the end and counts in the plain text.
  Line = ParseMarkupLine("[/TEXT\\]a[/TEXT\\][/TEXT\\]open end");
  ASSERT_EQ(Line.Segments.size(), 2u);
  EXPECT_TRUE(Line.Segments[0].Closed);
  EXPECT_FALSE(Line.Segments[1].Closed);
  EXPECT_EQ(Line.PlainText, "aopen end");
  // Lower-case tags are text.
  Line = ParseMarkupLine("[/text\\]a[/text\\]");
  EXPECT_TRUE(Line.Segments.empty());
  EXPECT_EQ(Line.PlainText, "");
  // The first colour tag anywhere colours the first pair, even after it.
  Line = ParseMarkupLine("[/TEXT\\]a[/TEXT\\][/COLOR=RED\\][/TEXT\\]b[/TEXT\\]");
  ASSERT_EQ(Line.Segments.size(), 2u);
  EXPECT_TRUE(Line.Segments[0].HasColor);
  EXPECT_FALSE(Line.Segments[1].HasColor);
  // A tag that forms once another is cut out.
  Line = ParseMarkupLine("[/TE[/COLOR=BLUE\\]XT\\]c[/TEXT\\]");
  EXPECT_EQ(SegmentTexts(Line), (Strings{"c"}));
  EXPECT_TRUE(Line.Segments[0].HasColor);
}

TEST(MarkupParse, AddLogLine) {
  const TMarkupLine Line = ParseMarkupLine(
      "[/COLOR=BLUE\\][/TEXT\\][12:00:01][/TEXT\\][/COLOR=RED\\][/TEXT\\] Script error[/TEXT\\]");
  ASSERT_EQ(Line.Segments.size(), 2u);
  EXPECT_EQ(Line.Segments[0].Text, "[12:00:01]");
  EXPECT_EQ(Line.Segments[0].Color, (TVec4f{0.5f, 0.5f, 1, 1}));
  EXPECT_EQ(Line.Segments[1].Text, " Script error");
  EXPECT_EQ(Line.Segments[1].Color, (TVec4f{1, 0.3f, 0.3f, 1}));
  EXPECT_EQ(Line.PlainText, "[12:00:01] Script error");
}

TEST(MarkupParse, ReadsAtMostTheFirst16KiB) {
  std::string Line = "[/TEXT\\]" + std::string(20000 - 8, 'a');
  Line.replace(kMaxMarkupLineBytes + 100, 8, "[/TEXT\\]");
  const TMarkupLine Parsed = ParseMarkupLine(Line);
  ASSERT_EQ(Parsed.Segments.size(), 1u);
  EXPECT_FALSE(Parsed.Segments[0].Closed);
  EXPECT_EQ(Parsed.PlainText.size(), kMaxMarkupLineBytes - 8);
}

TEST(MarkupPlace, AlignmentAndColours) {
  const TMarkupLine Line = ParseMarkupLine("[/COLOR=RED\\][/TEXT\\]ab[/TEXT\\][/TEXT\\]cd[/TEXT\\][/TEXT\\]ef");
  // The plain text "abcdef" (30 wide) aligns; the unclosed "ef" is not drawn.
  for (const auto& [Align, X] : {std::pair{0, 0.0f}, std::pair{1, 70.0f}, std::pair{2, 35.0f}, std::pair{7, 0.0f}}) {
    const auto Pieces = PlaceMarkupLine(Line, kMeasure, 100, static_cast<uint8_t>(Align), false);
    ASSERT_EQ(Pieces.size(), 2u);
    EXPECT_EQ(Pieces[0].Text, "ab");
    EXPECT_EQ(Pieces[0].X, X);
    EXPECT_TRUE(Pieces[0].HasColor);
    EXPECT_EQ(Pieces[1].Text, "cd");
    EXPECT_EQ(Pieces[1].X, X + 10);
    EXPECT_FALSE(Pieces[1].HasColor);
  }
}

TEST(MarkupPlace, BlankSegmentsAndLines) {
  EXPECT_TRUE(PlaceMarkupLine(ParseMarkupLine("[/TEXT\\]  [/TEXT\\]"), kMeasure, 100, 0, true).empty());
  EXPECT_TRUE(PlaceMarkupLine(ParseMarkupLine(""), kMeasure, 100, 0, true).empty());
  const auto Pieces = PlaceMarkupLine(ParseMarkupLine("[/TEXT\\] [/TEXT\\][/TEXT\\]a[/TEXT\\]"), kMeasure, 100, 0, false);
  ASSERT_EQ(Pieces.size(), 1u);
  EXPECT_EQ(Pieces[0].Text, "a");
}

TEST(MarkupPlace, WrappedPiecesContinueAtTheLeftEdge) {
  // After "xxyy " (25 wide) the second segment wraps to the rest of the row (20, where "aaaa" is
  // over-wide and stands alone), then to the whole width from the left edge.
  const TMarkupLine Line = ParseMarkupLine("[/TEXT\\]xxyy[/TEXT\\][/TEXT\\]aaaa bbbb cc[/TEXT\\]");
  const auto Pieces = PlaceMarkupLine(Line, kMeasure, 45, 0, true);
  ASSERT_EQ(Pieces.size(), 3u);
  EXPECT_EQ(Pieces[0].Text, "xxyy ");
  EXPECT_EQ(Pieces[0].Row, 0);
  EXPECT_EQ(Pieces[1].Text, "aaaa");
  EXPECT_EQ(Pieces[1].X, 25);
  EXPECT_EQ(Pieces[1].Row, 0);
  EXPECT_EQ(Pieces[2].Text, "bbbb cc ");
  EXPECT_EQ(Pieces[2].X, 0);
  EXPECT_EQ(Pieces[2].Row, 1);
}

}  // namespace
}  // namespace qorvex
