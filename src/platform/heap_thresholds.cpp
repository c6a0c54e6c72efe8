#include "platform/heap_thresholds.h"

#include <malloc.h>

namespace qorvex {

void KeepHeapAcrossFrames() {
  // Setting either threshold also turns off glibc's adjustment of both to the largest freed
  // mapping, so they stay as set.
  // Well above the largest level record lists (100,000 portals take about 58 MiB), so that
  // freeing one and loading the next does not return and fault in the pages in between.
  constexpr int kTrimThreshold = 128 << 20;
  constexpr int kMmapThreshold = 16 << 20;
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace qorvex
