/*
 * Runs one route search on its own thread and posts the outcome to a queue as a task. The
 * constructor raises a shared counter, and one of three places lowers it: the posted task, the
 * thread when posting fails, or the constructor when no thread starts.
 */
#include "engine/find_target_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "level/path_node_graph.h"
#include "platform/main_thread_queue.h"

namespace qorvex {

namespace {

// How much nicer than the rest of the program a search thread runs.
constexpr int kNicenessStep = 5;

std::atomic<int> RunningSearches{0};

// Linux takes a thread id for the priority of that one thread. A failure leaves the priority.
void LowerThreadPriority() {
  const id_t Thread = static_cast<id_t>(gettid());
  // A niceness of -1 is a valid return value, so only errno, cleared first, tells a failure apart.
  errno = 0;
  const int Current = getpriority(PRIO_PROCESS, Thread);
  if (errno == 0) setpriority(PRIO_PROCESS, Thread, Current + kNicenessStep);
}

TFindTargetResult Search(const TPathNodeGraph& Graph, int Start, int Target, std::stop_token Stop) {
  TFindTargetResult Result;
  try {
    Result.Found = FindPathNodeRoute(Graph, Start, Target, Result.Route, nullptr, Stop);
  } catch (...) {
    // An exception leaving the thread function would end the program; a partly filled route is
    // dropped too.
    Result = {};
  }
  return Result;
}

}  // namespace

TFindTargetThread::TFindTargetThread(std::shared_ptr<const TPathNodeGraph> Graph, int Start,
                                     int Target, MainThreadQueue& Queue, TDelivery Delivery) {
  // Counted before the thread exists, since a refused post could otherwise lower the count first.
  RunningSearches.fetch_add(1);
  try {
    Thread_ = std::jthread([Graph = std::move(Graph), Start, Target, &Queue,
                            Delivery = std::move(Delivery)](std::stop_token Stop) mutable {
      LowerThreadPriority();
      TFindTargetResult Result = Search(*Graph, Start, Target, Stop);
      // A stop that comes after the route was found still empties the result; the delivery runs
      // all the same.
      if (Stop.stop_requested()) Result = {};
      bool Posted = false;
      try {
        // Queue is held by reference, so it must outlive the thread.
        Posted = Queue.Post([Result = std::move(Result), Delivery = std::move(Delivery)] {
          RunningSearches.fetch_sub(1);
          Delivery(Result);
        });
      } catch (...) {
        Posted = false;
      }
      if (!Posted) RunningSearches.fetch_sub(1);
    });
  } catch (...) {
    RunningSearches.fetch_sub(1);
    throw;
  }
}

TFindTargetThread::~TFindTargetThread() = default;

int RunningFindTargetSearches() { return RunningSearches.load(); }

}  // namespace qorvex
