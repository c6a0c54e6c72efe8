#pragma once
// DrainQueueUntil: drains a main-thread queue, as the frame loop does, until Condition holds or
// Timeout has passed; true when Condition holds. Yields between empty drains. Header-only, for
// the thread-test programs too.
#include <chrono>
#include <thread>

#include "platform/main_thread_queue.h"

namespace qorvex::test {

template <typename TCondition>
bool DrainQueueUntil(MainThreadQueue& Queue, TCondition&& Condition,
                     std::chrono::milliseconds Timeout = std::chrono::seconds(10)) {
  const auto End = std::chrono::steady_clock::now() + Timeout;
  while (!Condition()) {
    if (std::chrono::steady_clock::now() >= End) return false;
    if (Queue.Drain() == 0) std::this_thread::yield();
  }
  return true;
}

}  // namespace qorvex::test
