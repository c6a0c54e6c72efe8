#pragma once
// The network loop: the process's one event loop for sockets and network timers, run on the main
// thread. Every connection, listener and network timer of the process is served by it, so every
// network handler runs on the main thread and needs no lock. The viewer polls it once per pass of
// its frame loop, the server window from its timer; a program without a loop of its own runs it.
// A call from inside a network handler does nothing: the loop is not re-entrant.
#include <chrono>
#include <cstddef>

namespace qorvex {

// Runs the handlers that are ready and returns without waiting: how many ran.
std::size_t PollNetwork();
// Runs at most one handler, waiting up to Longest for one to become ready (for a caller that has
// nothing else to do meanwhile, such as a test waiting for a peer).
void WaitNetwork(std::chrono::milliseconds Longest);
// Runs the loop until StopNetwork, waiting while nothing is ready.
void RunNetwork();
// Makes RunNetwork return once the handler running now (if any) is done.
void StopNetwork();

}  // namespace qorvex
