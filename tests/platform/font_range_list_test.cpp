// TFontRangeList: the width table against FreeType's hinted advances, the byte it keeps each width
// in, the codes below 20, TextWidth as the sum of CharWidth, Clear.
#include "platform/font_range_list.h"
#include "platform/text_encoding.h"

#include "freetype_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qorvex {
namespace {

// The character FreeType is asked for; 0 (the missing glyph) for codes without one.
char32_t CharacterOf(int code) {
  const char32_t character = Windows1252CodePoint(static_cast<unsigned char>(code));
  // The test looks at the code point and not at the byte: 0x80 becomes U+20AC and is kept, while
  // 0x7F is still a control and gives 0. The conditional covers the whole "or" expression before
  // it.
  return character < 0x20 || (character >= 0x7F && character < 0xA0) ? 0 : character;
}

// pixels is the em height that points must lead to: 14 x 96 / 72 = 18.67, rounded to 19.
struct SizeCase {
  const char* name;
  int points;
  unsigned pixels;
};

class FontRangeListWidths : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FontRangeListWidths, EqualTheHintedAdvancesOfTheFaceKeptInAByte) {
  const SizeCase& c = GetParam();
  TFontCanvas canvas(nullptr);
  canvas.Font = {c.name, c.points, false, false};
  TFontRangeList widths(&canvas);
  widths.Measure();
  test::FreeTypeReference reference(canvas.FaceFile(), c.pixels);
  for (int code = 0; code < TFontRangeList::kFirstCode; ++code) EXPECT_EQ(widths.CharWidth(code), 0) << code;
  for (int code = TFontRangeList::kFirstCode; code <= TFontRangeList::kLastCode; ++code) {
    // The remainder stands for the single byte each width is kept in; at ordinary sizes it changes
    // nothing.
    EXPECT_EQ(widths.CharWidth(code), reference.Advance(CharacterOf(code)) % 256) << code;
  }
  // Codes on either side of the table measure 0 and are not used as an index.
  EXPECT_EQ(widths.CharWidth(-1), 0);
  EXPECT_EQ(widths.CharWidth(256), 0);
  EXPECT_EQ(widths.TextHeight(), reference.Ascender() + reference.Descender());
}

// The last row, 300 points or 400 pixels, is there for advances that no longer fit in a byte.
INSTANTIATE_TEST_SUITE_P(Sizes, FontRangeListWidths,
                         ::testing::Values(SizeCase{"Arial", 8, 11}, SizeCase{"Verdana", 8, 11},
                                           SizeCase{"MS Sans Serif", 14, 19}, SizeCase{"Arial", 300, 400}));

TEST(FontRangeList, CharactersWiderThan255PixelsWrap) {
  TFontCanvas canvas(nullptr);
  canvas.Font = {"Arial", 300, false, false};
  TFontRangeList widths(&canvas);
  widths.Measure();
  for (char c : {'W', 'M', '@'}) {
    const int real = canvas.TextWidth(std::string(1, c));
    // The difference equals the wrapped value for advances from 256 to 511: one of 377 would be
    // kept as 121.
    ASSERT_GT(real, 255) << c;
    EXPECT_EQ(widths.CharWidth(static_cast<unsigned char>(c)), real - 256) << c;
  }
}

TEST(FontRangeList, TextWidthIsTheSumOfCharWidthAndBelow20CountsNothing) {
  TFontCanvas canvas(nullptr);
  canvas.Font = {"Verdana", 8, false, false};
  TFontRangeList widths(&canvas);
  widths.Measure();
  EXPECT_EQ(widths.TextWidth(""), 0);
  // The length is given because the text begins with a zero byte, which would otherwise end it at
  // once.
  EXPECT_EQ(widths.TextWidth(std::string("\x00\x01\x09\x0A\x0D\x13", 6)), 0);
  // 0x14 is 20, the first code that counts; 0x13 in the line before is 19, the last that does not.
  EXPECT_GT(widths.TextWidth("\x14"), 0);
  // A fixed seed repeats the same texts on every run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  for (int round = 0; round < 200; ++round) {
    std::string text(static_cast<size_t>(length(random)), '\0');
    int expected = 0;
    for (char& c : text) {
      c = static_cast<char>(byte(random));
      // Where char is signed, bytes from 0x80 up would be negative without the cast and would be
      // looked up as codes outside the table, adding 0.
      expected += widths.CharWidth(static_cast<unsigned char>(c));
    }
    EXPECT_EQ(widths.TextWidth(text), expected);
  }
}

TEST(FontRangeList, ClearEmptiesTheTableAndMeasureStartsAfresh) {
  TFontCanvas canvas(nullptr);
  canvas.Font = {"Arial", 8, false, false};
  TFontRangeList widths(&canvas);
  widths.Measure();
  const int narrow = widths.TextWidth("Hello");
  // If this were 0, the check after Clear would prove nothing.
  ASSERT_GT(narrow, 0);
  widths.Clear();
  EXPECT_EQ(widths.TextWidth("Hello"), 0);
  EXPECT_EQ(widths.TextHeight(), 0);
  // The list holds on to the canvas it was given and reads the font when Measure runs, so a
  // changed size needs a new call.
  canvas.Font.Size = 16;
  widths.Measure();
  EXPECT_GT(widths.TextWidth("Hello"), narrow);
  canvas.Font.Size = 0;  // no face: everything measures 0
  // Measuring without a face has to replace the widths of the previous size, not leave them
  // standing.
  widths.Measure();
  EXPECT_EQ(widths.TextWidth("Hello"), 0);
  EXPECT_EQ(widths.TextHeight(), 0);
}

}  // namespace
}  // namespace qorvex
