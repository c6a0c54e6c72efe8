/*
 * Passes tasks from posting threads to the draining thread under one mutex, which is released
 * while a task runs so that the task can post again. An entry from PostAndWait carries a shared
 * state, set by Drain through Finish or by Shutdown; done_ then wakes the waiters, and each checks
 * its own state.
 */
#include "platform/main_thread_queue.h"

#include <utility>

namespace qorvex {

namespace {
constexpr int kWaiting = 0;
constexpr int kRan = 1;
constexpr int kDropped = 2;
}  // namespace

MainThreadQueue::~MainThreadQueue() { Shutdown(); }

MainThreadQueue& MainThreadQueue::Process() {
  static MainThreadQueue queue;
  return queue;
}

bool MainThreadQueue::Post(TTask task) {
  const std::lock_guard lock(mutex_);
  if (shutDown_) return false;
  queue_.push_back({std::move(task), nullptr});
  return true;
}

bool MainThreadQueue::PostAndWait(TTask task) {
  std::unique_lock lock(mutex_);
  if (shutDown_) return false;
  // Until the first Drain, drainThread_ matches no running thread, so a caller waits.
  if (std::this_thread::get_id() == drainThread_) {
    lock.unlock();
    task();
    return true;
  }
  auto state = std::make_shared<int>(kWaiting);
  queue_.push_back({std::move(task), state});
  done_.wait(lock, [&] { return *state != kWaiting; });
  return *state == kRan;
}

void MainThreadQueue::Finish(const TEntry& entry, int state) {
  if (!entry.waitState) return;
  {
    const std::lock_guard lock(mutex_);
    *entry.waitState = state;
  }
  done_.notify_all();
}

int MainThreadQueue::Drain() {
  std::deque<TEntry> batch;
  {
    const std::lock_guard lock(mutex_);
    drainThread_ = std::this_thread::get_id();
    batch.swap(queue_);
  }
  int ran = 0;
  while (!batch.empty()) {
    TEntry entry = std::move(batch.front());
    batch.pop_front();
    try {
      entry.task();
    } catch (...) {
      // A task that threw still counts as run; otherwise its waiter would block forever.
      Finish(entry, kRan);
      const std::lock_guard lock(mutex_);
      // The rest goes ahead of tasks posted meanwhile: C left over and D newly posted give C, D.
      queue_.insert(queue_.begin(), std::make_move_iterator(batch.begin()),
                    std::make_move_iterator(batch.end()));
      throw;
    }
    Finish(entry, kRan);
    ++ran;
  }
  return ran;
}

size_t MainThreadQueue::Pending() const {
  const std::lock_guard lock(mutex_);
  return queue_.size();
}

void MainThreadQueue::Shutdown() {
  // Declared outside the lock so the dropped tasks are destroyed after mutex_ is released.
  std::deque<TEntry> dropped;
  {
    const std::lock_guard lock(mutex_);
    shutDown_ = true;
    dropped.swap(queue_);
    for (const TEntry& entry : dropped) {
      if (entry.waitState) *entry.waitState = kDropped;
    }
  }
  done_.notify_all();
}

void MainThreadQueue::Restart() {
  const std::lock_guard lock(mutex_);
  shutDown_ = false;
}

}  // namespace qorvex
