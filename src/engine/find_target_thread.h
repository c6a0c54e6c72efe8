#pragma once
// TFindTargetThread: one route search for one bot, on a thread of its own at lower priority.
//
// The search reads only a graph snapshot taken on the main thread (path_node_graph.h) and never
// touches the level, the nodes or the bot. Its result goes to the main thread as a task posted
// to a MainThreadQueue, which runs the delivery there; the thread posts and ends without
// waiting, so joining it from the main thread cannot deadlock. Destroying the object requests
// the stop (the search's cancel, seen at its next step) and joins; nothing is suspended.
//
// RunningFindTargetSearches() counts the searches started and not yet handed over: it grows
// when a thread starts and falls on the main thread just before the delivery runs, or in the
// thread when the queue refuses the task. The owner applies or drops the result in the
// delivery; the count falls either way.
#include <functional>
#include <memory>
#include <thread>

#include "level/path_search.h"

namespace qorvex {

class MainThreadQueue;
class TPathNodeGraph;

// What a search hands over: Found with the route (node indices of the snapshot and its cost),
// or no route (none exists, the search was stopped or failed).
struct TFindTargetResult {
  bool Found = false;
  TPathNodeRoute Route;
};

class TFindTargetThread {
 public:
  // Runs on the main thread with the search's result.
  using TDelivery = std::function<void(const TFindTargetResult& Result)>;

  // Starts the search from node Start to node Target of Graph at once. Raises
  // std::system_error (and counts nothing) when no thread can be started.
  TFindTargetThread(std::shared_ptr<const TPathNodeGraph> Graph, int Start, int Target,
                    MainThreadQueue& Queue, TDelivery Delivery);
  // Requests the stop and joins.
  ~TFindTargetThread();
  TFindTargetThread(const TFindTargetThread&) = delete;
  TFindTargetThread& operator=(const TFindTargetThread&) = delete;

  void RequestStop() { Thread_.request_stop(); }

 private:
  std::jthread Thread_;
};

// Searches started and not yet handed over, process-wide (any thread).
int RunningFindTargetSearches();

}  // namespace qorvex
