/*
 * Checks the translation of network error codes to engine codes, both for mapped codes and for
 * codes that must give none.
 */
#include "net/net_error_code.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

TEST(NetErrorCodeTest, MappedCodesGiveTheirEngineCodes) {
  const std::pair<int32_t, int32_t> kCases[] = {
      {-1, 21}, {1, 22}, {2, 23},  {3, 24},  {4, 25},  {5, 26},  {6, 27},  {7, 28},
      {8, 29},  {9, 30}, {10, 31}, {30, 32}, {31, 33}, {32, 34}, {33, 35}, {11, 36}};
  for (const auto& [Code, Engine] : kCases)
    EXPECT_EQ(EngineErrorCodeOfNetError(Code), Engine) << Code;
  // Just outside the mapped runs: 0 and 12 border 1 to 11, 29 and 34 border 30 to 33.
  for (const int32_t Code : {0, 12, 29, 34, -2, 65535}) {
    EXPECT_FALSE(EngineErrorCodeOfNetError(Code)) << Code;
  }
}

}  // namespace
}  // namespace qorvex
