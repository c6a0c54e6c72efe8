#pragma once
// Records the largest single allocation made through operator new while a tracker is alive, so a
// test can show that a reader did not believe a size a file merely claims. Replaces the global
// operator new of the test program; not thread-aware beyond atomic updates.
#include <cstddef>

namespace qorvex::test {

class AllocationTracker {
 public:
  AllocationTracker();
  ~AllocationTracker();
  AllocationTracker(const AllocationTracker&) = delete;
  AllocationTracker& operator=(const AllocationTracker&) = delete;

  size_t largest() const;
};

}  // namespace qorvex::test
