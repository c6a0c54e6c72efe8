// Text from outside made safe for a markup box: no tag survives, so the text shows literally as
// the one segment it is put in.
#include <gtest/gtest.h>

#include <string>

#include "gui/markup_text.h"
#include "gui/text_layout.h"

namespace qorvex {
namespace {

TEST(MarkupText, BreaksEveryTagOpening) {
  const struct {
    std::string Text;
    std::string Safe;
  } Cases[] = {
      {"", ""},
      {"plain text [with] brackets / and \\] ends", "plain text [with] brackets / and \\] ends"},
      {"[/", "[ /"},
      {"[/TEXT\\]", "[ /TEXT\\]"},
      {"a[/COLOR=RED\\]b[/TEXT\\]c", "a[ /COLOR=RED\\]b[ /TEXT\\]c"},
      {"[[//", "[[ //"},
      {"[/[/", "[ /[ /"},
      {"[", "["},
      {"/", "/"},
      {"\xE9[/\xFF", "\xE9[ /\xFF"},
      {std::string("a\0[/b", 5), std::string("a\0[ /b", 6)},
  };
  for (const auto& Case : Cases) EXPECT_EQ(MarkupSafeText(Case.Text), Case.Safe) << Case.Text;
}

// Put between a segment's tags, the safe text is the segment's whole text, uncoloured, whatever
// brackets and tags it held, also next to the tags around it.
TEST(MarkupText, ShowsAsOneSegmentBetweenTags) {
  const std::string Texts[] = {
      "[/TEXT\\]forged[/TEXT\\]",
      "[/COLOR=RED\\][/TEXT\\]red[/TEXT\\]",
      "[/ALIGN=RIGHT\\]right",
      "ends with [",
      "/starts with a slash",
      "[/TEXT\\",
      "\\][/",
  };
  for (const std::string& Text : Texts) {
    const std::string Safe = MarkupSafeText(Text);
    const TMarkupLine Line = ParseMarkupLine("[/TEXT\\]" + Safe + "[/TEXT\\]");
    ASSERT_EQ(Line.Segments.size(), 1u) << Text;
    EXPECT_EQ(Line.Segments[0].Text, Safe) << Text;
    EXPECT_FALSE(Line.Segments[0].HasColor) << Text;
    EXPECT_TRUE(Line.Segments[0].Closed) << Text;
    EXPECT_EQ(Line.Align, -1) << Text;
  }
}

}  // namespace
}  // namespace qorvex
