// The Video and Render pages in the main window, in process on SDL's offscreen driver with the
// menu manager: the mode rows against the stored window options, Apply in a window and in full
// screen, a refused full-screen mode falling back to a window at the next start, the field of
// view reaching the render window, and the configuration's save of what the pages set.
#include "main_form_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/form.h"
#include "gui/list_view.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_manager.h"
#include "gui/options_menu.h"
#include "gui/options_menu_render.h"
#include "gui/options_menu_video.h"
#include "gui/scroll_bar.h"
#include "platform/ini_file.h"
#include "platform/opengl_render_window.h"
#include "viewer/main_form.h"
#include "viewer/viewer_config.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using viewer::TMainForm;
using TVideo = TMenuManager_OptionsMenu_Video;
using TRender = TMenuManager_OptionsMenu_Render;

// The rate comes last here, while the display-mode callback takes it before the bits.
struct FedMode {
  int32_t width, height, bits, rate;
};

// The display as the fed table offers it; 1600 x 1200 is one the offscreen display lacks.
const std::vector<FedMode> kFedModes = {{800, 600, 32, 60},  {1024, 768, 24, 60}, {1024, 768, 32, 75},
                                        {1024, 768, 24, 60}, {640, 480, 32, 60},  {1600, 1200, 32, 60}};

// The main window with the menu manager, whose Video page lists kFedModes, and "-skipintro".
class VideoPagesWindowTest : public testing::Test {
 protected:
  // A factory of its own replaces the usual one so that the mode source is swapped before the
  // manager is handed to the window. The rows then don't depend on the machine's display.
  void SetUp() override {
    SetViewerMenusFactory([](TOpenGLRenderWindow& Window, TEngineHost& Host) -> std::unique_ptr<TViewerMenus> {
      auto Made = std::make_unique<TQorvexMenuManager>(Window.Context(), Host);
      Made->OptionsMenu->VideoPage->ModeSource = [](const TOpenGLRenderWindow::TDisplayModeCallback& Callback,
                                                       void* Data) {
        // The arguments are passed as width, height, rate, bits, not in the order of the struct.
        for (const FedMode& Mode : kFedModes) Callback(Data, Mode.width, Mode.height, Mode.rate, Mode.bits);
      };
      return Made;
    });
    Harness.SetParameters({"-skipintro"});
  }
  // May be called again after Harness.Destroy. It renews both pointers, because those from the
  // earlier window no longer point to anything alive; video() and render() go through Manager and
  // so follow the new window.
  TMainForm& Start() {
    form = &Harness.Start();
    Manager = dynamic_cast<TQorvexMenuManager*>(form->Menus());
    return *form;
  }
  TVideo& video() const { return *Manager->OptionsMenu->VideoPage; }
  TRender& render() const { return *Manager->OptionsMenu->RenderPage; }
  // Row Row chosen as a click would (the selection event enables Apply), then Apply.
  void ApplyRow(int32_t Row) const {
    video().ModeList->ItemIndex = Row;
    video().ModeChanged(nullptr);
    video().ApplyButton->Click();
  }
  // The window centred on the display's usable area.
  void ExpectCentred(int32_t Width, int32_t Height) const {
    // Each half is an integer division of its own, as in the expected formula: in an area 1920
    // wide starting at 0, a window 1024 wide belongs at 960 - 512 = 448. A window larger than the
    // area gets a position before the area's edge.
    const TOpenGLRenderWindow& Window = form->GLRender();
    EXPECT_EQ(Window.ClientWidth(), Width);
    EXPECT_EQ(Window.ClientHeight(), Height);
    const TWindowRect Area = Window.WorkArea();
    EXPECT_EQ(Window.Left(), Area.Left + Area.Width / 2 - Width / 2);
    EXPECT_EQ(Window.Top(), Area.Top + Area.Height / 2 - Height / 2);
  }

