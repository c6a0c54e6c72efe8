/*
 * Replaces the unaligned forms of global new and delete with ones built on malloc and free, and
 * measures requests while a flag is up. The figures live in process-wide atomics, not in the
 * tracker object, which zeroes them and switches recording on and off. Nested trackers therefore
 * share one set of figures, and the inner one's destructor ends recording for the outer.
 */
#include "support/allocation_tracker.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> tracking{false};
std::atomic<size_t> largestAllocation{0};
std::atomic<size_t> allocationCount{0};

void* TrackedAllocate(size_t size) noexcept {
  if (tracking) {
    ++allocationCount;
    size_t seen = largestAllocation;
    // A failed exchange reloads seen, so the loop stops once another thread has stored a size at
    // least as large.
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
  }
  // malloc(0) may return null, which ThrowingAllocate would report as bad_alloc.
  return std::malloc(size ? size : 1);
}

void* ThrowingAllocate(size_t size) {
  if (void* p = TrackedAllocate(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every non-aligned form is replaced, so whatever the program (or a library such as Mesa's LLVM)
// allocates with one form and frees with another still pairs malloc with free.
void* operator new(size_t size) { return ThrowingAllocate(size); }
void* operator new[](size_t size) { return ThrowingAllocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return TrackedAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return TrackedAllocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace qorvex::test {

AllocationTracker::AllocationTracker() {
  largestAllocation = 0;
  allocationCount = 0;
  tracking = true;
}
AllocationTracker::~AllocationTracker() { tracking = false; }
size_t AllocationTracker::largest() const { return largestAllocation; }
size_t AllocationTracker::count() const { return allocationCount; }

}  // namespace qorvex::test
