// The text files of model packages: line ends, the animation list and skin files.
#include <gtest/gtest.h>

#include "engine/md3_writer.h"
#include "engine/model_text.h"

namespace qorvex {
namespace {

// A CR directly followed by LF is one line end, while the two CRs after "b" are two and enclose an
// empty line. A final line end adds no further line. "\n\r" is not a pair, so it yields two empty
// lines.
TEST(ModelText, LinesEndAtCrLfLoneCrAndLoneLf) {
  const std::vector<std::string_view> expected = {"a", "b", "", "c", "d"};
  EXPECT_EQ(SplitModelTextLines("a\r\nb\r\rc\nd"), expected);
  EXPECT_EQ(SplitModelTextLines("a\nb\n\nc\r\nd\r\n"), expected);
  EXPECT_TRUE(SplitModelTextLines("").empty());
  EXPECT_EQ(SplitModelTextLines("\n\r").size(), 2u);
}

TQ3AnimationTable Read(std::string_view text) {
  // Zeroed first, so an entry that no line fills compares equal to {}.
  TQ3AnimationTable table{};
  ReadAnimationConfig(text, table);
  return table;
}

// From entry 13 on, first frames are lowered by the distance between entries 13 and 6, here 130 -
// 60 = 70: entry 13 reads 60 and entry 14 reads 70. The frame count is read as one less but not
// below 0, so that first frame plus count names the last frame.
TEST(AnimationConfig, WrittenTableReadsBackWithTheLegsAdjustment) {
  TQ3AnimationTable written{};
  for (int i = 0; i < kQ3AnimationCount; ++i) written[static_cast<size_t>(i)] = {10 * i, i % 4, i % 3, 15 + i};
  const TQ3AnimationTable read = Read(WriteAnimationConfig(written));
  const int legsSkip = written[13].FirstFrame - written[6].FirstFrame;
  for (int i = 0; i < kQ3AnimationCount; ++i) {
    const TQ3Animation& w = written[static_cast<size_t>(i)];
    const TQ3Animation& r = read[static_cast<size_t>(i)];
    EXPECT_EQ(r.FirstFrame, i >= 13 ? w.FirstFrame - legsSkip : w.FirstFrame) << i;
    EXPECT_EQ(r.NumFrames, w.NumFrames > 0 ? w.NumFrames - 1 : 0) << i;
    EXPECT_EQ(r.LoopingFrames, w.LoopingFrames) << i;
    EXPECT_EQ(r.Fps, w.Fps) << i;
    EXPECT_EQ(AnimationLastFrame(r), r.FirstFrame + r.NumFrames);
  }
}

struct ConfigCase {
  const char* name;
  const char* text;
  TQ3Animation first;   // entry 0 afterwards
  TQ3Animation second;  // entry 1 afterwards
};

class AnimationConfigLines : public testing::TestWithParam<ConfigCase> {};

TEST_P(AnimationConfigLines, FillEntries) {
  const TQ3AnimationTable table = Read(GetParam().text);
  EXPECT_EQ(table[0], GetParam().first);
  EXPECT_EQ(table[1], GetParam().second);
}

std::string ConfigName(const testing::TestParamInfo<ConfigCase>& param) { return param.param.name; }

// A line fills the next entry only if it has a comment after a tab; lines passed over use up no
// entry. In "Plain" the second line's last field is "4 // x", which is no number, so its Fps is 0.
// A header word disqualifies a line even inside its comment, as "sex appeal" shows.
INSTANTIATE_TEST_SUITE_P(
    Rows, AnimationConfigLines,
    testing::Values(
        ConfigCase{"Plain", "0\t30\t0\t25\t\t// BOTH_DEATH1\n1\t2\t3\t4 // x", {0, 29, 0, 25}, {1, 1, 3, 0}},
        ConfigCase{"NumbersWithoutCommentTakeNoEntry", "5\t6\t7\t8\r\n9\t10\t11\t12\t// next", {9, 9, 11, 12}, {}},
        ConfigCase{"CommentTooEarly", "1 //\t2\t3\t4\r\n2\t3\t4\t5\t// ok", {2, 2, 4, 5}, {}},
        ConfigCase{"HeaderWordsSkipped",
                   "sex m\nheadoffset 0 0 0\nfootsteps boot\n\n3\t4\t5\t6\t// sex appeal\n7\t8\t9\t10\t// run",
                   {7, 7, 9, 10}, {}},
        ConfigCase{"BlanksTrimmedAndBadNumbersZero", " 12 \t abc \t\t 9\t// x\n", {12, 0, 0, 9}, {}},
        ConfigCase{"MissingValuesZero", "44  \t// lonely\n", {44, 0, 0, 0}, {}},
        ConfigCase{"LoneCrEndsLines", "1\t2\t3\t4\t// a\r5\t6\t7\t8\t// b", {1, 1, 3, 4}, {5, 5, 7, 8}}),
    ConfigName);

// Line i starts at frame i, so entry 24 ends up at 24 - 7 = 17, and entry 12, just before the
// lowered ones, keeps 12.
TEST(AnimationConfig, LinesBeyondTheTableAreIgnored) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::to_string(i) + "\t2\t0\t10\t// line\n";
  const TQ3AnimationTable table = Read(text);
  EXPECT_EQ(table[24].FirstFrame, 24 - (13 - 6));
  EXPECT_EQ(table[12].FirstFrame, 12);
}

TEST(AnimationConfig, ExtremeNumbersAreClamped) {
  std::string text;
  for (int i = 0; i < kQ3AnimationCount; ++i) {
    const char* first = i == 6 ? "2147483647" : i == 13 ? "-2147483648" : i == 14 ? "2147483647" : "0";
    text += std::string(first) + "\t2147483647\t0\t1\t// x\n";
  }
  const TQ3AnimationTable table = Read(text);
  // Entry 13 lowered by (INT32_MIN - INT32_MAX): raised past the top, held at it.
  EXPECT_EQ(table[13].FirstFrame, INT32_MAX);
  // INT32_MAX + 4294967295 does not fit 32 bits, so the shift needs wider arithmetic before the
  // result is held at the top.
  EXPECT_EQ(table[14].FirstFrame, INT32_MAX);
  EXPECT_EQ(table[14].NumFrames, INT32_MAX - 1);
  EXPECT_EQ(AnimationLastFrame(table[14]), INT32_MAX);
  // The sum is held at the lower end too: INT32_MIN - 5 stays INT32_MIN.
  TQ3Animation low{INT32_MIN, -5, 0, 0};
  EXPECT_EQ(AnimationLastFrame(low), INT32_MIN);
}

// A line splits at its first comma, so "extra" stays with the picture name, and the path is cut
// after the last slash or backslash. Dropped are tag_ lines even with a picture, lines missing
// either part, and the .png. "cape.jpg.tga,extra" is kept, so the picture type need not end the
// name.
TEST(SkinFile, ParsesSurfacesAndTextureFileNames) {
  const std::string text =
      "tag_head,\r\n"
      "h_head,models/players/monkey/head.jpg\r\n"
      "u_torso,models\\players\\monkey\\Upper.TGA\n"
      "u_arm,textures/arm.png\r"
      "x\r\n"
      ",\r\n"
      "nocomma\r\n"
      "u_belt,\r\n"
      "u_cape,cape.jpg.tga,extra\r\n"
      "tag_weapon,weapon.jpg\r\n";
  const std::vector<TSkinLine> expected = {
      {"h_head", "head.jpg"}, {"u_torso", "Upper.TGA"}, {"u_cape", "cape.jpg.tga,extra"}};
  EXPECT_EQ(ParseSkinFile(text), expected);
  EXPECT_EQ(ParseSkinFile(WriteSkinFile({{"a", "b/c.jpg"}, {"d", "e.tga"}})),
            (std::vector<TSkinLine>{{"a", "c.jpg"}, {"d", "e.tga"}}));
}

}  // namespace
}  // namespace qorvex
