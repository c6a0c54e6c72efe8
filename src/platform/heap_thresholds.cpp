#include "platform/heap_thresholds.h"

#include <malloc.h>

namespace qorvex {

void KeepHeapAcrossFrames() {
  // Setting either threshold also turns off glibc's adjustment of both to the largest freed
  // mapping, so they stay as set.
  constexpr int kTrimThreshold = 64 << 20;
  constexpr int kMmapThreshold = 16 << 20;
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace qorvex
