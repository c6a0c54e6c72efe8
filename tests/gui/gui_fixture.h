#pragma once
// Shared pieces of the GUI tests: a script target that records every script event and can run an
// action in place of a named script (a script that frees controls, adds children, ...), a control
// that counts its destruction and records its focus calls, and a fixture that installs the target
// and flushes freed controls at the end.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/recording_script_target.h"
#include "gui/gui_object.h"
#include "gui/gui_root_component.h"

namespace qorvex::test {

class ScriptedTarget : public RecordingScriptTarget {
 public:
  void RunScript(std::string_view scriptName) override;
  // Scripts called so far, in order.
  std::vector<std::string> Scripts() const;

  std::map<std::string, std::function<void()>, std::less<>> actions;
};

class CountedControl : public TDGL_Framework_GUIObject {
 public:
  CountedControl(TDGL_Framework_GUIObject* Parent, int* Destroyed = nullptr)
      : TDGL_Framework_GUIObject(Parent), destroyed_(Destroyed) {}
  ~CountedControl() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  void FocusIn() override { focusCalls.push_back("FocusIn"); }
  void FocusOut() override { focusCalls.push_back("FocusOut"); }

  std::vector<std::string> focusCalls;

 private:
  int* destroyed_;
};

// Installs a ScriptedTarget for its lifetime; at the end flushes what was freed, so that leak
// detection sees every control destroyed.
class GuiScriptScope {
 public:
  GuiScriptScope();
  ~GuiScriptScope();
  GuiScriptScope(const GuiScriptScope&) = delete;
  GuiScriptScope& operator=(const GuiScriptScope&) = delete;

  ScriptedTarget target;
  // Destructions counted by CountedControls; outlives the controls the fixtures hold.
  int destroyed = 0;
};

// A new T(&Parent, Arguments...) at (Left, Top) of Width x Height under Parent.
template <class T, class... Args>
T* PlaceControl(TDGL_Framework_GUIObject& Parent, float Left, float Top, float Width, float Height,
                Args&&... Arguments) {
  T* Control = NewGuiChild<T>(Parent, std::forward<Args>(Arguments)...);
  Control->Left = Left;
  Control->Top = Top;
  Control->Width = Width;
  Control->Height = Height;
  return Control;
}

// A control at (Left, Top) of Width x Height under Parent.
CountedControl* Place(TDGL_Framework_GUIObject& Parent, float Left, float Top, float Width,
                      float Height, int* Destroyed = nullptr);

class GuiTest : public ::testing::Test {
 protected:
  GuiScriptScope scope;
  ScriptedTarget& target = scope.target;
  int& destroyed = scope.destroyed;
};

}  // namespace qorvex::test
