#include "core/local_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace qorvex {
namespace {

TEST(LocalNow, FollowsTheInstalledClock) {
  SetLocalClock([] { return 12345.5; });
  EXPECT_EQ(LocalNow(), 12345.5);
  SetLocalClock(nullptr);
  // The system clock gives a date of this century: 2020-01-01 is day 43831, 2100-01-01 day 73051.
  const double now = LocalNow();
  EXPECT_GE(now, 43831);
  EXPECT_LT(now, 73051);
}

TEST(LocalNow, CountsLocalTimeFromTheEpochOf1899) {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double expected = 25569.0 + static_cast<double>(seconds + local.tm_gmtoff) / 86400.0;
  EXPECT_NEAR(LocalNow(), expected, 2.0 / 86400);
}

}  // namespace
}  // namespace qorvex
