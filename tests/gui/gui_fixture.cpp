/*
 * Each script event of a GUI test goes to a target that records the name first and then runs the
 * action mapped to it, so scripts fired by an action are listed after their cause.
 */
#include "gui/gui_fixture.h"

namespace qorvex::test {

void ScriptedTarget::RunScript(std::string_view scriptName) {
  RecordingScriptTarget::RunScript(scriptName);
  if (const auto Action = actions.find(scriptName); Action != actions.end()) Action->second();
}

std::vector<std::string> ScriptedTarget::Scripts() const {
  std::vector<std::string> Names;
  for (const Call& Made : calls) Names.push_back(Made.script);
  return Names;
}

GuiScriptScope::GuiScriptScope() { SetScriptEventTarget(&target); }

GuiScriptScope::~GuiScriptScope() {
  SetScriptEventTarget(nullptr);
  // The destructors run here may still increment destroyed, which outlives this body.
  FlushFreedGuiObjects();
}

CountedControl* Place(TDGL_Framework_GUIObject& Parent, float Left, float Top, float Width,
                      float Height, int* Destroyed) {
  return PlaceControl<CountedControl>(Parent, Left, Top, Width, Height, Destroyed);
}

}  // namespace qorvex::test
