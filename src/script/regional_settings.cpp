/*
 * Keeps one settings record, created on first use, and hands out that same object either read-only
 * or writable.
 */
#include "script/regional_settings.h"

namespace qorvex::system_unit {

namespace {
TRegionalSettings& ProcessSettings() {
  static TRegionalSettings settings;
  return settings;
}
}  // namespace

const TRegionalSettings& RegionalSettings() { return ProcessSettings(); }

TRegionalSettings& MutableRegionalSettings() { return ProcessSettings(); }

}  // namespace qorvex::system_unit
