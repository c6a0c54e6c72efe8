/*
 * Picks the table size nearest to a length by a linear scan.
 */
#include "builder/texture_size.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace qorvex {

int NearestTextureSize(int length, bool roundUp) {
  constexpr int count = static_cast<int>(std::size(kTextureSizes));
  int best = 0;
  for (int i = 1; i < count; ++i) {
    // Distances in 64 bits: a length near INT_MIN must not overflow.
    const int64_t distance = std::abs(int64_t{kTextureSizes[i]} - length);
    // Strict comparison keeps the smaller entry on a tie: 48 is 16 from both 32 and 64 and gives
    // 32, or 64 with roundUp.
    if (distance < std::abs(int64_t{kTextureSizes[best]} - length)) best = i;
  }
  if (roundUp && kTextureSizes[best] < length && best + 1 < count) ++best;
  return kTextureSizes[best];
}

// The cap comes after the choice, so 3000 gives 2048 and then 512.
int TextureSide(int length) { return std::min(NearestTextureSize(length, false), kMaxGallerySide); }

}  // namespace qorvex
