/*
 * Checks which characters trimming strips from either end of a text.
 */
#include "core/text_trim.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

TEST(Trim, RemovesControlCodesAndBlanksOnly) {
  // The length 5 is needed because the literal begins with a zero byte, where a plain C string
  // would end.
  const std::string padded = std::string("\0 \t\r\n", 5) + "a b" + " \x1F";
  EXPECT_EQ(Trim(padded), "a b");
  EXPECT_EQ(TrimLeft(padded), "a b \x1F");
  EXPECT_EQ(TrimRight(padded), std::string("\0 \t\r\n", 5) + "a b");
  EXPECT_EQ(Trim("\xA0x!"), "\xA0x!");  // a no-break space and "!" are kept
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

}  // namespace
}  // namespace qorvex
