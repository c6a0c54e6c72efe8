// Splitting captions and memo texts into lines.
#include "gui/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qorvex {
namespace {

// Collects what repeated NextTextLine calls deliver until one returns false, and compares that
// with the expected list for each kind of line break.
std::vector<std::string> Lines(std::string_view Text) {
  std::vector<std::string> Result;
  std::string_view Line;
  while (NextTextLine(Text, Line)) Result.emplace_back(Line);
  return Result;
}

struct SplitCase {
  std::string text;
  std::vector<std::string> lines;
};

class TextLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextLinesTest, SplitsAsAStringList) { EXPECT_EQ(Lines(GetParam().text), GetParam().lines); }

// CR LF is one break, but LF CR and CR CR LF are two. A final break adds no empty line. The
// explicit length 5 keeps the embedded null byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLinesTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"one", {"one"}}, SplitCase{"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      SplitCase{"a\r\n", {"a"}}, SplitCase{"a\n\n", {"a", ""}}, SplitCase{"\r\n", {""}},
                      SplitCase{"a\n\rb", {"a", "", "b"}}, SplitCase{"a\r\r\nb", {"a", "", "b"}},
                      SplitCase{std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}}));

}  // namespace
}  // namespace qorvex
