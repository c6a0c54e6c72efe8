#include "net/net_timer.h"

#include <asio.hpp>

#include <cstdint>

#include "net/net_io_context.h"

namespace qorvex {

struct TNetTimer::TState {
  asio::steady_timer Timer{NetIoContext()};
  TNetTimer* Owner = nullptr;  // null once the timer is freed
  // Counts the restarts: a tick whose wait began before the last one is stale, even when it was
  // already due (a cancel cannot take back a handler that is ready to run).
  uint64_t Generation = 0;
};

TNetTimer::TNetTimer(std::chrono::milliseconds Interval)
    : state_(std::make_shared<TState>()), interval_(Interval) {
  state_->Owner = this;
}

TNetTimer::~TNetTimer() {
  state_->Owner = nullptr;
  state_->Timer.cancel();
}

void TNetTimer::SetInterval(std::chrono::milliseconds Interval) {
  interval_ = Interval;
  Restart();
}

void TNetTimer::SetEnabled(bool Enabled) {
  if (Enabled == enabled_) return;
  enabled_ = Enabled;
  Restart();
}

void TNetTimer::Restart() {
  const uint64_t Generation = ++state_->Generation;
  state_->Timer.cancel();
  if (!enabled_ || interval_ <= std::chrono::milliseconds::zero()) return;
  state_->Timer.expires_after(interval_);
  state_->Timer.async_wait([State = state_, Generation](const std::error_code& Error) {
    if (Error || State->Owner == nullptr || State->Generation != Generation) return;
    TNetTimer& Timer = *State->Owner;
    Timer.Restart();
    // A copy: the handler may free the timer, and the function with it, while it runs.
    if (const std::function<void()> Handler = Timer.OnTimer) Handler();
  });
}

}  // namespace qorvex
