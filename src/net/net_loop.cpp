#include "net/net_loop.h"

#include <asio.hpp>

#include "net/net_io_context.h"

namespace qorvex {

namespace {

// Restarts a context that ran out of work or was stopped: Asio's poll and run return at once on a
// stopped context until it is restarted. False when called from inside one of its handlers.
bool ReadyNetIoContextForRun(asio::io_context& Context) {
  if (Context.get_executor().running_in_this_thread()) return false;
  if (Context.stopped()) Context.restart();
  return true;
}

}  // namespace

asio::io_context& NetIoContext() {
  // One thread runs it: Asio may then leave out its internal locking.
  static asio::io_context Context(1);
  return Context;
}

std::size_t PollNetwork() {
  asio::io_context& Context = NetIoContext();
  return ReadyNetIoContextForRun(Context) ? Context.poll() : 0;
}

void WaitNetwork(std::chrono::milliseconds Longest) {
  asio::io_context& Context = NetIoContext();
  if (ReadyNetIoContextForRun(Context)) Context.run_one_for(Longest);
}

void RunNetwork() {
  asio::io_context& Context = NetIoContext();
  if (!ReadyNetIoContextForRun(Context)) return;
  // Keeps run from returning while nothing is pending (between a program's timers).
  const auto Work = asio::make_work_guard(Context);
  Context.run();
}

void StopNetwork() { NetIoContext().stop(); }

}  // namespace qorvex
