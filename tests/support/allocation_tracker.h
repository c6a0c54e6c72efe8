#pragma once
// Records the largest single allocation and the number of allocations made through operator new
// while a tracker is alive, so a test can show that a reader did not believe a size a file merely
// claims. Replaces the global operator new of every test program (it lives in the support
// library); not thread-aware beyond atomic updates.
#include <cstddef>

namespace qorvex::test {

class AllocationTracker {
 public:
  AllocationTracker();
  ~AllocationTracker();
  AllocationTracker(const AllocationTracker&) = delete;
  AllocationTracker& operator=(const AllocationTracker&) = delete;

  size_t largest() const;
  size_t count() const;
};

// The largest single allocation that Work makes.
template <class TWork>
size_t LargestAllocation(TWork&& Work) {
  AllocationTracker Tracker;
  Work();
  return Tracker.largest();
}

}  // namespace qorvex::test
