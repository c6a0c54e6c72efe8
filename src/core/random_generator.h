// Linear congruential pseudo-random generator: each draw sets
// seed := seed * 134775813 + 1 (mod 2^32) and derives its value from the new seed.
//
// `RandomGenerator` is the one process-wide sequence (script random routines, start places,
// grass, lens flares, the gallery layout). Code whose result must be the same on every machine
// and must not be disturbed by other draws keeps its own TRandomGenerator with its own seed.
#pragma once

#include <cstdint>

namespace qorvex {

class TRandomGenerator {
 public:
  constexpr explicit TRandomGenerator(uint32_t seed = 0) : seed_(seed) {}

  uint32_t Seed() const { return seed_; }
  void SetSeed(uint32_t seed) { seed_ = seed; }
  // Seeds from the low 32 bits of PerformanceCounter.
  void Randomize();

  // New seed / 2^32: 0 <= result < 1.
  double NextFraction();
  // High 32 bits of the 64-bit product of the new seed and N: 0 .. N - 1 for N > 0.
  uint32_t NextBelow(uint32_t N);

 private:
  uint32_t Draw() { return seed_ = seed_ * 134775813u + 1u; }

  uint32_t seed_;
};

extern TRandomGenerator RandomGenerator;

}  // namespace qorvex
