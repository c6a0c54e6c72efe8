// The Connect page's port check.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gui/server_browser.h"

namespace qorvex {
namespace {

// Feeds ConnectPortValue a table of texts and compares each result with the expected port or with
// nullopt. Blanks around the number, a plus sign and leading zeros are accepted, and "-0" reads as
// 0. Inner blanks, hex, exponents and values past 65535 give nullopt.
TEST(ServerBrowserPort, ReadsOnlySignedDecimalsInRange) {
  const struct {
    std::string text;
    std::optional<uint16_t> port;
  } Cases[] = {
      {"16784", 16784}, {"0", 0},          {"65535", 65535},       {" 80 ", 80},      {"+80", 80},
      {"-0", 0},        {"00080", 80},     {"000000000000065535", 65535},
      {"", std::nullopt},      {"   ", std::nullopt},    {"abc", std::nullopt},  {"-1", std::nullopt},
      {"65536", std::nullopt}, {"99999999999999999999", std::nullopt},         {"+", std::nullopt},
      {"-", std::nullopt},     {"1 2", std::nullopt},   {"0x10", std::nullopt}, {"1e3", std::nullopt},
      {"+-1", std::nullopt},   {"\xB2", std::nullopt},
  };
  for (const auto& Case : Cases) EXPECT_EQ(ConnectPortValue(Case.text), Case.port) << Case.text;
}

}  // namespace
}  // namespace qorvex
