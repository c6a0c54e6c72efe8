#include "core/local_clock.h"

#include <chrono>
#include <cstdint>
#include <ctime>

namespace qorvex {
namespace {

// TDateTime of 1970-01-01.
constexpr int64_t kUnixEpochDays = 25569;

// Whole days plus the time of day, added last so that the day part stays exact.
double SystemLocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t localMs = duration_cast<milliseconds>(now.time_since_epoch()).count() +
                          int64_t{local.tm_gmtoff} * 1000;
  int64_t days = localMs / kMillisecondsPerDay;
  int64_t msOfDay = localMs % kMillisecondsPerDay;
  if (msOfDay < 0) {  // before 1970: division truncates towards zero
    --days;
    msOfDay += kMillisecondsPerDay;
  }
  return static_cast<double>(days + kUnixEpochDays) + static_cast<double>(msOfDay) / kMillisecondsPerDay;
}

TLocalClock gLocalClock = nullptr;

}  // namespace

double LocalNow() { return gLocalClock ? gLocalClock() : SystemLocalNow(); }

void SetLocalClock(TLocalClock clock) { gLocalClock = clock; }

}  // namespace qorvex
