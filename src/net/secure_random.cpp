/*
 * Draws from libsodium after one sodium_init, whose result is kept, so a failure throws on every
 * call.
 */
#include "net/secure_random.h"

#include <sodium.h>

#include <stdexcept>

namespace qorvex {

uint32_t SecureRandomBelow(uint32_t Bound) {
  static const bool Initialized = sodium_init() >= 0;
  if (!Initialized) throw std::runtime_error("The secure random source cannot be initialised");
  return randombytes_uniform(Bound);
}

}  // namespace qorvex
