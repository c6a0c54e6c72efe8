// The menu manager in the main window, in process on SDL's offscreen driver with the shipped
// skin: the start-up makes it through its factory, the menus draw, SDL clicks on Close and the
// quit question's Ok close the window through the loop, errors and progress reach the log window
// and the progress dialog.
#include "main_form_harness.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "core/texture_pool_entry.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/button.h"
#include "gui/form.h"
#include "gui/list_view.h"
#include "gui/main_menu.h"
#include "gui/menu_background.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_manager.h"
#include "gui/menu_progress_dialog.h"
#include "gui/options_menu.h"
#include "gui/options_menu_hud.h"
#include "gui/progress_bar.h"
#include "gui/scroll_box.h"
#include "gui/text_box.h"
#include "platform/opengl_render_window.h"
#include "support/sdl_input_events.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "viewer/main_form.h"
#include "viewer/viewer_config.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using viewer::TMainForm;

// The main window started with the menu manager's factory and "-skipintro".
class MenuManagerWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallMenuManagerFactory();
    Harness.SetParameters({"-skipintro"});
  }
  TMainForm& Start() {
    TMainForm& Form = Harness.Start();
    form = &Form;
    Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
    return Form;
  }
  // A left click at the centre of Control as SDL events, handled by the window's message round.
  void ClickOn(const TDGL_Framework_GUIObject& Control) const {
    const TGuiRect Rect = Control.GetAbsoluteRect();
    ClickAt(static_cast<Sint32>((Rect.Left + Rect.Right) / 2), static_cast<Sint32>((Rect.Top + Rect.Bottom) / 2));
  }
  // The same at (X, Y).
  void ClickAt(Sint32 X, Sint32 Y) const {
    SDL_Window* Window = form->GLRender().Handle();
    ASSERT_TRUE(test::PushMotionEvent(Window, X, Y, 0, 0));
    ASSERT_TRUE(test::PushButtonEvent(Window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, X, Y));
    ASSERT_TRUE(test::PushButtonEvent(Window, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, X, Y));
    form->ProcessMessages();
  }

  MainFormHarness Harness;
  TMainForm* form = nullptr;
  TQorvexMenuManager* Manager = nullptr;
};

