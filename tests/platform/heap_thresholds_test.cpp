#include "platform/heap_thresholds.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace qorvex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// A few megabytes, as the GL driver takes around draws: served from the heap, not mapped, and
// the heap keeps them when they are freed instead of shrinking.
TEST(KeepHeapAcrossFrames, LargeBlocksStayInTheHeapAfterFree) {
  if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator has no glibc thresholds";
  KeepHeapAcrossFrames();
  KeepHeapAcrossFrames();  // a second call changes nothing
  constexpr size_t kBlock = 3 << 20;
  const struct mallinfo2 Before = mallinfo2();
  void* Block = std::malloc(kBlock);
  ASSERT_NE(Block, nullptr);
  std::memset(Block, 1, kBlock);
  const struct mallinfo2 Holding = mallinfo2();
  EXPECT_EQ(Holding.hblkhd, Before.hblkhd) << "the block was mapped on its own";
  EXPECT_GE(Holding.arena, Before.arena);
  std::free(Block);
  const struct mallinfo2 After = mallinfo2();
  EXPECT_EQ(After.arena, Holding.arena) << "the heap was trimmed";
  EXPECT_GE(After.fordblks, kBlock);
}

}  // namespace
}  // namespace qorvex
