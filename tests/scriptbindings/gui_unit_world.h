// The world of the "Qor_GUI" tests: a binding harness and recording roots whose menus are a
// menus root (MenusRoot) with a main-menu page building into it, its window form, and the five
// other pages made with the main menu as owner, as the menu manager makes them. The log lines
// of "Qor_DebugUtils" are recorded. Fonts and skin pool of the main menu are the test's to set.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gui/form.h"
#include "gui/gui_root_component.h"
#include "gui/menu_manager_base.h"
#include "scriptbindings/binding_roots.h"
#include "support/binding_harness.h"

namespace qorvex::test {

class GuiUnitWorld {
 public:
  GuiUnitWorld();
  ~GuiUnitWorld();
  GuiUnitWorld(const GuiUnitWorld&) = delete;
  GuiUnitWorld& operator=(const GuiUnitWorld&) = delete;

  // Runs Body in "unit Main" that uses "Qor_GUI" and "Qor_DebugUtils", with Root the menus root
  // (from "Qor_GUI_Menu_GetOptionsMenu") and the variables Vars. The log and the reports of
  // earlier runs are dropped first. False when it did not compile.
  bool RunMain(const std::string& Vars, const std::string& Body);
  // The same, expecting no compile message and no run-time error.
  void RunClean(const std::string& Vars, const std::string& Body);
  // Frees the menus (MenusRoot and what it holds) and destroys them.
  void FreeMenus();

  static int64_t HandleOf(TScriptObject* Object) { return Object->ScriptHandle(); }

  TBindingHarness Harness;
  std::vector<std::string> Log;
  // Nil: the roots give no menus.
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> MenusRoot =
      NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TMenuManager_Base MainMenu{nullptr};
  TDGL_Framework_Form* MainMenuForm = nullptr;
  // Single player, server browser, options, lobby, in-game menu.
  std::array<std::unique_ptr<TMenuManager_Base>, 5> Pages;

 private:
  struct TRoots : TScriptBindingRoots {
    explicit TRoots(GuiUnitWorld& Owner) : World(Owner) {}
    void AddLog(const std::string& Line, const std::string&) override { World.Log.push_back(Line); }
    TDGL_Framework_GUIObject* MenuPageObject(TScriptMenuPage Page) const override;
    const TMenuManager_Base* MainMenuPage() const override;
    GuiUnitWorld& World;
  };
  TRoots Roots_{*this};
};

}  // namespace qorvex::test
