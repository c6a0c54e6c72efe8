/*
 * Checks a repeating timer on the network loop: it ticks only while enabled and while the loop is
 * polled, and its handler may change or free it.
 */
#include "net/net_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/net_poll.h"

namespace qorvex {
namespace {

using std::chrono::milliseconds;
using test::PollNetworkUntil;

TEST(NetTimerTest, TicksWhileEnabled) {
  TNetTimer Timer(milliseconds(1));
  int Ticks = 0;
  Timer.OnTimer = [&] { ++Ticks; };
  EXPECT_FALSE(Timer.Enabled());
  Timer.SetEnabled(true);
  ASSERT_TRUE(PollNetworkUntil([&] { return Ticks >= 3; }));
  Timer.SetEnabled(false);
  const int Stopped = Ticks;
  // A wait longer than the interval brings no tick now.
  EXPECT_FALSE(PollNetworkUntil([&] { return Ticks > Stopped; }, milliseconds(20)));
}

TEST(NetTimerTest, ANewIntervalCountsFromNow) {
  TNetTimer Timer(milliseconds(1));
  int Ticks = 0;
  Timer.OnTimer = [&] {
    ++Ticks;
    // Ten minutes, far beyond the 20 ms waited below: a second tick there would mean that the old
    // 1 ms interval still ran.
    Timer.SetInterval(milliseconds(600000));
  };
  Timer.SetEnabled(true);
  ASSERT_TRUE(PollNetworkUntil([&] { return Ticks == 1; }));
  EXPECT_TRUE(Timer.Enabled());
  EXPECT_EQ(Timer.Interval(), milliseconds(600000));
  EXPECT_FALSE(PollNetworkUntil([&] { return Ticks > 1; }, milliseconds(20)));
}

TEST(NetTimerTest, MayBeFreedInItsTick) {
  auto Timer = std::make_unique<TNetTimer>(milliseconds(1));
  int Ticks = 0;
  Timer->OnTimer = [&] {
    ++Ticks;
    // The reset comes last because the running handler belongs to the timer being freed; nothing
    // captured is used after it.
    Timer.reset();
  };
  Timer->SetEnabled(true);
  ASSERT_TRUE(PollNetworkUntil([&] { return Timer == nullptr; }));
  EXPECT_EQ(Ticks, 1);
}

}  // namespace
}  // namespace qorvex
