/*
 * Serves the program's allocations from malloc and notes the largest requested size while
 * recording is on. The flag and the maximum are global, so trackers share them: constructing a
 * second one resets the figure, and destroying either stops the recording.
 */
#include "allocation_tracker.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> tracking{false};
std::atomic<size_t> largestAllocation{0};
}  // namespace

void* operator new(size_t size) {
  if (tracking) {
    size_t seen = largestAllocation;
    // A failed exchange reloads seen, so the loop ends once another thread has stored a size at
    // least as large.
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
  }
  // malloc(0) may return null, which would be taken for exhausted memory, so a request for 0 asks
  // for 1 byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace qorvex::test {

AllocationTracker::AllocationTracker() {
  largestAllocation = 0;
  tracking = true;
}
AllocationTracker::~AllocationTracker() { tracking = false; }
size_t AllocationTracker::largest() const { return largestAllocation; }

}  // namespace qorvex::test
