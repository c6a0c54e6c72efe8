#pragma once
// Processor count and the high-resolution performance counter (a monotonic clock in
// nanoseconds, so its frequency is 1e9 counts per second).
#include <cstdint>

namespace qorvex {

// The number of processors online; at least 1.
int32_t GetProcessorCount();
// Counts per second of PerformanceCounter; 1 when the system has no high-resolution clock.
int64_t PerformanceCounterFrequency();
int64_t PerformanceCounter();

// Tests replace the counter with a fixed source; nullptr restores the clock. One process-wide
// setting, not meant to change while other threads read the counter.
using TPerformanceCounterSource = int64_t (*)();
void SetPerformanceCounterSource(TPerformanceCounterSource Source);

}  // namespace qorvex
