/*
 * Seeds the generator from the performance counter and scales each 32-bit draw to a fraction or an
 * integer range.
 */
#include "core/random_generator.h"

#include "platform/processor_info.h"

namespace qorvex {

TRandomGenerator RandomGenerator;

void TRandomGenerator::Randomize() {
  seed_ = uint32_t(PerformanceCounter());
}

double TRandomGenerator::NextFraction() { return Draw() / 4294967296.0; }

uint32_t TRandomGenerator::NextBelow(uint32_t N) {
  // With N = 6 a draw of 0x80000000 gives 3. N = 0 gives 0, though the seed still advances.
  return uint32_t((uint64_t(Draw()) * N) >> 32);
}

}  // namespace qorvex
