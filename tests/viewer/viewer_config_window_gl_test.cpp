// The window options applied to a render window on SDL's offscreen driver.
// The fixture first: it brings the process start-up header before the parameter list.
#include "viewer_config_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/param_strings.h"
#include "platform/opengl_render_window.h"
#include "support/scoped_environment.h"
#include "viewer/viewer_config.h"

namespace qorvex::viewer {
namespace {

// The only mode on offer is 640 by 480 at 60 Hz, so a request for 320 by 200 is one the display
// cannot meet, independent of the machine the test runs on.
std::vector<SDL_DisplayMode> OfferedModes() {
  return {{SDL_PIXELFORMAT_RGB888, 640, 480, 60, nullptr}};
}

class ViewerConfigWindowTest : public ::testing::Test {
 protected:
  // The order matters: SDL picks its driver when video starts, so the variable comes before the
  // window, and the fixture comes last because its configuration takes the window's pointer.
  ViewerConfigWindowTest() {
    Environment.Set("SDL_VIDEODRIVER", "offscreen");
    Window = std::make_unique<TOpenGLRenderWindow>(16, 16);
    Window->SetDisplayModeSource(OfferedModes);
    F = std::make_unique<test::ViewerConfigFixture>(Window.get());
  }
  ~ViewerConfigWindowTest() override {
    // The configuration points at the window and so has to go first.
    F.reset();
    Window.reset();
    if (SavedParams) ParamStrings = std::move(*SavedParams);
  }
  // The optional records that a swap took place. The saved pointer may itself be null, so testing
  // the pointer would not tell the two apart.
  void SetParams(std::vector<std::string> Params) {
    SavedParams = std::exchange(ParamStrings, std::make_unique<TParamStringsContainer>(Params));
  }
  void ExpectCentredWindow(int32_t Width, int32_t Height) {
    EXPECT_FALSE(F->Config.WindowOptions.UseFullScreen);
    EXPECT_FALSE(F->Config.DisplayModeChanged);
    EXPECT_TRUE(Window->Bordered());
    EXPECT_EQ(Window->ClientWidth(), Width);
    EXPECT_EQ(Window->ClientHeight(), Height);
    const TWindowRect Area = Window->WorkArea();
    // Half the free space goes on each side: 640 wide in a work area of 1024 from 0 gives a left
    // edge of 192.
    EXPECT_EQ(Window->Left(), Area.Left + (Area.Width - Width) / 2);
    EXPECT_EQ(Window->Top(), Area.Top + (Area.Height - Height) / 2);
  }

  test::ScopedEnvironment Environment;
  std::unique_ptr<TOpenGLRenderWindow> Window;
  std::unique_ptr<test::ViewerConfigFixture> F;
  std::optional<std::unique_ptr<TParamStringsContainer>> SavedParams;
};

TEST_F(ViewerConfigWindowTest, AnOfferedModeGoesFullScreen) {
  F->Write("config.ini", "[WindowOptions]\r\nUseFullScreen=1\r\nWindowWidth=640\r\n"
                         "WindowHeight=480\r\n");
  F->Config.LoadSaveWindowOptions(false, nullptr);
  EXPECT_TRUE(F->Config.WindowOptions.UseFullScreen);
  EXPECT_TRUE(F->Config.DisplayModeChanged);
  EXPECT_FALSE(Window->Bordered());
  EXPECT_NE(SDL_GetWindowFlags(Window->Handle()) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(Window->Left(), 0);
  EXPECT_EQ(Window->Top(), 0);
  Window->ChangeDisplayMode(0, 0, 0, 0);
}

TEST_F(ViewerConfigWindowTest, DisableFullScreenSwitchGivesAWindow) {
  // The file equals that of the full-screen test, so the switch alone makes the difference.
  SetParams({"-DisableFullScreen"});
  F->Write("config.ini", "[WindowOptions]\r\nUseFullScreen=1\r\nWindowWidth=640\r\n"
                         "WindowHeight=480\r\n");
  F->Config.LoadSaveWindowOptions(false, nullptr);
  ExpectCentredWindow(640, 480);
}

TEST_F(ViewerConfigWindowTest, AModeTheDisplayLacksGivesACentredWindowSavedAsWindowed) {
  // The request fails over its size, yet the depth of 16 and the rate of 75 are saved as they were
  // read; only UseFullScreen changes to 0.
  F->Write("config.ini", "[WindowOptions]\r\nUseFullScreen=1\r\nWindowWidth=320\r\n"
                         "WindowHeight=200\r\nBPP=16\r\nRefreshRate=75\r\n");
  F->Config.LoadSaveWindowOptions(false, nullptr);
  ExpectCentredWindow(320, 200);
  // A save without a load before it writes nothing, and loading the window options does not stand
  // in for that load.
  F->Config.LoadSaveConfig(false);
  F->Config.LoadSaveConfig(true);
  EXPECT_NE(F->Read("config.ini").find("[WindowOptions]\r\nUseFullScreen=0\r\nWindowWidth=320\r\n"
                                       "WindowHeight=200\r\nBPP=16\r\nRefreshRate=75\r\n"),
            std::string::npos);
}

TEST_F(ViewerConfigWindowTest, FieldOfViewReachesTheRenderWindow) {
  // The window keeps a field of view of its own, so the load has to pass the value on.
  F->Write("config.ini", "[Video]\r\nFieldOfView=70\r\n");
  F->Config.LoadSaveConfig(false);
  EXPECT_EQ(Window->FieldOfView, 70.0);
}

}  // namespace
}  // namespace qorvex::viewer
