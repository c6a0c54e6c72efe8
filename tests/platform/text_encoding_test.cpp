/*
 * Converts Windows-1252 text to UTF-8 and back, first over the byte range and then on chosen
 * letters, and tries input that has no exact counterpart. Two kinds of comparison follow, one that
 * folds the 1252 letters and one that folds ASCII only. The path tests join the letter conversion
 * with the exchange of backslash and slash.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include "platform/disk_path.h"

namespace qorvex {
namespace {

TEST(TextEncodingTest, EveryByteSurvivesTheTripThroughUtf8) {
  std::string all;
  // Starts at 1, so NUL is left out; the other 255 values include the five that Windows-1252
  // leaves undefined, which must come back unchanged too.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

struct EncodingCase {
  std::string windows1252;
  std::string utf8;
};

class EncodingTable : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTable, ConvertsBothWays) {
  EXPECT_EQ(Windows1252ToUtf8(GetParam().windows1252), GetParam().utf8);
  EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().windows1252);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, EncodingTable,
    ::testing::Values(EncodingCase{"plain", "plain"}, EncodingCase{"\x80", "\xE2\x82\xAC"},
                      EncodingCase{"M\xFC" "ller", "M\xC3\xBCller"},
                      EncodingCase{"\x8A\x9F", "\xC5\xA0\xC5\xB8"},
                      EncodingCase{"\xA0\xFF", "\xC2\xA0\xC3\xBF"}));

TEST(TextEncodingTest, CodePointsWithoutAByteBecomeQuestionMarks) {
  // One question mark stands for a whole code point, not for each of its bytes. The literal is
  // split before b, which the hex escape would otherwise take as a digit.
  EXPECT_EQ(Utf8ToWindows1252("a\xE4\xB8\xAD" "b\xF0\x9F\x98\x80"), "a?b?");
}

TEST(TextEncodingTest, MalformedUtf8KeepsItsBytes) {
  // A lone continuation byte, a truncated sequence and an overlong form.
  EXPECT_EQ(Utf8ToWindows1252("\x80"), "\x80");
  EXPECT_EQ(Utf8ToWindows1252("x\xC3"), "x\xC3");
  EXPECT_EQ(Utf8ToWindows1252("\xC0\xAF"), "\xC0\xAF");
}

struct CaseFoldCase {
  std::string a;
  std::string b;
  bool same;
};

class CaseFoldTable : public ::testing::TestWithParam<CaseFoldCase> {};

TEST_P(CaseFoldTable, ComparesWithoutRegardToCase) {
  EXPECT_EQ(SameText1252(GetParam().a, GetParam().b), GetParam().same);
}

// A distance of 0x20 does not make two bytes a pair: \xD7 and \xF7, or [ and {, are that far apart
// and still differ, while \x8A and \x9A match at a distance of 0x10.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CaseFoldTable,
    ::testing::Values(CaseFoldCase{"-SKIPINTRO", "-skipintro", true},
                      CaseFoldCase{"\xC4rger", "\xE4RGER", true},  // Ärger
                      CaseFoldCase{"\x8A", "\x9A", true},          // Š š
                      CaseFoldCase{"\xD7", "\xF7", false},         // × is not a letter
                      CaseFoldCase{"ab", "abc", false}, CaseFoldCase{"[", "{", false}));

TEST(CaseConversion, AsciiLettersOnly) {
  // \xE4 has a capital in Windows-1252 but is left alone here.
  EXPECT_EQ(UpperCaseAscii("abz AZ 09 \xE4\xFF"), "ABZ AZ 09 \xE4\xFF");
  EXPECT_EQ(LowerCaseAscii("ABZ az 09 \xC4\xDE"), "abz az 09 \xC4\xDE");
  EXPECT_EQ(UpperCaseAscii("`{"), "`{");  // the neighbours of a and z
  EXPECT_EQ(LowerCaseAscii("@["), "@[");
}

TEST(CaseConversion, SameTextAsciiKeepsLatinLettersApart) {
  EXPECT_TRUE(SameTextAscii("System", "SYSTEM"));
  EXPECT_FALSE(SameTextAscii("\xC4rger", "\xE4rger"));  // Ärger: 1252 letters, not ASCII ones
  EXPECT_FALSE(SameTextAscii("ab", "abc"));
}

TEST(DiskPathTest, SeparatorsAndLettersChangeAtTheEdge) {
  EXPECT_EQ(DiskPath("C\\Bilder\\M\xFC" "ller\\").string(), "C/Bilder/M\xC3\xBCller/");
  EXPECT_EQ(SystemPath("/home/m\xC3\xBCller/x"), "\\home\\m\xFCller\\x");
}

// What a message or log line shows: the disk's separators in the system's own letters.
TEST(DiskPathTest, AShownPathHasTheDisksSeparatorsAndTheSystemsLetters) {
  // Only the separators change: \xFC stays one byte, where DiskPath would turn it into \xC3\xBC.
  EXPECT_EQ(ShownPath("\\tmp\\M\xFCller Maps\\XIntro.qMp"), "/tmp/M\xFCller Maps/XIntro.qMp");
  EXPECT_EQ(ShownPath("Qorvex Image Viewer\\Config\\"), "Qorvex Image Viewer/Config/");
  EXPECT_EQ(ShownPath(""), "");
}

}  // namespace
}  // namespace qorvex
