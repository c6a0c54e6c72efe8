/*
 * Formats numbers through default-constructed regional settings, independent of the user's own.
 */
#include "gui/fixed_text.h"

#include "script/number_conversion.h"
#include "script/regional_settings.h"

namespace qorvex {

std::string FixedText(long double Value, int Digits, int Precision) {
  // FloatToStrF takes Precision before Digits, the reverse of this function's order.
  return system_unit::FloatToStrF(Value, system_unit::ffFixed, Precision, Digits, system_unit::TRegionalSettings{});
}

}  // namespace qorvex
