/*
 * Checks the reading and writing of values that stand between an open and a close tag.
 * ExtractTaggedValue and GetTaggedText only look, while CutTaggedText also moves the start of the
 * caller's view, so repeated calls walk through a text. TaggedTextValue prepares a value for
 * writing by taking out tags and line breaks. The file functions work on whole files as lines and
 * report failure by nullopt or false.
 */
#include "core/tagged_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

struct ExtractCase {
  std::string Line;
  std::string Expected;
};

class ExtractTaggedValueTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractTaggedValueTest, TakesTheTrimmedTextBetweenTheTags) {
  EXPECT_EQ(ExtractTaggedValue(GetParam().Line, "<IP>", "</IP>"), GetParam().Expected);
}

// The close tag is looked for only behind the open tag, so a stray one in front does no harm.
// Without a close tag the value runs to the end of the line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExtractTaggedValueTest,
    ::testing::Values(ExtractCase{"<Name>a</Name><IP>10.0.0.1</IP><Port>7</Port>", "10.0.0.1"},
                      ExtractCase{"<IP>  spaced\t</IP>", "spaced"},
                      ExtractCase{"<IP>to the end", "to the end"},
                      ExtractCase{"<Name>x</Name>", ""},
                      ExtractCase{"<ip>lower</ip>", ""},  // tags compare with case
                      ExtractCase{"<IP>first</IP><IP>second</IP>", "first"},
                      ExtractCase{"</IP>before<IP>after</IP>", "after"},
                      ExtractCase{"", ""}));

// CutTaggedText on a text, with the value and the text left behind; GetTaggedText gives the
// same value and leaves the text as it was.
struct CutCase {
  std::string Text;
  std::string Value;
  std::string Rest;
};

class CutTaggedTextTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTaggedTextTest, CutsThroughTheOpenTagAndTakesTheValue) {
  std::string_view Text = GetParam().Text;
  EXPECT_EQ(CutTaggedText(Text, "<Port>", "</Port>"), GetParam().Value);
  EXPECT_EQ(Text, GetParam().Rest);
  EXPECT_EQ(GetTaggedText(GetParam().Text, "<Port>", "</Port>"), GetParam().Value);
}

// The rest begins right behind the open tag and still holds the value and its close tag: "a<Port>
// 80 </Port>b" gives the trimmed "80" but leaves " 80 </Port>b". Without an open tag the text
// stays whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, CutTaggedTextTest,
    ::testing::Values(CutCase{"no tag here", "", "no tag here"},
                      CutCase{"a<Port> 80 </Port>b", "80", " 80 </Port>b"},
                      CutCase{"<Port>\t 7\r\n", "7", "\t 7\r\n"},
                      CutCase{"x<Port>1</Port><Port>2</Port>", "1", "1</Port><Port>2</Port>"},
                      CutCase{"<Port></Port>", "", "</Port>"},
                      CutCase{"</Port>early<Port>late", "late", "late"}));

TEST(CutTaggedTextTest, TakesEntriesOneAfterAnother) {
  std::string_view Text = "<N>a</N><N>b</N><N> </N>";
  EXPECT_EQ(CutTaggedText(Text, "<N>", "</N>"), "a");
  EXPECT_EQ(CutTaggedText(Text, "<N>", "</N>"), "b");
  // A blank entry and a missing one both give an empty string. Only the text tells them apart: it
  // moves for the blank entry and stays put when no open tag is left.
  EXPECT_EQ(CutTaggedText(Text, "<N>", "</N>"), "");
  EXPECT_EQ(Text, " </N>");
  EXPECT_EQ(CutTaggedText(Text, "<N>", "</N>"), "");
  EXPECT_EQ(Text, " </N>");
}

TEST(TaggedTextValueTest, KeepsAValueOnOneLineWithoutTags) {
  // Carriage return and line feed each become one blank, so "\r\n" leaves two.
  EXPECT_EQ(TaggedTextValue("a\r\nb\nc", {"<IP>"}), "a  b c");
  EXPECT_EQ(TaggedTextValue("x<IP>1.2.3.4</IP>", {"<IP>", "</IP>"}), "x1.2.3.4");
  // Removing one tag must not leave another behind.
  EXPECT_EQ(TaggedTextValue("<I<IP>P>evil", {"<IP>"}), "evil");
  EXPECT_EQ(TaggedTextValue("plain", {}), "plain");
  // Blanks at the ends go, as reading drops them: a saved value reads and saves unchanged.
  EXPECT_EQ(TaggedTextValue("ort>\r", {}), "ort>");
  EXPECT_EQ(ExtractTaggedValue("<Port>" + TaggedTextValue(" 80\r", {}) + "</Port>", "<Port>", "</Port>"), "80");
}

TEST(TaggedTextFileTest, ReadsLinesOfEitherEnding) {
  TempDir Dir;
  WriteFileBytes(Dir.path() / "f.txt", "one\r\ntwo\nthree");
  EXPECT_EQ(ReadTaggedTextFile(Dir.path() / "f.txt"),
            (std::vector<std::string>{"one", "two", "three"}));
  WriteFileBytes(Dir.path() / "e.txt", "");
  // An empty file is a success with no lines; nullopt is kept for failures.
  EXPECT_EQ(ReadTaggedTextFile(Dir.path() / "e.txt"), std::vector<std::string>{});
}

TEST(TaggedTextFileTest, RefusesMissingFoldersAndOversizedFiles) {
  TempDir Dir;
  EXPECT_EQ(ReadTaggedTextFile(Dir.path() / "missing.txt"), std::nullopt);
  std::filesystem::create_directory(Dir.path() / "folder.txt");
  EXPECT_EQ(ReadTaggedTextFile(Dir.path() / "folder.txt"), std::nullopt);
  // The limit is inclusive: one byte more is refused, while exactly kMaxTaggedTextFileBytes is
  // read.
  WriteFileBytes(Dir.path() / "big.txt", std::string(kMaxTaggedTextFileBytes + 1, '\n'));
  EXPECT_EQ(ReadTaggedTextFile(Dir.path() / "big.txt"), std::nullopt);
  WriteFileBytes(Dir.path() / "limit.txt", std::string(kMaxTaggedTextFileBytes, 'x'));
  EXPECT_TRUE(ReadTaggedTextFile(Dir.path() / "limit.txt").has_value());
}

TEST(TaggedTextFileTest, WritesLinesWithCrLfAndReportsFailure) {
  TempDir Dir;
  ASSERT_TRUE(WriteTaggedTextFile(Dir.path() / "f.txt", {"a", "b"}));
  // The last line gets its line ending too.
  EXPECT_EQ(ReadFileBytes(Dir.path() / "f.txt"), "a\r\nb\r\n");
  // A missing parent folder is not created; the write returns false.
  EXPECT_FALSE(WriteTaggedTextFile(Dir.path() / "no" / "f.txt", {"a"}));
}

}  // namespace
}  // namespace qorvex
