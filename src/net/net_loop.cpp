#include "net/net_loop.h"

#include <asio.hpp>

#include <type_traits>
#include <utility>

#include "net/net_io_context.h"

namespace qorvex {

namespace {

// Asio waits in its reactor's epoll descriptor, which it keeps private: its sockets and its timer
// descriptor are registered there, and its wake-up descriptor too. An explicit instantiation may
// name a private member (access is not checked there); the friend it defines reads the member.
// Asio's Debian package is fixed by the stack: a newer one that renames the member fails to build.
static_assert(std::is_same_v<asio::detail::reactor, asio::detail::epoll_reactor>,
              "the network loop waits on Asio's epoll reactor");
int EpollDescriptorOf(asio::detail::epoll_reactor& Reactor);
template <int asio::detail::epoll_reactor::*Descriptor>
struct TEpollDescriptorAccess {
  friend int EpollDescriptorOf(asio::detail::epoll_reactor& Reactor) {
    return Reactor.*Descriptor;
  }
};
template struct TEpollDescriptorAccess<&asio::detail::epoll_reactor::epoll_fd_>;

asio::detail::epoll_reactor& NetReactor() {
  // Made with the context's first socket or timer, or here; it lives as long as the context.
  return asio::use_service<asio::detail::epoll_reactor>(NetIoContext());
}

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

int NetworkWaitDescriptor() { return EpollDescriptorOf(NetReactor()); }

void PostNetworkTask(std::function<void()> Task) {
  asio::post(NetIoContext(), std::move(Task));
  // A loop that nobody runs is not woken by a post; re-arming the reactor's wake-up descriptor
  // (always readable, edge-triggered) makes the epoll descriptor readable.
  NetReactor().interrupt();
}

}  // namespace qorvex
