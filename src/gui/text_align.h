#pragma once
// The GUI's text alignment codes, as stored in TextAlign fields and list columns and as scripts
// pass them.
#include <cstdint>

namespace qorvex {

inline constexpr uint8_t kAlignLeft = 0;
inline constexpr uint8_t kAlignRight = 1;
inline constexpr uint8_t kAlignCentre = 2;

}  // namespace qorvex
