#pragma once
// The network loop: the process's one event loop for sockets and network timers, run on the main
// thread. Every connection, listener and network timer of the process is served by it, so every
// network handler runs on the main thread and needs no lock. The viewer polls it once per pass of
// its frame loop; a program without a loop of its own runs it; the server window sleeps in Qt's
// loop until the loop's descriptor (NetworkWaitDescriptor) turns readable, then polls it.
// A call from inside a network handler does nothing: the loop is not re-entrant.
#include <chrono>
#include <cstddef>
#include <functional>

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

// A descriptor that turns readable when a socket or timer of the loop is ready or another thread
// posted a task (PostNetworkTask), for a program that waits in an event loop of its own (poll,
// a socket notifier) instead of in the network loop. It stays readable until PollNetwork. Work
// that the main thread starts outside every handler (a send that completes at once, a posted
// task) does not make it readable: such a program polls once more before it sleeps. Valid for
// the life of the process.
int NetworkWaitDescriptor();
// Any thread: Task runs in the loop on the main thread, and a program waiting on the descriptor
// wakes for it.
void PostNetworkTask(std::function<void()> Task);

}  // namespace qorvex
