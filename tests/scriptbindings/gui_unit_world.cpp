/*
 * Sets up a main menu form and page managers, then exposes them to script bindings through a roots
 * object that looks them up at each call. Scripts run against that state until the menus are
 * freed, after which both lookups give null.
 */
#include "gui_unit_world.h"

#include <gtest/gtest.h>

#include "gui/gui_lifetime.h"

namespace qorvex::test {

GuiUnitWorld::GuiUnitWorld() : Harness({}) {
  MainMenu.Root = MenusRoot.get();
  MainMenuForm = MainMenu.CreateForm("Main", nullptr, 200, 300);
  MainMenuForm->Name = "MainMenuForm";
  for (std::unique_ptr<TMenuManager_Base>& Page : Pages) {
    Page = std::make_unique<TMenuManager_Base>(&MainMenu);
  }
  SetScriptBindingRoots(&Roots_);
}

// The roots are unregistered first, so the bindings no longer point at this world while its menus
// go.
GuiUnitWorld::~GuiUnitWorld() {
  SetScriptBindingRoots(nullptr);
  FreeMenus();
}

void GuiUnitWorld::FreeMenus() {
  MainMenuForm = nullptr;
  MenusRoot.reset();
  FlushFreedGuiObjects();
}

// Values other than MainMenu are shifted down by one: value 3 reads Pages[2], and at() throws past
// the end.
TDGL_Framework_GUIObject* GuiUnitWorld::TRoots::MenuPageObject(TScriptMenuPage Page) const {
  if (World.MenusRoot == nullptr) return nullptr;
  if (Page == TScriptMenuPage::MainMenu) return World.MainMenuForm;
  return World.Pages.at(static_cast<size_t>(Page) - 1)->Root;
}

const TMenuManager_Base* GuiUnitWorld::TRoots::MainMenuPage() const {
  return World.MenusRoot == nullptr ? nullptr : &World.MainMenu;
}

// Vars continues the var section opened for Root, so it holds bare declarations such as "N:
// Integer;".
bool GuiUnitWorld::RunMain(const std::string& Vars, const std::string& Body) {
  Harness.Reports.clear();
  Log.clear();
  return Harness.Run("unit Main;\r\nuses Qor_GUI, Qor_DebugUtils;\r\nvar Root: TQor_GUI_Object;\r\n" +
                     (Vars.empty() ? std::string() : Vars + "\r\n") +
                     "begin\r\nRoot := Qor_GUI_Menu_GetOptionsMenu;\r\n" + Body + "\r\nend.\r\n");
}

// A failed ASSERT_TRUE returns from this function only; the calling test carries on.
void GuiUnitWorld::RunClean(const std::string& Vars, const std::string& Body) {
  ASSERT_TRUE(RunMain(Vars, Body)) << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
}

}  // namespace qorvex::test