  MainFormHarness Harness;
  TMainForm* form = nullptr;
  TQorvexMenuManager* Manager = nullptr;
};

TEST_F(VideoPagesWindowTest, TheStoredModeSelectsTheLastEqualRow) {
  TMainForm& Form = Start();
  ASSERT_NE(Manager, nullptr);
  const TDGL_Framework_ListView& List = *video().ModeList;
  // 640 x 480 is left out; duplicates stay; the bits show as enumerated.
  ASSERT_EQ(List.GetItemCount(), 5);
  EXPECT_EQ(List.GetItem(1)->Caption, "1024x768");
  EXPECT_EQ(List.GetItem(1)->SubItems.TextOrEmpty(0), "24");
  EXPECT_EQ(List.GetItem(4)->Caption, "1600x1200");
  // The default window options: 800 x 600, 32 bits, 60 Hz.
  EXPECT_EQ(List.ItemIndex, 0);
  EXPECT_FALSE(video().FullScreenBox->Checked);

  // A reference into the live configuration: each assignment below changes what the next
  // FillModeList compares with the rows.
  TWindowOptions& Stored = Form.Config().WindowOptions;
  // Size and 60 Hz fit rows 1 and 3, which are listed with 24 bits although 32 are stored; row 2
  // has the size but runs at 75 Hz. The later of the two equal rows is selected, so 3.
  Stored = {true, 1024, 768, 32, 60};
  video().FillModeList();
  EXPECT_EQ(List.ItemIndex, 3);
  EXPECT_TRUE(video().FullScreenBox->Checked);
  // At 75 Hz only row 2 fits.
  Stored = {false, 1024, 768, 32, 75};
  video().FillModeList();
  EXPECT_EQ(List.ItemIndex, 2);
  EXPECT_FALSE(video().FullScreenBox->Checked);
  // No row has a width of -1, so nothing stays selected.
  Stored = {false, -1, 768, 32, 75};
  video().FillModeList();
  EXPECT_EQ(List.ItemIndex, -1);
}

TEST_F(VideoPagesWindowTest, ApplyInAWindowResizesAndCentresAtOnce) {
  TMainForm& Form = Start();
  ApplyRow(2);
  EXPECT_EQ(Form.Config().WindowOptions.WindowWidth, 1024);
  EXPECT_EQ(Form.Config().WindowOptions.WindowHeight, 768);
  EXPECT_EQ(Form.Config().WindowOptions.RefreshRate, 75);
  EXPECT_FALSE(Form.Config().WindowOptions.UseFullScreen);
  ExpectCentred(1024, 768);
  // Once applied, the button is disabled until another selection event, and no restart message
  // appears in a window.
  EXPECT_FALSE(video().ApplyButton->ButtonEnabled);
  EXPECT_FALSE(Manager->ConfirmDialog->Form->Visible);
  // The frames that follow render at the new size.
  Form.ProcessMessages();
  EXPECT_EQ(iViewPortWidth, 1024);
  EXPECT_EQ(iViewPortHeight, 768);
}

TEST_F(VideoPagesWindowTest, ApplyWhileInFullScreenWaitsForTheRestart) {
  TMainForm& Form = Start();
  const int32_t Width = Form.GLRender().ClientWidth();
  // The flag is set by hand to put the configuration in the state of a running full-screen mode,
  // without switching the display.
  Form.Config().DisplayModeChanged = true;
  ApplyRow(2);
  EXPECT_EQ(Form.Config().WindowOptions.WindowWidth, 1024);
  EXPECT_FALSE(Form.Config().WindowOptions.UseFullScreen);
  // The new size is stored at once, but the window keeps the width it had before Apply.
  EXPECT_EQ(Form.GLRender().ClientWidth(), Width);
  ASSERT_TRUE(Manager->ConfirmDialog->Form->Visible);
  // The message is modal: the menus' root and the options form are both disabled while it is open,
  // and Ok must enable both again.
  EXPECT_FALSE(Manager->MenusRoot->Enabled);
  EXPECT_FALSE(Manager->OptionsMenu->Form->Enabled);
  Manager->ConfirmDialog->OkButton->Click();
  EXPECT_TRUE(Manager->MenusRoot->Enabled);
  EXPECT_TRUE(Manager->OptionsMenu->Form->Enabled);
  // Cleared before the window is torn down, since no display mode was really changed.
  Form.Config().DisplayModeChanged = false;
}

