/*
 * Forwards named script events to the one installed target, held as a plain pointer that starts
 * null.
 */
#include "core/engine_options.h"
#include "core/script_event.h"

namespace qorvex {
namespace {
TScriptEventTarget* installedTarget = nullptr;
}

void SetScriptEventTarget(TScriptEventTarget* target) { installedTarget = target; }

TScriptEventTarget* ScriptEventTarget() { return installedTarget; }

void RunScriptEvent(TObject* sender, std::string_view scriptName) {
  if (scriptName.empty()) return;
  ++ScriptsExecutedCount;
  if (!installedTarget) return;
  // The sender is set first, so that the script run by the next call already sees it.
  installedTarget->SetEventObject(sender);
  installedTarget->RunScript(scriptName);
}

}  // namespace qorvex
