// The default binding roots give the running menu manager's pages and log window.
#include "scriptbindings/binding_roots.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/form.h"
#include "gui/main_menu.h"
#include "gui/menu_manager.h"
#include "gui/scroll_box.h"
#include "gui/text_box.h"
#include "support/gl_test_context.h"
#include "support/recording_viewer.h"

namespace qorvex {
namespace {

using test::GlTest;

// The manager is held by pointer so that each test decides whether a menu manager is running: the
// first test builds none, the second builds and later drops one.
class DefaultRootsTest : public GlTest {
 protected:
  void TearDown() override {
    // The manager was built on the test's GL context, so it is destroyed before the base class
    // tears down. Left to the member's destructor, it would go only after TearDown had finished.
    manager.reset();
    GlTest::TearDown();
  }
  test::RecordingHost host{kWidth, 60};
  std::unique_ptr<TQorvexMenuManager> manager;
};

TEST_F(DefaultRootsTest, WithoutMenusThereAreNoPages) {
  ASSERT_EQ(RunningMenuManager(), nullptr);
  TScriptBindingRoots& Roots = ScriptBindingRoots();
  EXPECT_EQ(Roots.MenuPageObject(TScriptMenuPage::MainMenu), nullptr);
  EXPECT_EQ(Roots.MenuPageObject(TScriptMenuPage::OptionsMenu), nullptr);
  EXPECT_EQ(Roots.MainMenuPage(), nullptr);
  // With no manager there is no log box to write to. The line passes simply by returning.
  Roots.AddLog("nowhere", "WHITE");
}

TEST_F(DefaultRootsTest, TheRunningManagerGivesThePagesAndTheLog) {
  manager = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), host);
  manager->BuildPages();
  TScriptBindingRoots& Roots = ScriptBindingRoots();
  EXPECT_EQ(Roots.MainMenuPage(), manager->MainMenu.get());
  EXPECT_EQ(Roots.MenuPageObject(TScriptMenuPage::MainMenu), manager->MainMenu->Form);
  // Only the main menu answers with its own form. The other pages share the root that holds the
  // menus.
  for (TScriptMenuPage Page : {TScriptMenuPage::SinglePlayer, TScriptMenuPage::ListServers,
                               TScriptMenuPage::OptionsMenu, TScriptMenuPage::MultiplayerLobby,
                               TScriptMenuPage::IngameMenu}) {
    EXPECT_EQ(Roots.MenuPageObject(Page), manager->MenusRoot.get());
  }
  testing::internal::CaptureStderr();
  Roots.AddLog("from a script", "WHITE");
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(manager->LogBox->Box->Lines.Count(), 1u);
  EXPECT_NE(manager->LogBox->Box->Lines[0].find("[/COLOR=WHITE\\][/TEXT\\]from a script"), std::string::npos);

  // Dropping the manager must also end what the roots report, or scripts would reach a destroyed
  // page.
  manager.reset();
  EXPECT_EQ(Roots.MainMenuPage(), nullptr);
}

}  // namespace
}  // namespace qorvex
