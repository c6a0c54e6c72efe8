#pragma once
// The menu manager as the main window makes it, for tests: on the 64 x 64 EGL test context with
// a recording host, the engine folders in a temporary folder, a render area of 800 x 600, the
// local clock at 12:03:04, a menu-sound package (every menu sound) on the loopback device that
// the manager's constructor loads, and skin packages written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/folders.h"
#include "gui/gui_fixture.h"
#include "gui/menu_manager.h"
#include "sound/playlist_manager.h"
#include "support/engine_folders.h"
#include "support/gl_test_context.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
#include "sound/playlist_package_fixture.h"

namespace qorvex::test {

// A skin texture: its name and the colour of its 4 x 4 picture.
struct SkinTexture {
  std::string name;
  uint8_t r = 255, g = 255, b = 255;
};

class MenuManagerTest : public GlTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a skin package of those textures to Folder / FileName.
  static void WriteSkin(const std::filesystem::path& Folder, const std::string& FileName,
                        const std::vector<SkinTexture>& Textures);
  // "GUIMenu.qtp" in the program's textures with "skin1" to "skin4" (each of one colour) and
  // "cursor" (white).
  void WriteStandardSkin() const;
  // LoadSkin, BuildPages and SetSkin("skin1"), as the main window starts the menus.
  void StartMenus();
  // Whether Entry of the menu-sound playlist plays on the loopback engine.
  bool MenuSoundPlays(std::string_view Entry) const;
  // Plays a menu sound the menus never play, so MenuSoundPlays tells what plays afterwards.
  void PlayUnrelatedMenuSound() const;
  // The lines of the log box.
  std::vector<std::string> LogLines() const;
  // A left press and release at the centre of Control through the manager's input.
  void ClickOn(const TDGL_Framework_GUIObject& Control);

  GuiScriptScope scope;
  EngineFolders folders;
  ScopedValues values;
  LoopbackSoundEngine sound;
  RecordingHost host{kWidth, 60};
  std::unique_ptr<TQorvexMenuManager> manager;
};

}  // namespace qorvex::test
