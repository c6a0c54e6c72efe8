#pragma once
// The options window's Player and Input pages in the menu manager, for tests: the build's menu
// skin, an engine, the menus started and the window shown on one tab of the 800 x 600 area.
// The key table, the engine options and the texture counter come back after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/engine_options.h"
#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menu_skin_fixture.h"
#include "gui/options_menu.h"
#include "gui/options_menu_input.h"
#include "gui/options_menu_player.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "support/engine_singletons.h"

namespace qorvex::test {

class OptionsPagesTest : public MenuManagerTest {
 protected:
  void SetUp() override {
    MenuManagerTest::SetUp();
    values.Save(EngineOptions, KeyAssignment, iLoadedTextureMemory);
    std::filesystem::copy_file(ShippedSkinPath(), folders.Textures() / "GUIMenu.qtp");
    engine = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    manager->SetEngine(engine.get());
    // The engine made a sound engine of its own; the menus play on the newest.
    processSound = std::make_unique<LoopbackSoundEngine>();
  }
  void TearDown() override {
    manager->SetEngine(nullptr);
    processSound.reset();
    engine.reset();
    MenuManagerTest::TearDown();
    ResetLanguageTexts();
  }

  // The menus started and laid out, the options window shown on Tab.
  void ShowTab(int32_t Tab) {
    StartMenus();
    manager->UpdateLayout();
    manager->ShowOptions(nullptr);
    ClickOn(*options().Tabs[static_cast<size_t>(Tab)]);
  }
  TMenuManager_OptionsMenu& options() const { return *manager->OptionsMenu; }
  TMenuManager_OptionsMenu_Input& input() const { return *options().InputPage; }
  TMenuManager_OptionsMenu_Player& player() const { return *options().PlayerPage; }
  // Whether Entry of the menu-sound playlist plays on the process's sound engine.
  static bool Plays(std::string_view Entry) {
    return MenuSoundsPlaylists->IsPlaying(ProcessSoundEngine(), default_playlists::kMenuSound, Entry);
  }

  EngineSingletons singletons;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine;
  std::unique_ptr<LoopbackSoundEngine> processSound;
};

}  // namespace qorvex::test
