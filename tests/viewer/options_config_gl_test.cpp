// The options pages' settings written through the viewer's configuration and read back by a
// fresh menu manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/engine_options.h"
#include "core/folders.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/check_box.h"
#include "gui/options_menu_audio.h"
#include "gui/options_menu_hud.h"
#include "gui/options_pages_fixture.h"
#include "gui/scroll_bar.h"
#include "platform/disk_path.h"
#include "sound/volume_groups.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "viewer/viewer_config.h"

namespace qorvex::viewer {
namespace {

using THud = TMenuManager_OptionsMenu_HUD;

// Works on the options pages directly, without a main window: the base fixture supplies the
// manager, host and engine, and the temporary folder takes the configuration file.
class OptionsConfigTest : public test::OptionsPagesTest {
 protected:
  // The base set-up runs first; then the two further globals that the test overwrites are saved.
  void SetUp() override {
    OptionsPagesTest::SetUp();
    values.Save(ConfigFolder, VolumeGroups);
  }
  THud& hud() const { return *options().HUDPage; }
  TMenuManager_OptionsMenu_Audio& audio() const { return *options().AudioPage; }

  test::TempDir dir;
};

TEST_F(OptionsConfigTest, TheSettingsGoThroughTheConfigurationAndBack) {
  ConfigFolder = SystemPath(dir.path()) + "\\";
  test::ScopedEnvironment Environment;  // the unique ID's per-user store
  Environment.Set("XDG_CONFIG_HOME", (dir.path() / "user").string());
  StartMenus();
  TQorvexEngine_MultiPlayerGame& Engine = *engine;
  {
    // This configuration is built on *manager, so the block ends its life before the manager is
    // reset below.
    TViewerConfig Config(*manager, Engine, nullptr);
    Config.LoadSaveConfig(false);
    audio().VolumeBars[1]->Position = 128;
    // Position is set directly, so a step of zero sends 128 through the bar's change path without
    // moving it.
    audio().VolumeBars[1]->ChangeBy(0);
    ASSERT_TRUE(hud().Boxes[THud::kShowBotChat]->Checked);
    hud().Boxes[THud::kShowBotChat]->Click();
    EXPECT_FALSE(EngineOptions.bShowBotChat);
    Config.LoadSaveConfig(true);
  }
  const std::string Written = test::ReadFileBytes(dir.path() / "config.ini");
  EXPECT_NE(Written.find("Volume_MenuSound=128"), std::string::npos);
  EXPECT_NE(Written.find("ShowBotChat=0"), std::string::npos);

  // A fresh window reads them back.
  manager->SetEngine(nullptr);
  manager.reset();
  // Both settings are moved off their saved values, 128 and false, so the checks at the end pass
  // only if the load really read the file.
  VolumeGroups.fill(255);
  EngineOptions.bShowBotChat = true;
  manager = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), host);
  StartMenus();
  manager->SetEngine(&Engine);
  TViewerConfig Config(*manager, Engine, nullptr);
  Config.LoadSaveConfig(false);
  // The load fills the volume groups; the bars are then refreshed from them before the position is
  // checked.
  audio().RefreshVolumes();
  EXPECT_EQ(audio().VolumeBars[1]->Position, 128);
  EXPECT_FALSE(hud().Boxes[THud::kShowBotChat]->Checked);
}

}  // namespace
}  // namespace qorvex::viewer