TEST_F(MenuManagerWindowTest, TheStartUpMakesTheManagerWithTheShippedSkin) {
  TMainForm& Form = Start();
  ASSERT_NE(Manager, nullptr);
  EXPECT_EQ(RunningMenuManager(), Manager);
  EXPECT_EQ(Harness.Menus(), nullptr);  // the recording stand-in was not made
  EXPECT_EQ(Manager->Engine(), Form.Engine());
  EXPECT_EQ(&Manager->Host(), &Form);
  EXPECT_EQ(TQorvexMenuManager::MainWindow(), &Form);
  EXPECT_EQ(TQorvexMenuManager::RenderWindow(), &Form.GLRender());
  EXPECT_TRUE(Manager->SkinPool->IsOpen);
  // The stored menu skin (default "skin2") applied after the start-up's "skin1".
  EXPECT_EQ(Manager->SkinName, "skin2");
  EXPECT_EQ(Manager->MainMenu->CloseButton->TextureName, "skin2");
  EXPECT_EQ(Manager->LogBox->Box->Lines.Count(), 0u);
  EXPECT_FALSE(MenuSoundsPlaylists->Playlists.empty());
  EXPECT_EQ(Form.RenderMode(), 2);

  // A frame of the menus shows the captions inside the main-menu form.
  const int Height = iViewPortHeight;
  ASSERT_GT(Height, 240);
  EXPECT_EQ(Manager->MainMenu->Form->Left, 40);
  EXPECT_EQ(Manager->MainMenu->Form->Top, static_cast<float>(Height - 240));
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Manager->RenderMenus(0.01, 1, true);
  std::vector<uint8_t> Pixels(static_cast<size_t>(165 * 150 * 4));
  glReadPixels(60, 40 + 10, 165, 150, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  int Lit = 0;
  for (size_t Index = 0; Index < Pixels.size(); Index += 4) Lit += Pixels[Index] + Pixels[Index + 1] > 100;
  EXPECT_GT(Lit, 50);

  Harness.Destroy();
  EXPECT_EQ(RunningMenuManager(), nullptr);
}

TEST_F(MenuManagerWindowTest, CloseAndOkEndTheRunThroughTheLoop) {
  TMainForm& Form = Start();
  ASSERT_NE(Manager, nullptr);
  ClickOn(*Manager->MainMenu->CloseButton);
  ASSERT_TRUE(Manager->ConfirmDialog->Form->Visible);
  ClickOn(*Manager->ConfirmDialog->OkButton);
  // Served by the loop, not inside the click: the window and its menus still stand.
  EXPECT_FALSE(Form.Terminated());
  EXPECT_EQ(RunningMenuManager(), Manager);
  EXPECT_EQ(Form.Run(), 0);
  EXPECT_TRUE(std::filesystem::exists(Harness.ConfigFile("config.ini")));
}

TEST_F(MenuManagerWindowTest, AnEngineErrorShowsARedLineInTheLogWindow) {
  TMainForm& Form = Start();
  ASSERT_NE(Manager, nullptr);
  Form.EngineError(nullptr, 1, "", "Something failed");
  ASSERT_EQ(Manager->LogBox->Box->Lines.Count(), 1u);
  EXPECT_NE(Manager->LogBox->Box->Lines[0].find("[/COLOR=RED\\][/TEXT\\]Something failed"), std::string::npos);
  EXPECT_TRUE(Manager->LogWindowVisible());
}

TEST_F(MenuManagerWindowTest, ProgressMovesTheDialogsBar) {
  TMainForm& Form = Start();
  ASSERT_NE(Manager, nullptr);
  bool Continue = false;
  Form.EngineProgress(nullptr, "Pool", "Item", 3, 12, Continue);
  EXPECT_EQ(Manager->ProgressDialog->ProgressBar->Progress, 25);
  Form.EngineProgress(nullptr, "Pool", "Item", 6, -12, Continue);
  EXPECT_EQ(Manager->ProgressDialog->ProgressBar->Progress, 50);
  EXPECT_EQ(Manager->ProgressDialog->CaptionLabel->Caption, "Loading gallery images");
}

// The shipped English file is listed beside a user's language; choosing a language names it for
// the configuration, and choosing English after it brings the English texts back. The user's
// file stays in the test's own program folder.
TEST_F(MenuManagerWindowTest, ChoosingALanguageNamesItForTheConfiguration) {
  struct EnglishAgain {
    ~EnglishAgain() { ResetLanguageTexts(); }
  } const Restore;
  test::WriteFileBytes(Harness.ProgramFolder() / "Data" / "Languages" / "de.lng",
                       "[Language.About]\r\nLanguageName=Deutsch\r\n[Translation]\r\n"
                       "Qor_Text_Menu_Options_VideoTab=Bild\r\n");
  TMainForm& Form = Start();
  ASSERT_NE(Manager, nullptr);
  TMenuManager_OptionsMenu& Options = *Manager->OptionsMenu;
  ClickOn(*Manager->MainMenu->OptionsButton);
  ClickOn(*Options.Tabs[TMenuManager_OptionsMenu::kHUDTab]);
  const TDGL_Framework_ListView& List = *Options.HUDPage->LanguageList;
  ASSERT_EQ(List.GetItemCount(), 2);
  EXPECT_EQ(List.GetItem(0)->Caption, "Deutsch");
  EXPECT_EQ(List.GetItem(1)->Caption, "English");
  const TGuiRect Rect = List.GetAbsoluteRect();
  auto ClickRow = [&](int Row) {
    ClickAt(static_cast<Sint32>(Rect.Left + 20),
            static_cast<Sint32>(Rect.Top + TDGL_Framework_ListView::kHeaderHeight +
                                Row * TDGL_Framework_ListView::kRowStep + 6));
  };
  // The first row is selected at first: a choice is a change of row.
  for (const auto& [Row, Caption, File] : {std::tuple{1, "Video", "English.lng"}, std::tuple{0, "Bild", "de.lng"},
                                          std::tuple{1, "Video", "English.lng"}}) {
    ClickRow(Row);
    EXPECT_EQ(Options.Tabs[TMenuManager_OptionsMenu::kVideoTab]->Caption, Caption) << File;
    EXPECT_EQ(Form.Config().LanguageName, File);
  }
  EXPECT_FALSE(std::filesystem::exists(test::ShippedPath("Data/Languages/de.lng")));
}

// The RGBA pixels of a Side x Side square around (X, Y) from the top of a Height-high frame.
std::vector<uint8_t> SquareAround(int X, int Y, int Height, int Side) {
  std::vector<uint8_t> Pixels(static_cast<size_t>(Side * Side * 4));
  glReadPixels(X - Side / 2, Height - 1 - Y - Side / 2, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  return Pixels;
}

TEST_F(MenuManagerWindowTest, TheMenuBackgroundMovesBehindTheMenus) {
  TMainForm& Form = Start();
  ASSERT_NE(Manager, nullptr);
  ASSERT_EQ(Form.RenderMode(), 2);
  ASSERT_NE(Manager->Background->Texture, 0u);
  // Right of the main menu and above the log window: no control there.
  const int X = iViewPortWidth * 3 / 4;
  const int Y = iViewPortHeight / 4;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Manager->RenderMenus(0.01, 1, true);
  const std::vector<uint8_t> First = SquareAround(X, Y, iViewPortHeight, 16);
  glClear(GL_COLOR_BUFFER_BIT);
  Manager->RenderMenus(0.01, 4, true);
  const std::vector<uint8_t> Later = SquareAround(X, Y, iViewPortHeight, 16);
  EXPECT_NE(First, Later);
  const size_t Centre = (8 * 16 + 8) * 4;
  EXPECT_GT(Later[Centre] + Later[Centre + 1] + Later[Centre + 2], 0);
}

TEST_F(MenuManagerWindowTest, TheHostsFieldOfViewIsTheRenderWindows) {
  TMainForm& Form = Start();
  TEngineHost& Host = Form;
  Host.SetFieldOfView(72);
  EXPECT_EQ(Host.GetFieldOfView(), 72);
  EXPECT_EQ(Form.GLRender().FieldOfView, 72);
  Form.GLRender().FieldOfView = 50;
  EXPECT_EQ(Host.GetFieldOfView(), 50);
}

}  // namespace
}  // namespace qorvex::viewer
