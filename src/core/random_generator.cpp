#include "core/random_generator.h"

#include <chrono>

namespace qorvex {

TRandomGenerator RandomGenerator;

void TRandomGenerator::Randomize() {
  seed_ = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

double TRandomGenerator::NextFraction() { return Draw() / 4294967296.0; }

uint32_t TRandomGenerator::NextBelow(uint32_t N) {
  return uint32_t((uint64_t(Draw()) * N) >> 32);
}

}  // namespace qorvex