TEST_F(VideoPagesWindowTest, AFullScreenModeTheDisplayRefusesGivesACentredWindowNextTime) {
  TMainForm& First = Start();
  video().FullScreenBox->SetChecked(true);
  // Row 4 is 1600 x 1200, the mode the offscreen display lacks. In full screen Apply only stores
  // it and shows the restart message.
  ApplyRow(4);
  ASSERT_TRUE(Manager->ConfirmDialog->Form->Visible);
  // A copy of the options as Apply left them, not a reference.
  const TWindowOptions Stored = First.Config().WindowOptions;
  EXPECT_TRUE(Stored.UseFullScreen);
  EXPECT_EQ(Stored.WindowWidth, 1600);
  // The close query writes the configuration, so the file can be read while the window still
  // exists.
  EXPECT_TRUE(First.FormCloseQuery());
  IniFile Saved;
  ASSERT_TRUE(Saved.Load(Harness.ConfigFile("config.ini")));
  EXPECT_EQ(Saved.ReadString("WindowOptions", "UseFullScreen", ""), "1");
  EXPECT_EQ(Saved.ReadString("WindowOptions", "WindowWidth", ""), "1600");
  // The first window must be gone before the second start, which reads the file just written.
  Harness.Destroy();

  TMainForm& Second = Start();
  // The refusal clears only the full-screen flag; the stored size is kept and used for the window.
  EXPECT_FALSE(Second.Config().WindowOptions.UseFullScreen);
  EXPECT_FALSE(Second.Config().DisplayModeChanged);
  EXPECT_TRUE(Second.GLRender().Bordered());
  ExpectCentred(1600, 1200);
  // Closing again stores the fallback, so a later start finds a window setting and does not ask
  // for the refused mode.
  EXPECT_TRUE(Second.FormCloseQuery());
  ASSERT_TRUE(Saved.Load(Harness.ConfigFile("config.ini")));
  EXPECT_EQ(Saved.ReadString("WindowOptions", "UseFullScreen", ""), "0");
  EXPECT_EQ(Saved.ReadString("WindowOptions", "WindowWidth", ""), "1600");
}

TEST_F(VideoPagesWindowTest, TheFieldOfViewBarReachesTheRenderWindow) {
  TMainForm& Form = Start();
  TDGL_Framework_ScrollBar& Bar = *video().FieldOfViewBar;
  // The step overshoots on purpose. The bar stops at its low end, which is 30 degrees, and the
  // next step of 100 stops at the high end, 100 degrees, rather than reaching 130.
  Bar.ChangeBy(-100);
  EXPECT_EQ(Form.GLRender().FieldOfView, 30);
  EXPECT_EQ(EngineOptions.dFieldOfView, 30);
  Bar.ChangeBy(100);
  EXPECT_EQ(Form.GLRender().FieldOfView, 100);
  EXPECT_EQ(EngineOptions.dFieldOfView, 100);
}

// A key of "config.ini" and the value the pages' changes leave in it.
struct SavedKey {
  const char* section;
  const char* key;
  const char* value;
};

