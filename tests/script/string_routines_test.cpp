/*
 * Checks string routines that count positions from 1, mostly with positions and counts outside the
 * text. Copy, Delete, Insert and Pos run from tables: each row struct feeds one TEST_P body
 * through INSTANTIATE_TEST_SUITE_P. The other routines, and the cases that need embedded NUL bytes
 * or strings as long as ScriptStringLimit(), are called directly. Every test builds its own
 * strings, so order does not matter.
 */
#include "script/operators.h"
#include "script/string_routines.h"

#include <gtest/gtest.h>

#include <limits>

#include "script/script_error.h"

namespace qorvex::system_unit {
namespace {

constexpr int64_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxInt = std::numeric_limits<int32_t>::max();

// One row serves both routines because they differ when Start is below 1: Copy begins at 1
// instead, while Delete does nothing. With Start 0 and Count 2, "abc" gives "ab" from Copy and
// stays "abc" after Delete.
struct SliceCase {
  const char* Text;
  int64_t Start;
  int64_t Count;
  const char* Copied;   // Copy(Text, Start, Count)
  const char* Deleted;  // Text after Delete(Text, Start, Count)
};

class CopyDeleteTest : public testing::TestWithParam<SliceCase> {};

TEST_P(CopyDeleteTest, CopyAndDelete) {
  const SliceCase& c = GetParam();
  EXPECT_EQ(Copy(c.Text, c.Start, c.Count), c.Copied) << c.Start << ',' << c.Count;
  std::string text = c.Text;
  Delete(text, c.Start, c.Count);
  EXPECT_EQ(text, c.Deleted) << c.Start << ',' << c.Count;
}

// Start -5 with Count 2 still copies two characters: the distance up to position 1 is not taken
// off the count. Start 3 with Count 2147483647 has an end that does not fit in 32 bits, yet must
// be cut to the one character left.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyDeleteTest,
    testing::Values(SliceCase{"abc", 0, 2, "ab", "abc"}, SliceCase{"abc", 1, 2, "ab", "c"},
                    SliceCase{"abc", 4, 1, "", "abc"}, SliceCase{"abc", 2, 100, "bc", "a"},
                    SliceCase{"abc", 1, 0, "", "abc"}, SliceCase{"abc", 1, -1, "", "abc"},
                    SliceCase{"abc", -5, 2, "ab", "abc"}, SliceCase{"abc", 3, kMaxInt, "c", "ab"},
                    SliceCase{"abc", kMinInt, kMaxInt, "abc", "abc"},
                    SliceCase{"abc", kMaxInt, kMaxInt, "", "abc"}, SliceCase{"", 1, 1, "", ""}));

// Source goes in front of the character at Index, which is limited to 1 through length + 1: in
// "abc", 2 gives "aXbc", 0 acts as 1, and 100 acts as 4 and appends.
struct InsertCase {
  const char* Source;
  const char* Into;
  int64_t Index;
  const char* Expected;
};

class InsertTest : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertTest, Inserts) {
  std::string text = GetParam().Into;
  Insert(GetParam().Source, text, GetParam().Index);
  EXPECT_EQ(text, GetParam().Expected) << GetParam().Index;
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertTest,
                         testing::Values(InsertCase{"X", "abc", 100, "abcX"}, InsertCase{"X", "abc", 4, "abcX"},
                                         InsertCase{"X", "abc", 0, "Xabc"}, InsertCase{"X", "abc", kMinInt, "Xabc"},
                                         InsertCase{"X", "abc", 2, "aXbc"}, InsertCase{"", "abc", 2, "abc"},
                                         InsertCase{"XY", "", 5, "XY"}, InsertCase{"X", "abc", kMaxInt, "abcX"}));

TEST(DupeString, RepeatsOrGivesEmpty) {
  EXPECT_EQ(DupeString("ab", 3), "ababab");
  EXPECT_EQ(DupeString("ab", 1), "ab");
  EXPECT_EQ(DupeString("ab", 0), "");
  EXPECT_EQ(DupeString("ab", -1), "");
  EXPECT_EQ(DupeString("", kMaxInt), "");
}

