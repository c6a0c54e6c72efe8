// The current local date and time as a TDateTime double: days since 1899-12-30, the fraction being
// the time of day, to the millisecond. Package folder dates and the scripts' Now read it here.
// Tests replace the source with a fixed one; nullptr restores the system clock. The clock is one
// process-wide setting, not meant to change while other threads read it.
#pragma once

#include <cstdint>

namespace qorvex {

// Milliseconds in one TDateTime day.
inline constexpr int64_t kMillisecondsPerDay = 86'400'000;

using TLocalClock = double (*)();
double LocalNow();
void SetLocalClock(TLocalClock clock);

}  // namespace qorvex