TEST_F(VideoPagesWindowTest, TheSaveWritesWhatThePagesSet) {
  TMainForm& Form = Start();
  // The defaults of a first start on hardware with shaders.
  ASSERT_EQ(EngineOptions.iUseShaders, 1);
  ASSERT_EQ(EngineOptions.iReflectQuality, 1);
  ASSERT_TRUE(EngineOptions.bReflectPlayers);
  ASSERT_TRUE(EngineOptions.bRenderGras);
  ASSERT_FALSE(EngineOptions.bCompressedTextures);
  // Opening the window shows the settings the start-up read.
  Manager->ShowOptions(nullptr);
  // Every box is flipped once, so the values expected in the file are the opposites of the
  // defaults asserted above: compressed textures go from off to "1", the others from on to "0".
  for (TDGL_Framework_CheckBox* Box : render().Boxes) Box->Click();
  // 45 and 20 lie between the quality steps: they are saved as 0.5 and 0.25. The step of zero
  // makes the page take over the position.
  render().QualityBars[TRender::kTextureBar]->Position = 45;
  render().QualityBars[TRender::kTextureBar]->ChangeBy(0);
  render().QualityBars[TRender::kModelBar]->Position = 20;
  render().QualityBars[TRender::kModelBar]->ChangeBy(0);
  // Row 1 is chosen next, so the list needs at least two rows. That row is saved as a filter of 2,
  // not as its index.
  ASSERT_GE(render().AnisotropicList->GetItemCount(), 2);
  render().AnisotropicList->ItemIndex = 1;
  render().AnisotropicSelected(nullptr);
  // Setting the index alone does not stand for a selection, so the handler is called as well. Here
  // the saved value, 3, equals the row.
  render().PostSceneList->ItemIndex = 3;
  render().PostSceneSelected(nullptr);
  video().SetGamma(false, 1.5);
  // The bar counts from 30 degrees, so position 40 is saved as 70.
  video().FieldOfViewBar->Position = 40;
  video().FieldOfViewBar->ChangeBy(0);
  // Row 2 supplies the 1024 x 768, 32 bits and 75 Hz expected below; the full-screen box was left
  // alone, so that key stays "0".
  ApplyRow(2);
  ASSERT_TRUE(Form.FormCloseQuery());

  IniFile Saved;
  ASSERT_TRUE(Saved.Load(Harness.ConfigFile("config.ini")));
  const std::vector<SavedKey> Keys = {{"Video", "UseCompressedTextures", "1"},
                                      {"Video", "HardwareShading", "0"},
                                      {"Video", "HighQualityReflection", "0"},
                                      {"Video", "ReflectPlayers", "0"},
                                      {"Video", "RenderGras", "0"},
                                      {"Video", "TextureTexQuality", "0.5"},
                                      {"Video", "ModelTexQuality", "0.25"},
                                      {"Video", "AnisotropicFilter", "2"},
                                      {"Video", "PostSceneEffect", "3"},
                                      {"Video", "GammaCorrection", "1.5"},
                                      {"Video", "FieldOfView", "70"},
                                      {"WindowOptions", "UseFullScreen", "0"},
                                      {"WindowOptions", "WindowWidth", "1024"},
                                      {"WindowOptions", "WindowHeight", "768"},
                                      {"WindowOptions", "BPP", "32"},
                                      {"WindowOptions", "RefreshRate", "75"}};
  for (const SavedKey& Key : Keys) {
    SCOPED_TRACE(Key.key);
    EXPECT_EQ(Saved.ReadString(Key.section, Key.key, "<none>"), Key.value);
  }
}

TEST_F(VideoPagesWindowTest, ASavedGammaComesBackThroughThePageAtTheNextStart) {
  TMainForm& First = Start();
  video().SetGamma(false, 2.2);
  ASSERT_TRUE(First.FormCloseQuery());
  Harness.Destroy();
  // The result is not needed, but the call renews Manager, so video() below reaches the page of
  // the new window.
  Start();
  // The value is checked twice: as the text on the bar's thumb and as the number the manager
  // holds.
  EXPECT_EQ(video().GammaBar->Thumb->Caption, "2.2");
  EXPECT_DOUBLE_EQ(Manager->GetGamma(), 2.2);
}

}  // namespace
}  // namespace qorvex::viewer
