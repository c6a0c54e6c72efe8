#pragma once
// TPoint: a position in whole pixels (picture sizes, mouse positions).
#include <cstdint>

namespace qorvex {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

}  // namespace qorvex
