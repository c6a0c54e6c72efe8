/*
 * Looks up a driver name by number, with both ends of the range checked.
 */
#include "sound/sound_drivers.h"

namespace qorvex {

std::string TQorSound_Drivers::Get(int index) const {
  return index >= 0 && index < Count() ? Names[static_cast<size_t>(index)] : std::string();
}

}  // namespace qorvex
