/*
 * Rounds in 64 bits and clamps before narrowing, so the cast only meets values that fit: 1e10 ends
 * as 2147483647.
 */
#include "gui/gui_round.h"

#include <algorithm>
#include <limits>

#include "core/integer_rounding.h"

namespace qorvex {

int32_t RoundToInt32Clamped(long double Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(RoundToInt64(Value),
                                                  std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace qorvex
