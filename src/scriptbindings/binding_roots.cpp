#include "scriptbindings/binding_roots.h"

#include "gui/main_menu.h"
#include "gui/menu_manager.h"

namespace qorvex {

namespace {

TScriptBindingRoots* InstalledRoots = nullptr;

}  // namespace

void TScriptBindingRoots::AddLog(const std::string& Line, const std::string& ColorName) {
  if (TQorvexMenuManager* Manager = RunningMenuManager()) Manager->AddLog(Line, ColorName);
}

TDGL_Framework_GUIObject* TScriptBindingRoots::MenuPageObject(TScriptMenuPage Page) const {
  const TQorvexMenuManager* Manager = RunningMenuManager();
  if (Manager == nullptr) return nullptr;
  // The other pages build into the menus root (their Root).
  if (Page == TScriptMenuPage::MainMenu) return Manager->MainMenu->Form;
  return Manager->MenusRoot.get();
}

const TMenuManager_Base* TScriptBindingRoots::MainMenuPage() const {
  const TQorvexMenuManager* Manager = RunningMenuManager();
  return Manager != nullptr ? Manager->MainMenu.get() : nullptr;
}

TScriptBindingRoots& ScriptBindingRoots() {
  static TScriptBindingRoots Defaults;
  return InstalledRoots != nullptr ? *InstalledRoots : Defaults;
}

void SetScriptBindingRoots(TScriptBindingRoots* Roots) { InstalledRoots = Roots; }

}  // namespace qorvex
