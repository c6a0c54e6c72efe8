// The now-playing display in the running viewer: in game (render mode 4) the frame draws it only
// while the video option ShowPlayBackStatus (EngineOptions bShowPlayListStatus) is set.
#include "main_form_harness.h"

#include <gtest/gtest.h>

#include "core/engine_options.h"
#include "gui/ingame_playlist_display.h"
#include "gui/menu_manager.h"
#include "platform/opengl_render_window.h"
#include "support/scoped_values.h"
#include "viewer/main_form.h"

namespace qorvex::viewer {
namespace {

TEST(NowPlayingWindow, InGameTheDisplayDrawsOnlyWithItsOption) {
  test::MainFormHarness Harness;
  InstallMenuManagerFactory();
  Harness.SetParameters({"-skipintro"});
  viewer::TMainForm& Form = Harness.Start();
  auto* Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
  ASSERT_NE(Manager, nullptr);
  test::ScopedValues Values;
  Values.Save(EngineOptions.bShowPlayListStatus);
  Form.SetRenderMode(4);
  for (const bool Show : {false, true, false}) {
    EngineOptions.bShowPlayListStatus = Show;
    // Render sets the display's time to the frame's: a mark it cannot reach tells whether it ran.
    Manager->IngamePlayList->CurrentTime = -1;
    Form.GLRender().Render();
    EXPECT_EQ(Manager->IngamePlayList->CurrentTime != -1, Show) << Show;
    if (Show) {
      EXPECT_EQ(Manager->IngamePlayList->CurrentTime, Form.GLRender().TotalTime());
    }
  }
  Harness.Destroy();
}

}  // namespace
}  // namespace qorvex::viewer
