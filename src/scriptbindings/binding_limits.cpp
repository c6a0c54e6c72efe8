/*
 * Throws once the live count reaches the limit, so a creator calls it before making its object:
 * 65535 passes, 65536 fails.
 */
#include "scriptbindings/binding_limits.h"

#include <string>

#include "core/script_object.h"
#include "script/script_error.h"

namespace qorvex {

void RequireScriptMadeObjectRoom() {
  if (ScriptMadeObjectCount() >= kMaxScriptMadeObjects) {
    throw EQorScriptError("too many objects made by scripts (" +
                          std::to_string(kMaxScriptMadeObjects) + ")");
  }
}

}  // namespace qorvex
