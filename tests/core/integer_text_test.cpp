/*
 * Checks the conversion of text to a 32-bit integer in its two forms, one that returns an empty
 * optional on failure and one that returns a default. Each row runs through both, so they must
 * accept the same texts.
 */
#include "core/integer_text.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

struct IntegerCase {
  const char* text;
  std::optional<int32_t> value;
};

class IntegerTextTable : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTextTable, ParsesOrFails) {
  EXPECT_EQ(TryStrToInt(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
  // No row has -77 as its value, so that number can only come from the default.
  EXPECT_EQ(StrToIntDef(GetParam().text, -77), GetParam().value.value_or(-77));
}

// Leading blanks are accepted, but not a tab or a trailing blank. Hexadecimal may use all 32 bits,
// so $FFFFFFFF becomes -1, while decimal 2147483648 is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextTable,
    ::testing::Values(IntegerCase{"31", 31}, IntegerCase{" 31", 31}, IntegerCase{"$1F", 31},
                      IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"x1F", 31},
                      IntegerCase{"-$10", -16}, IntegerCase{"+7", 7},
                      IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN},
                      IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"31 ", std::nullopt},
                      IntegerCase{"\t31", std::nullopt}, IntegerCase{"1.0", std::nullopt},
                      IntegerCase{"", std::nullopt}, IntegerCase{"-", std::nullopt},
                      IntegerCase{"$", std::nullopt}, IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"$100000000", std::nullopt},
                      IntegerCase{"99999999999999999999999", std::nullopt},
                      IntegerCase{"*", std::nullopt}));

}  // namespace
}  // namespace qorvex