// The limit itself is allowed; one character more fails. The "ab" call asks for 2 * 2^30 = 2^31
// characters, which a signed 32-bit product could not hold.
TEST(DupeString, ResultPastTheStringLimitFailsBeforeAllocating) {
  const auto limit = static_cast<int64_t>(ScriptStringLimit());
  EXPECT_EQ(DupeString("a", limit).size(), ScriptStringLimit());
  EXPECT_THROW(DupeString("a", limit + 1), EQorScriptError);
  EXPECT_THROW(DupeString("ab", int64_t{1} << 30), EQorScriptError);
  try {
    DupeString(std::string(1000, 'x'), kMaxInt);  // 2^31 * 1000 bytes: no wrap in 64 bits
    FAIL() << "no exception";
  } catch (const EQorScriptError& error) {
    EXPECT_STREQ(error.what(), kStringTooLongText);
  }
}

TEST(Insert, ResultPastTheStringLimitFails) {
  std::string text(ScriptStringLimit(), 'a');
  EXPECT_THROW(Insert("b", text, 1), EQorScriptError);
  // The failed call must leave the target at its old length.
  EXPECT_EQ(text.size(), ScriptStringLimit());
  Insert("", text, 1);  // an empty source changes nothing, even at the limit
}

// Expected counts from 1, with 0 for not found; an empty Substr also gives 0, not 1.
struct PosCase {
  const char* Substr;
  const char* Text;
  int32_t Expected;
};

class PosTest : public testing::TestWithParam<PosCase> {};

TEST_P(PosTest, FindsFirstOccurrence) {
  EXPECT_EQ(Pos(GetParam().Substr, GetParam().Text), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PosTest,
                         testing::Values(PosCase{"b", "abc", 2}, PosCase{"c", "abcabc", 3}, PosCase{"", "abc", 0},
                                         PosCase{"a", "", 0}, PosCase{"bd", "abc", 0}, PosCase{"abcd", "abc", 0},
                                         PosCase{"B", "abc", 0}, PosCase{"abc", "abc", 1}));

TEST(Pos, ComparesBytesIncludingNul) {
  // The explicit length keeps the bytes from the NUL on, which conversion from a plain literal
  // would drop.
  const std::string text("a\0b", 3);
  EXPECT_EQ(Pos(std::string("\0b", 2), text), 2);
}

TEST(Delimiters, IsDelimiterAndLastDelimiter) {
  EXPECT_TRUE(IsDelimiter(",;", "a,b", 2));
  EXPECT_FALSE(IsDelimiter(",;", "a,b", 1));
  EXPECT_FALSE(IsDelimiter(",", "a,b", 0));
  EXPECT_FALSE(IsDelimiter(",", "a,b", 4));
  EXPECT_FALSE(IsDelimiter(",", "a,b", kMinInt));
  const std::string withNul("a\0b", 3);
  // A NUL in the text counts as a delimiter even for an empty set, while LastDelimiter below
  // passes over it even when the set contains one.
  EXPECT_TRUE(IsDelimiter("", withNul, 2));
  EXPECT_EQ(LastDelimiter("\\.", "c:\\a.b\\c"), 7);
  EXPECT_EQ(LastDelimiter(",", ",a,"), 3);
  EXPECT_EQ(LastDelimiter("x", "abc"), 0);
  EXPECT_EQ(LastDelimiter(std::string("\0", 1), withNul), 0);
  EXPECT_EQ(LastDelimiter("", ""), 0);
}

TEST(SmallRoutines, OrdChrLeftStrReverse) {
  EXPECT_EQ(Ord(""), 0);
  EXPECT_EQ(Ord("A"), 65);
  // The byte is read as unsigned: 0xFF gives 255, not -1.
  EXPECT_EQ(Ord("\xFFx"), 255);
  EXPECT_EQ(Chr(0), std::string(1, '\0'));
  EXPECT_EQ(Chr(233), "\xE9");
  EXPECT_EQ(LeftStr("abc", 2), "ab");
  EXPECT_EQ(LeftStr("abc", 5), "abc");
  EXPECT_EQ(LeftStr("abc", 0), "");
  EXPECT_EQ(LeftStr("abc", -1), "");
  EXPECT_EQ(ReverseString("abc"), "cba");
  EXPECT_EQ(ReverseString(""), "");
}

}  // namespace
}  // namespace qorvex::system_unit
