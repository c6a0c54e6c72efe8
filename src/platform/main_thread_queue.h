#pragma once
// MainThreadQueue: how work done on other threads (route searches, list threads, the audio
// thread's end-of-stream reports) reaches the main thread. Any thread posts a task; the main
// thread's loop drains the queue once per pass and runs the tasks there, outside every walk.
//
// Order: tasks run in the order they were posted, so each posting thread's tasks keep their
// order. Drain runs only what was queued when it began; a task posted while it runs (also by a
// task) waits for the next Drain, so a task that posts itself cannot starve the loop.
// Shutdown drops what is queued, wakes every PostAndWait with false and refuses later posts;
// Restart opens the queue again. The process-wide queue is Process().
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qorvex {

class MainThreadQueue {
 public:
  using TTask = std::function<void()>;

  MainThreadQueue() = default;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;
  ~MainThreadQueue();

  // The queue that the viewer's frame loop drains.
  static MainThreadQueue& Process();

  // Queues task and returns at once; false (task dropped) after Shutdown.
  bool Post(TTask task);
  // Queues task and waits until the main thread has run it: true once it ran, false when the
  // queue shut down first. On the thread that drains (inside a task) it runs task at once,
  // since waiting there could never end.
  bool PostAndWait(TTask task);
  // Main thread: runs the tasks queued when it began; returns how many ran. When a task throws,
  // the tasks after it stay queued, in order, and the exception goes on to the caller.
  int Drain();
  // Tasks waiting for the next Drain.
  size_t Pending() const;

  void Shutdown();
  void Restart();

 private:
  struct TEntry {
    TTask task;
    // Set for PostAndWait: marked done (ran or dropped) under mutex_.
    std::shared_ptr<int> waitState;
  };
  void Finish(const TEntry& entry, int state);

  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::deque<TEntry> queue_;
  bool shutDown_ = false;
  std::thread::id drainThread_;
};

}  // namespace qorvex
