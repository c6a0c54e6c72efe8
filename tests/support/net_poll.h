#pragma once
// PollNetworkUntil: runs the network loop until Condition holds or Timeout has passed, waiting for
// socket events in between rather than sleeping. True when Condition holds.
#include <algorithm>
#include <chrono>

#include "net/net_loop.h"

namespace qorvex::test {

inline constexpr std::chrono::milliseconds kNetTestTimeout{10000};

// The same with Pump in place of PollNetwork (e.g. ProcessNetwork, which also applies what the
// game clients received).
template <typename TPump, typename TCondition>
bool PumpNetworkUntil(TPump&& Pump, TCondition&& Condition,
                      std::chrono::milliseconds Timeout = kNetTestTimeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point End = Clock::now() + Timeout;
  Pump();
  while (!Condition()) {
    const Clock::time_point Now = Clock::now();
    if (Now >= End) return false;
    // Short waits: a condition may also change outside the loop (a peer thread).
    WaitNetwork(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(End - Now),
                         std::chrono::milliseconds(10)));
    Pump();
  }
  return true;
}

template <typename TCondition>
bool PollNetworkUntil(TCondition&& Condition,
                      std::chrono::milliseconds Timeout = kNetTestTimeout) {
  return PumpNetworkUntil([] { PollNetwork(); }, Condition, Timeout);
}

}  // namespace qorvex::test
