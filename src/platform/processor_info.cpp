/*
 * Asks the system for the online processor count and a monotonic clock, with a fallback value when
 * a call fails. A replacement source changes only PerformanceCounter, not the frequency.
 */
#include "platform/processor_info.h"

#include <time.h>
#include <unistd.h>

namespace qorvex {
namespace {
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
TPerformanceCounterSource CounterSource = nullptr;
}

int32_t GetProcessorCount() {
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, which becomes 1.
  return online > 0 ? static_cast<int32_t>(online) : 1;
}

int64_t PerformanceCounterFrequency() {
  timespec resolution{};
  if (::clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return 1;
  return kNanosecondsPerSecond;
}

int64_t PerformanceCounter() {
  if (CounterSource != nullptr) return CounterSource();
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

void SetPerformanceCounterSource(TPerformanceCounterSource Source) { CounterSource = Source; }

}  // namespace qorvex
