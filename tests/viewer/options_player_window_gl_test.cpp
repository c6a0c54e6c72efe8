// The options window's Input and Player pages in the main window, in process on SDL's offscreen
// driver with the shipped skin and model: a wheel turn assigned through the window's mode-2 wheel,
// a typed key reaching "config.ini", and the skin and name the configuration restores.
#include "main_form_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/key_assignment.h"
#include "gui/button.h"
#include "gui/list_view.h"
#include "gui/main_menu.h"
#include "gui/menu_manager.h"
#include "gui/options_menu.h"
#include "gui/options_menu_input.h"
#include "gui/options_menu_player.h"
#include "platform/opengl_render_window.h"
#include "support/scoped_values.h"
#include "support/sdl_input_events.h"
#include "viewer/main_form.h"
#include "viewer/viewer_config.h"

namespace qorvex::viewer {
namespace {

using TOptions = TMenuManager_OptionsMenu;
using viewer::TMainForm;

// Zero-based row of Jump in the key list. CaptureJump turns it into a click position, so it has to
// follow the order of that list.
constexpr int32_t kJumpRow = 9;

// Drives the pages with real SDL events through the window's message round, so hit testing, focus
// and key capture are exercised along with the pages themselves.
class PlayerPagesWindowTest : public testing::Test {
 protected:
  // The tests rewrite the global key table, so it is saved first. The factory and the parameters
  // must be in place before Harness.Start, which makes the menus.
  void SetUp() override {
    saved.Save(KeyAssignment);
    InstallMenuManagerFactory();
    Harness.SetParameters({"-skipintro"});
  }
  void Start() {
    form = &Harness.Start();
    Manager = dynamic_cast<TQorvexMenuManager*>(form->Menus());
    ASSERT_NE(Manager, nullptr);
  }
  SDL_Window* Window() const { return form->GLRender().Handle(); }
  // The events are only queued until ProcessMessages handles them in order; the motion comes first
  // so that the pointer is already over the target when the button goes down.
  void ClickAt(Sint32 X, Sint32 Y) const {
    ASSERT_TRUE(test::PushMotionEvent(Window(), X, Y, 0, 0));
    ASSERT_TRUE(test::PushButtonEvent(Window(), SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, X, Y));
    ASSERT_TRUE(test::PushButtonEvent(Window(), SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, X, Y));
    form->ProcessMessages();
  }
  void ClickOn(const TDGL_Framework_GUIObject& Control) const {
    const TGuiRect Rect = Control.GetAbsoluteRect();
    ClickAt(static_cast<Sint32>((Rect.Left + Rect.Right) / 2), static_cast<Sint32>((Rect.Top + Rect.Bottom) / 2));
  }
  // The options window on the Input tab, Jump clicked and "Change Key n" clicked.
  void CaptureJump(int32_t Slot) const {
    TOptions& Options = *Manager->OptionsMenu;
    // The options button is clicked only while the window is closed, so the helper also works with
    // the options already open.
    if (!Options.Visible()) ClickOn(*Manager->MainMenu->OptionsButton);
    ClickOn(*Options.Tabs[TOptions::kInputTab]);
    const TDGL_Framework_ListView& List = *Options.InputPage->KeyList;
    const TGuiRect Rect = List.GetAbsoluteRect();
    // Row 9 starts nine row steps below the header; 20 pixels in and 6 down land inside it. This
    // counts from the top of the list, so it holds only while the list is not scrolled.
    ClickAt(static_cast<Sint32>(Rect.Left + 20),
            static_cast<Sint32>(Rect.Top + TDGL_Framework_ListView::kHeaderHeight +
                                TDGL_Framework_ListView::kRowStep * kJumpRow + 6));
    ASSERT_EQ(List.ItemIndex, kJumpRow);
    // Slot 1 captures the first key; any other value captures the second.
    ClickOn(Slot == 1 ? *Options.InputPage->ChangeKey1Button : *Options.InputPage->ChangeKey2Button);
    ASSERT_TRUE(Options.InputPage->IsCapturing());
  }
  // Opened in binary so that the "\r\n" line ends the tests look for survive on every platform. A
  // file that cannot be opened gives an empty string, which then fails the search.
  std::string Read(const std::string& Name) const {
    std::ifstream In(Harness.ConfigFile(Name), std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
  }

  // Declared before Harness, so it is destroyed after it: the key table is restored once the
  // window is gone.
  test::ScopedValues saved;
  test::MainFormHarness Harness;
  TMainForm* form = nullptr;
  TQorvexMenuManager* Manager = nullptr;
};

TEST_F(PlayerPagesWindowTest, AWheelTurnDownIsCapturedThroughTheWindow) {
  Start();
  CaptureJump(1);
  // In SDL a negative vertical wheel value is a turn towards the user, hence kKeyWheelTowards and
  // the "down" text.
  ASSERT_TRUE(test::PushWheelEvent(Window(), -1));
  form->ProcessMessages();
  EXPECT_EQ(KeysOf(TKeyAction::Jump).Key1, kKeyWheelTowards);
  EXPECT_EQ(Manager->OptionsMenu->InputPage->KeyList->GetItem(kJumpRow)->SubItems.TextOrEmpty(0),
            "Mouse wheel down");
  EXPECT_FALSE(Manager->OptionsMenu->InputPage->IsCapturing());
}

TEST_F(PlayerPagesWindowTest, ATypedKeyReachesTheConfiguration) {
  Start();
  CaptureJump(2);
  // SDLK_a is 97, the lower-case letter, but the table and the file keep 65, the code of the
  // capital A.
  ASSERT_TRUE(test::PushKeyEvent(Window(), SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a));
  form->ProcessMessages();
  EXPECT_EQ(KeysOf(TKeyAction::Jump).Key2, 65);
  form->Config().LoadSaveConfig(true);
  EXPECT_NE(Read("config.ini").find("Jump_Key2=65\r\n"), std::string::npos);
}

TEST_F(PlayerPagesWindowTest, TheConfigurationRestoresNameAndSkin) {
  Start();
  TMenuManager_OptionsMenu_Player& Player = *Manager->OptionsMenu->PlayerPage;
  // The shipped model is listed and chosen by the configuration's default.
  EXPECT_EQ(Player.GetSkinName(), "Monkey");
  Player.SetPlayerName("Visitor");
  // True writes the configuration and false reads it back.
  form->Config().LoadSaveConfig(true);
  const std::string Config = Read("config.ini");
  EXPECT_NE(Config.find("Name=Visitor\r\n"), std::string::npos);
  EXPECT_NE(Config.find("Skin=Monkey\r\n"), std::string::npos);
  // A different name in memory shows that the load replaces it with the stored one.
  Player.SetPlayerName("Someone");
  form->Config().LoadSaveConfig(false);
  EXPECT_EQ(Player.GetPlayerName(), "Visitor");
}

}  // namespace
}  // namespace qorvex::viewer
