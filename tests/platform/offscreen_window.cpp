/*
 * Advances the test's counter by seconds, converted to ticks and rounded to the nearest.
 */
#include "offscreen_window.h"

#include <cmath>

#include "platform/processor_info.h"

namespace qorvex::test {

void SteppedCounter::AdvanceSeconds(double seconds) {
  now += std::llround(seconds * static_cast<double>(PerformanceCounterFrequency()));
}

}  // namespace qorvex::test
