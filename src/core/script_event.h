#pragma once
// RunScriptEvent: how engine objects of every subsystem fire their script-event properties.
//
// The script manager lives in a higher layer, so it installs itself here as the
// TScriptEventTarget at start-up (tests install a recording stand-in). Without a target,
// events are counted but run nothing.
#include <string_view>

#include "core/tobject.h"

namespace qorvex {

class TScriptEventTarget {
 public:
  virtual ~TScriptEventTarget() = default;
  // The object the next script sees as the script manager's event object; not owned, may be nil.
  virtual void SetEventObject(TObject* sender) = 0;
  // Runs the script named by its dotted path: the level's script tree first, then the global
  // scripts; nothing when it is not found or is still running or waiting.
  virtual void RunScript(std::string_view scriptName) = 0;
};

// Installs the target (not owned; it must outlive its installation); nil removes it.
void SetScriptEventTarget(TScriptEventTarget* target);
TScriptEventTarget* ScriptEventTarget();

// Nothing for an empty name; otherwise counts the script (ScriptsExecutedCount), makes sender
// the event object and runs the script.
void RunScriptEvent(TObject* sender, std::string_view scriptName);

}  // namespace qorvex
