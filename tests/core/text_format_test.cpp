/*
 * Runs a table of format strings and values through both entry points of the formatter.
 * TryFormatText must give the filled text, or nothing when the values do not fit. FormatText must
 * give the same filled text, or else the format string unchanged. A separate test fills one of the
 * program's own report texts.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/language_texts.h"

namespace qorvex {
namespace {

struct FormatCase {
  std::string format;
  std::vector<TFormatValue> values;
  std::optional<std::string> expected;  // nothing: the text does not fit its values
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, FillsOrRefuses) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(TryFormatText(c.format, c.values), c.expected) << c.format;
  // Where nothing is expected, value_or turns the expectation into the format string itself.
  EXPECT_EQ(FormatText(c.format, c.values), c.expected.value_or(c.format)) << c.format;
}

// An index moves the running position: after %0:s a plain %s takes value 1, so "%1:s %0:s %s"
// gives "b a b". Each * uses up a value before the one it formats: 4 and 9 give "   9", then 6, 1
// and 2.3 give "2.3   ". Minus one prints as 32 bits with %X but as 64 bits with %u.
INSTANTIATE_TEST_SUITE_P(
    Specifiers, FormatTable,
    ::testing::Values(
        FormatCase{"File: \"%s\"", {std::string("a.txt")}, "File: \"a.txt\""},
        FormatCase{"%d%%", {int64_t{-42}}, "-42%"},
        FormatCase{"[%5d|%-5d|%.4d]", {int64_t{7}, int64_t{7}, int64_t{-7}},
                   "[    7|7    |-0007]"},
        FormatCase{"%x %X %.4x", {int64_t{255}, int64_t{-1}, int64_t{10}}, "FF FFFFFFFF 000A"},
        FormatCase{"%u", {int64_t{-1}}, "18446744073709551615"},
        FormatCase{"%.3s|%6s", {std::string("abcdef"), std::string("ab")}, "abc|    ab"},
        FormatCase{"%1:s %0:s %s", {std::string("a"), std::string("b")}, "b a b"},
        FormatCase{"%*d|%-*.*f", {int64_t{4}, int64_t{9}, int64_t{6}, int64_t{1}, 2.3},
                   "   9|2.3   "},
        FormatCase{"%f %.0f %n %n", {1.25, 2.4, -1234567.891, 999.0}, "1.25 2 -1,234,567.89 999.00"},
        // Mismatches, missing values, unknown specifiers, absurd widths: refused.
        FormatCase{"%n%s%s", {std::string("one")}, std::nullopt},
        FormatCase{"%s%s", {std::string("one")}, std::nullopt},
        FormatCase{"%d", {std::string("7")}, std::nullopt},
        FormatCase{"%s", {int64_t{7}}, std::nullopt},
        FormatCase{"%p %e", {int64_t{7}, 1.0}, std::nullopt},
        FormatCase{"%9999999s", {std::string("x")}, std::nullopt},
        FormatCase{"%*s", {int64_t{-5}, std::string("x")}, std::nullopt},
        FormatCase{"100%", {}, std::nullopt},
        FormatCase{"%5:s", {std::string("x")}, std::nullopt}));

TEST(TextFormatTest, FillsTheReportText) {
  const std::vector<TFormatValue> values = {std::string("Report.txt")};
  EXPECT_EQ(FormatText(Qor_Text_Menu_Report_Confirm, values),
            "The report has been created. It was saved in the folder \"data\\config\". File "
            "name: \"Report.txt\"");
}

}  // namespace
}  // namespace qorvex
