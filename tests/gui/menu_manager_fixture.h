#pragma once
// The menu manager as the main window makes it, for tests: on the 64 x 64 EGL test context with
// a recording host, the engine folders in a temporary folder, a render area of 800 x 600, the
// local clock at 12:03:04, a menu-sound package (every menu sound) on the loopback device that
// the manager's constructor loads, and skin packages written by the test. Header only: the
// helpers of this folder are linked into the test program without GL too.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/local_clock.h"
#include "gui/gui_fixture.h"
#include "gui/gui_lines.h"
#include "gui/menu_manager.h"
#include "gui/scroll_box.h"
#include "gui/single_player_scans.h"
#include "gui/text_box.h"
#include "platform/disk_path.h"
#include "script/date_time.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/playlist_package_fixture.h"
#include "support/engine_folders.h"
#include "support/gl_test_context.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
#include "support/texture_pool_fixture.h"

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
  // Drains the main-thread queue until neither list scan of the single-player page runs.
  void WaitForListScans() const;

  GuiScriptScope scope;
  EngineFolders folders;
  ScopedValues values;
  LoopbackSoundEngine sound;
  RecordingHost host{kWidth, 60};
  std::unique_ptr<TQorvexMenuManager> manager;
};

namespace menu_manager_fixture {

inline double AtThreeMinutesPastNoon() {
  return system_unit::EncodeDate(2009, 5, 17) + system_unit::EncodeTime(12, 3, 4, 0);
}

// "MenuSounds.qPl" with every menu sound, and the playlists Extra after them.
inline void WriteMenuSounds(const std::filesystem::path& Folder, const std::vector<FixturePlayList>& Extra = {}) {
  std::vector<std::pair<std::string, std::string>> Entries;
  std::vector<FixtureSound> Sounds;
  double Frequency = 220;
  for (std::string_view Entry : default_playlists::kMenuSoundEntries) {
    const std::string File = std::string(Entry) + ".wav";
    Entries.emplace_back("VFS:\\\\" + File, std::string(Entry));
    Sounds.push_back({File, ToneBytes(Frequency, 0.5)});
    Frequency += 20;
  }
  std::vector<FixturePlayList> PlayLists{{std::string(default_playlists::kMenuSound), Entries}};
  PlayLists.insert(PlayLists.end(), Extra.begin(), Extra.end());
  WritePlaylistPackage(SystemPath(Folder / "MenuSounds.qPl"), PlayLists, Sounds);
}

}  // namespace menu_manager_fixture

inline void MenuManagerTest::SetUp() {
  GlTest::SetUp();
  values.Save(iViewPortWidth, iViewPortHeight, UseApplicationFolder);
  iViewPortWidth = 800;
  iViewPortHeight = 600;
  UseApplicationFolder = false;
  SetLocalClock(&menu_manager_fixture::AtThreeMinutesPastNoon);
  menu_manager_fixture::WriteMenuSounds(folders.Sounds());
  MenuSoundsPlaylists = std::make_unique<TQorSound_PlaylistManager>();
  manager = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), host);
}

inline void MenuManagerTest::TearDown() {
  manager.reset();
  MenuSoundsPlaylists.reset();
  SetLocalClock(nullptr);
  GlTest::TearDown();
}

inline void MenuManagerTest::WriteSkin(const std::filesystem::path& Folder, const std::string& FileName,
                                const std::vector<SkinTexture>& Textures) {
  std::vector<PackedFile> Files;
  for (const SkinTexture& Texture : Textures) {
    Files.push_back(TextureFile(Texture.name, "DATA", SolidBmp(4, 4, Texture.r, Texture.g, Texture.b)));
    Files.push_back(TextureFile(Texture.name, "EXTENSION", ".bmp"));
  }
  std::filesystem::create_directories(Folder);
  std::ofstream(Folder / FileName, std::ios::binary) << BuildPackage(Files);
}

inline void MenuManagerTest::WriteStandardSkin() const {
  WriteSkin(folders.Textures(), "GUIMenu.qtp",
            {{"skin1", 200, 0, 0}, {"skin2", 0, 200, 0}, {"skin3", 0, 0, 200}, {"skin4", 200, 200, 0},
             {"cursor", 255, 255, 255}});
}

inline void MenuManagerTest::WaitForListScans() const {
  ASSERT_TRUE(WaitForSinglePlayerScans(*manager->SinglePlayer));
}

inline void MenuManagerTest::StartMenus() {
  manager->LoadSkin();
  manager->BuildPages();
  manager->SetSkin("skin1");
}

inline bool MenuManagerTest::MenuSoundPlays(std::string_view Entry) const {
  return MenuSoundsPlaylists->IsPlaying(sound.get(), default_playlists::kMenuSound, Entry);
}

inline void MenuManagerTest::PlayUnrelatedMenuSound() const {
  MenuSoundsPlaylists->Play(sound.get(), default_playlists::kMenuSound, default_playlists::kMultiNoConnect);
}

inline std::vector<std::string> MenuManagerTest::LogLines() const { return manager->LogBox->Box->Lines.Texts(); }

inline void MenuManagerTest::ClickOn(const TDGL_Framework_GUIObject& Control) {
  const TGuiRect Rect = Control.GetAbsoluteRect();
  const auto X = static_cast<int32_t>((Rect.Left + Rect.Right) / 2);
  const auto Y = static_cast<int32_t>((Rect.Top + Rect.Bottom) / 2);
  manager->MouseDown(TMouseButton::mbLeft, ssLeft, X, Y);
  manager->MouseUp(TMouseButton::mbLeft, TShiftState(), X, Y);
}

}  // namespace qorvex::test
