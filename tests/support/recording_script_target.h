#pragma once
// A stand-in for the script manager: records the event objects and scripts it is asked to run,
// and lets a test look at the GL or engine state at the moment a script would run (onRun).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_event.h"

namespace qorvex::test {

class RecordingScriptTarget : public TScriptEventTarget {
 public:
  struct Call {
    TObject* eventObject;
    std::string script;
    bool operator==(const Call&) const = default;
  };

  void SetEventObject(TObject* sender) override { eventObject = sender; }
  void RunScript(std::string_view scriptName) override {
    calls.push_back(Call{eventObject, std::string(scriptName)});
    if (onRun) onRun(scriptName);
  }

  TObject* eventObject = nullptr;
  std::vector<Call> calls;
  std::function<void(std::string_view)> onRun;
};

}  // namespace qorvex::test
