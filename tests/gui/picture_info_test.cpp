// The picture information without GL: the wrap with a fixed width measure (6 pixels a byte), the
// fade, the lines left out above the render area, and a Rewrap without font.
#include "gui/picture_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "platform/disk_path.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

constexpr TVec3f kWhite{1, 1, 1};
constexpr TVec3f kBlue{0, 0, 1};

// The measure counts bytes and is linear, so the widths of single words add up to the width of
// their line: "ab " and "cd " are 18 pixels each, together 36.
int SixPixels(std::string_view Text) { return 6 * static_cast<int>(Text.size()); }

// Puts spaces between the words but none at the end, so the result serves both as input text and
// as an expected line: Words(3, "a") is "a a a". A Count of 0 gives an empty string.
std::string Words(int Count, const std::string& Word) {
  std::string Text;
  for (int Index = 0; Index < Count; ++Index) Text += (Index > 0 ? " " : "") + Word;
  return Text;
}

// Name becomes the suffix of the test's name, so it must be unique and hold just letters and
// digits. Color may be left out and is then white.
struct WrapCase {
  std::string Name;
  std::string Text;
  int RenderWidth;
  std::vector<std::string> Lines;
  float PanelWidth;
  TVec3f Color = kWhite;
};

void PrintTo(const WrapCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PictureTextWrap : public testing::TestWithParam<WrapCase> {};

// TextOffset follows from the number of lines: the last line stays at 25 and each further line
// moves the first one up by 13, so three lines give 25 - 26 = -1.
TEST_P(PictureTextWrap, GivesTheseLines) {
  const WrapCase& Case = GetParam();
  const TPictureTextLayout Layout = LayoutPictureText(Case.Text, Case.RenderWidth, SixPixels);
  EXPECT_EQ(Layout.Lines, Case.Lines);
  EXPECT_FLOAT_EQ(Layout.PanelWidth, Case.PanelWidth);
  EXPECT_FLOAT_EQ(Layout.TextOffset, 25 - 13 * (static_cast<float>(Case.Lines.size()) - 1));
  EXPECT_EQ(Layout.TextColor, Case.Color);
}

// Each word is measured with its following space: four take 48 of the 50 pixels, a fifth would
// need 60.
const std::string kFour = "a a a a";

// A single line is as wide as its words plus 15, several lines take the limit itself. A word too
// wide for the limit raises it: "abcdefghij " is 66 pixels, and "abc " beside it makes 66 + 24 =
// 90, the panel width expected there. In the wide case 52 words are 624 pixels, and a 53rd would
// reach 636, one past 635.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureTextWrap,
    testing::Values(
        // Four words of 12 pixels fill the limit of 50.
        WrapCase{"NarrowAreaWrapsAtFifty", Words(12, "a"), 400, {kFour, kFour, kFour}, 50},
        WrapCase{"NarrowestLimitIsFifty", Words(5, "a"), 100, {kFour, "a"}, 50},
        // 52 words of 12 pixels fill the limit of 635.
        WrapCase{"WideAreaWrapsAt635", Words(60, "a"), 1000, {Words(52, "a"), Words(8, "a")}, 635},
        WrapCase{"OneLineIsItsWidthAndAMargin", "ab cd", 400, {"ab cd"}, 36 + 15},
        WrapCase{"LineBreaksAreSpaces", "ab\r\ncd\nef", 1000, {"ab cd ef"}, 54 + 15},
        WrapCase{"SeveralLines", "aaa bbb ccc ddd eee", 400, {"aaa bbb", "ccc ddd", "eee"}, 50},
        WrapCase{"FirstWordWiderThanTheLimitWidensIt", "abcdefghij", 400, {"abcdefghij"}, 66 + 15},
        // After a break the line holds one word; one that does not fit beside it widens the limit.
        WrapCase{"LoneWordsWidenTheLimit", "abcdefghij abc", 400, {"abcdefghij", "abc"}, 90},
        WrapCase{"ControlCharactersAreTrimmedFromWords", "\x01" "ab\t \x05 cd\x02", 400, {"ab cd"}, 36 + 15},
        WrapCase{"BlankTextIsTheNoCommentTextInBlue", " ", 1000, {"[no comment added]"}, 114 + 15, kBlue},
        WrapCase{"ControlCharactersAloneAreBlank", "\t\r\n\x01", 1000, {"[no comment added]"}, 114 + 15, kBlue}),
    [](const testing::TestParamInfo<WrapCase>& Info) { return Info.param.Name; });

// These tests write to globals, the view port size and the language texts. Without the saving and
// the reset a changed value would reach later tests.
class PictureInfoTest : public testing::Test {
 protected:
  void SetUp() override { values.Save(iViewPortWidth, iViewPortHeight); }
  void TearDown() override { ResetLanguageTexts(); }

  test::ScopedValues values;
};

TEST_F(PictureInfoTest, TheNoCommentTextComesFromTheLanguageFileInForce) {
  const test::TempDir Dir;
  test::WriteFileBytes(Dir.path() / "Test.lng", "[Translation]\r\nQor_Text_Game_NoPictureComment=(none)\r\n");
  // The file must be loaded before the layout is made, as the text in force at that moment is the
  // one used.
  LoadLanguageFile(SystemPath(Dir.path() / "Test.lng"));
  const TPictureTextLayout Layout = LayoutPictureText("", 1000, SixPixels);
  EXPECT_EQ(Layout.Lines, std::vector<std::string>{"(none)"});
  EXPECT_EQ(Layout.TextColor, kBlue);

  // A blank no-comment text gives nothing to draw.
  Qor_Text_Game_NoPictureComment = " ";
  const TPictureTextLayout Blank = LayoutPictureText("", 1000, SixPixels);
  EXPECT_TRUE(Blank.Lines.empty());
  EXPECT_FLOAT_EQ(Blank.PanelWidth, 0);
}

