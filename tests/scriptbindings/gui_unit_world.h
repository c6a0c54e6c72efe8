// The world of the "Qor_GUI" tests: a 64 x 64 GL context, a binding harness and roots whose
// menus are the viewer's menu manager on the bundled skin over a render area of 64 x 64 (the
// pages read from it at each call). The log lines of "Qor_DebugUtils" are recorded. Header only:
// the helpers of this folder are linked into the test program without GL too.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script_object.h"
#include "gui/form.h"
#include "gui/gui_lifetime.h"
#include "support/binding_harness.h"
#include "support/gl_shipped_menus.h"
#include "support/gl_test_context.h"
#include "support/recording_viewer.h"

namespace qorvex::test {

class GuiUnitWorld {
 public:
  static constexpr int kSide = 64;

  GuiUnitWorld() { SetScriptBindingRoots(&Roots_); }
  ~GuiUnitWorld() {
    SetScriptBindingRoots(nullptr);
    FreeMenus();
  }
  GuiUnitWorld(const GuiUnitWorld&) = delete;
  GuiUnitWorld& operator=(const GuiUnitWorld&) = delete;

  // Runs Body in "unit Main" that uses "Qor_GUI" and "Qor_DebugUtils", with Root the menus root
  // (from "Qor_GUI_Menu_GetOptionsMenu") and the variables Vars. The log and the reports of
  // earlier runs are dropped first. False when it did not compile.
  bool RunMain(const std::string& Vars, const std::string& Body) {
    Harness.Reports.clear();
    Log.clear();
    return Harness.Run("unit Main;\r\nuses Qor_GUI, Qor_DebugUtils;\r\nvar Root: TQor_GUI_Object;\r\n" +
                       (Vars.empty() ? std::string() : Vars + "\r\n") +
                       "begin\r\nRoot := Qor_GUI_Menu_GetOptionsMenu;\r\n" + Body + "\r\nend.\r\n");
  }
  // The same, expecting no compile message and no run-time error.
  void RunClean(const std::string& Vars, const std::string& Body) {
    ASSERT_TRUE(RunMain(Vars, Body)) << testing::PrintToString(Harness.CompileMessages());
    EXPECT_EQ(Harness.RunTimeError(), "");
  }
  // Destroys the menu manager with its pages and controls; the roots give no menus afterwards.
  void FreeMenus() {
    MainMenuForm = nullptr;
    MenusRoot = nullptr;
    MainMenu = nullptr;
    Menus.Free();
  }
  // One menu frame of the manager, 0.02 s after the last.
  void Frame() {
    Time += 0.02;
    Menus.Frame(0.02, Time);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  static int64_t HandleOf(TScriptObject* Object) { return Object->ScriptHandle(); }

  GlTestContext Context{kSide, kSide};
  TBindingHarness Harness{{}};
  std::vector<std::string> Log;
  RecordingHost Host{kSide, 60};
  ShippedMenus Menus{Host, kSide, kSide};
  // Nil once freed.
  TDGL_Framework_GUIRootComponent* MenusRoot = &Menus.MenusRoot();
  TMenuManager_MainMenu* MainMenu = &Menus.MainMenu();
  TDGL_Framework_Form* MainMenuForm = MainMenu->Form;
  double Time = 1;

 private:
  struct TRoots : MenuRoots {
    explicit TRoots(GuiUnitWorld& Owner) : MenuRoots(Owner.Menus), World(Owner) {}
    void AddLog(const std::string& Line, const std::string&) override { World.Log.push_back(Line); }
    GuiUnitWorld& World;
  };
  TRoots Roots_{*this};
};

}  // namespace qorvex::test
