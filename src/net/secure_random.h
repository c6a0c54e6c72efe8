#pragma once
// Draws from the system's secure random source (libsodium), for what a peer must not guess:
// unique IDs and the default remote password. Never the process-wide RandomGenerator, whose
// seed is the clock.
#include <cstdint>

namespace qorvex {

// A uniform number 0..Bound-1 (Bound at least 1); raises std::runtime_error when the source
// cannot be initialised.
uint32_t SecureRandomBelow(uint32_t Bound);

}  // namespace qorvex
