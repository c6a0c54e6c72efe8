#pragma once
// An entry a program installs at start-up for a lower layer to call (a log sink, a message
// box): installed and read under a lock, so that any thread may call it and another may install
// a new one meanwhile. Callers take a copy and call it outside the lock, so an entry may
// install another while it runs.
#include <mutex>
#include <utility>

namespace qorvex {

template <class TEntry>
class TInstalledEntry {
 public:
  void Install(TEntry Entry) {
    const std::lock_guard<std::mutex> Guard(lock_);
    entry_ = std::move(Entry);
  }
  TEntry Current() {
    const std::lock_guard<std::mutex> Guard(lock_);
    return entry_;
  }

 private:
  std::mutex lock_;
  TEntry entry_;
};

}  // namespace qorvex
