#pragma once
// TNetTimer: a repeating timer of the network loop (net_loop.h), like the system's timer
// component: while enabled with an interval above zero, OnTimer runs every interval on the main
// thread. Setting the interval or enabling it starts the count again. OnTimer may change the
// timer, or free its owner and the timer with it; a tick that was due when the timer was changed
// or freed is dropped.
#include <chrono>
#include <functional>
#include <memory>

namespace qorvex {

class TNetTimer {
 public:
  // Off, with the interval given.
  explicit TNetTimer(std::chrono::milliseconds Interval);
  ~TNetTimer();
  TNetTimer(const TNetTimer&) = delete;
  TNetTimer& operator=(const TNetTimer&) = delete;

  std::chrono::milliseconds Interval() const { return interval_; }
  void SetInterval(std::chrono::milliseconds Interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Enabled);

  std::function<void()> OnTimer;

 private:
  struct TState;
  // Drops the tick counted so far and, while enabled, counts the next one from now.
  void Restart();

  std::shared_ptr<TState> state_;  // shared with the tick being counted
  std::chrono::milliseconds interval_;
  bool enabled_ = false;
};

}  // namespace qorvex