// Without a font nothing can be measured, so the text is split at its line breaks, whereas the
// wrap turns breaks into spaces.
TEST_F(PictureInfoTest, WithoutFontSetTextSplitsTheLinesAndRewrapChangesNothing) {
  TQorIngame_PictureInfo Info;
  Info.SetText("first line\r\nsecond");
  EXPECT_EQ(Info.Lines, (std::vector<std::string>{"first line", "second"}));
  EXPECT_FALSE(Info.Hiding);
  EXPECT_TRUE(Info.FadeRestart);
  iViewPortWidth = 1000;
  Info.Rewrap();
  EXPECT_EQ(Info.Lines, (std::vector<std::string>{"first line", "second"}));
  EXPECT_FLOAT_EQ(Info.PanelWidth, 0);
  // The offset stays that of a single line; the wrap would give 25 - 13 = 12 for these two.
  EXPECT_FLOAT_EQ(Info.TextOffset, 25);
  EXPECT_EQ(Info.TextColor, kWhite);
  // Render does nothing without a font, not even the fade.
  Info.Render(0.016, 5);
  EXPECT_TRUE(Info.FadeRestart);
  EXPECT_FLOAT_EQ(Info.Alpha, 0);
}

// The old lines must survive the empty text, because they are still drawn while Alpha falls to 0.
TEST_F(PictureInfoTest, EmptyTextFadesTheOldLinesOut) {
  TQorIngame_PictureInfo Info;
  Info.SetText("a comment");
  Info.SetText("");
  EXPECT_TRUE(Info.Hiding);
  EXPECT_TRUE(Info.FadeRestart);
  EXPECT_EQ(Info.Lines, std::vector<std::string>{"a comment"});
}

// Steps of texts and fade updates, with the Alpha after each update.
struct FadeStep {
  const char* Text;  // nil: no SetText
  // A point on a running clock in seconds, not the time since the previous step.
  double Time;
  float Alpha;
};
struct FadeCase {
  std::string Name;
  std::vector<FadeStep> Steps;
};

void PrintTo(const FadeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PictureInfoFade : public testing::TestWithParam<FadeCase> {};

// Each step sets its text before the update, because SetText just requests a restart through
// FadeRestart and UpdateFade carries it out and clears the flag.
TEST_P(PictureInfoFade, GivesTheseAlphas) {
  TQorIngame_PictureInfo Info;
  for (const FadeStep& Step : GetParam().Steps) {
    if (Step.Text != nullptr) Info.SetText(Step.Text);
    Info.UpdateFade(Step.Time);
    EXPECT_FALSE(Info.FadeRestart) << Step.Time;
    // The tolerance absorbs the rounding of time differences such as 10.3 - 10 when they are kept
    // as float.
    EXPECT_NEAR(Info.Alpha, Step.Alpha, 1e-5) << Step.Time;
  }
}

// A restart during a fade-in does not begin at 0: at 10.3 Alpha goes from 0.3 to 1 - 0.3 = 0.7, as
// if the fade had begun at 9.6, hence 0.9 at 10.5. An empty text at 10.25 keeps the start at 10
// and counts down from it, so Alpha is 0.75 at once and 0 at 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureInfoFade,
    testing::Values(
        FadeCase{"FadesInOverOneSecond", {{"a", 10, 0}, {nullptr, 10.5, 0.5f}, {nullptr, 11, 1}, {nullptr, 30, 1}}},
        // 0.3 s into a fade-in a new text starts at 0.7.
        FadeCase{"NewTextDuringAFadeInJumps",
                 {{"a", 10, 0}, {nullptr, 10.3, 0.3f}, {"b", 10.3, 0.7f}, {nullptr, 10.5, 0.9f}}},
        FadeCase{"EmptyTextFadesOutOverOneSecond",
                 {{"a", 10, 0}, {nullptr, 12, 1}, {"", 20, 1}, {nullptr, 20.25, 0.75f}, {nullptr, 21, 0}}},
        FadeCase{"HidingDuringAFadeInKeepsItsStart", {{"a", 10, 0}, {"", 10.25, 0.75f}, {nullptr, 11, 0}}},
        FadeCase{"TheRestartIsConsumedByTheNextUpdate", {{"a", 10, 0}, {nullptr, 12, 1}, {nullptr, 13, 1}}}),
    [](const testing::TestParamInfo<FadeCase>& Info) { return Info.param.Name; });

TEST(PictureInfoLines, LinesAboveTheRenderAreaAreLeftOut) {
  EXPECT_EQ(TQorIngame_PictureInfo::FirstVisibleLine(103), 0u);
  EXPECT_EQ(TQorIngame_PictureInfo::FirstVisibleLine(0), 0u);
  EXPECT_EQ(TQorIngame_PictureInfo::FirstVisibleLine(-1), 1u);
  EXPECT_EQ(TQorIngame_PictureInfo::FirstVisibleLine(-13), 1u);
  // 5000 lines ending at 103: only the last eight have their baseline inside.
  EXPECT_EQ(TQorIngame_PictureInfo::FirstVisibleLine(103 - 13 * 4999), 4992u);
}

}  // namespace
}  // namespace qorvex
