// Fitting texts into list-view cells: the same result as the plain loop that drops three
// characters and appends ".." until the text fits, at the cost of one pass that stops at the
// column's end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "gui/list_cell_text.h"

namespace qorvex {
namespace {

// Widths 0 to 9 by code, so that prefixes of equal width and zero-width characters occur.
int TestWidth(uint8_t Code) { return (Code * 7 + 3) % 10; }

int TextWidth(const std::string& Text) {
  int Width = 0;
  for (const char C : Text) Width += TestWidth(static_cast<uint8_t>(C));
  return Width;
}

// The loop as the drawing used to run it, measuring the whole text at every step.
std::string LoopShortened(std::string Text, float ColumnWidth) {
  while (static_cast<float>(TextWidth(Text)) > ColumnWidth && Text != "..") {
    Text = Text.substr(0, Text.size() >= 3 ? Text.size() - 3 : 0) + "..";
  }
  return Text;
}

std::string Drawn(const TListCellText& Cell) { return std::string(Cell.Kept) + (Cell.Dotted ? ".." : ""); }

TEST(ListCellText, EqualsTheLoopOnRandomTexts) {
  std::mt19937 Random(71);
  std::uniform_int_distribution<int> Length(0, 24), Code(0, 255), Width(-5, 120);
  for (int Case = 0; Case < 20000; ++Case) {
    std::string Text(static_cast<size_t>(Length(Random)), ' ');
    for (char& C : Text) C = static_cast<char>(Code(Random));
    const auto ColumnWidth = static_cast<float>(Width(Random));
    const TListCellText Cell = ShortenListCell(Text, ColumnWidth, TestWidth);
    const std::string Expected = LoopShortened(Text, ColumnWidth);
    ASSERT_EQ(Drawn(Cell), Expected) << "width " << ColumnWidth << " text of " << Text.size();
    ASSERT_EQ(Cell.Width, TextWidth(Expected));
  }
}

TEST(ListCellText, ColumnNarrowerThanTheDotsShowsTheDots) {
  for (const char* Text : {"a", "abc", "abcdef", "..", "...."}) {
    const TListCellText Cell = ShortenListCell(Text, 1, [](uint8_t) { return 6; });
    EXPECT_EQ(Drawn(Cell), "..") << Text;
    EXPECT_EQ(Cell.Width, 12) << Text;
  }
  EXPECT_EQ(Drawn(ShortenListCell("", 1, [](uint8_t) { return 6; })), "");
}

TEST(ListCellText, HugeTextIsMeasuredOnlyAsFarAsItsColumn) {
  const std::string Caption(10u << 20, 'W');
  int64_t Measured = 0;
  const TListCellText Cell = ShortenListCell(Caption, 100, [&Measured](uint8_t) {
    ++Measured;
    return 7;
  });
  EXPECT_EQ(Drawn(Cell), std::string(12, 'W') + "..");  // 12 x 7 + 14 = 98
  EXPECT_LE(Measured, 2 + 16);                           // the dots and the characters up to 100 px
}

TEST(ListCellText, NanColumnKeepsTheText) {
  const TListCellText Cell = ShortenListCell("abcdef", std::nanf(""), TestWidth);
  EXPECT_FALSE(Cell.Dotted);
  EXPECT_EQ(Cell.Kept, "abcdef");
}

}  // namespace
}  // namespace qorvex
