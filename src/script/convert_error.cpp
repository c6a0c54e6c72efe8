/*
 * Quotes the rejected text, appends the suffix and throws EConvertError.
 */
#include "script/convert_error.h"

namespace qorvex::system_unit {

void RaiseInvalidText(const std::string& text, const char* suffix) {
  throw EConvertError("'" + text + "'" + suffix);
}

}  // namespace qorvex::system_unit
