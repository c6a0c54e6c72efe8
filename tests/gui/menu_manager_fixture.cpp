/*
 * Gives each menu test a fresh menu manager in a controlled setting: an 800 by 600 viewport, a
 * fixed clock and generated sound files. SetUp changes globals that the manager shares with the
 * rest of the program, so it saves the viewport and folder settings first, and TearDown takes
 * objects down in reverse order. The helpers write skin packages of flat colours, bring the menus
 * up, send clicks through the manager, and read back its log and sounds.
 */
#include "gui/menu_manager_fixture.h"

#include <fstream>

#include "core/engine_options.h"
#include "core/local_clock.h"
#include "gui/gui_lines.h"
#include "gui/scroll_box.h"
#include "gui/text_box.h"
#include "platform/disk_path.h"
#include "script/date_time.h"
#include "sound/default_playlists.h"
#include "support/texture_pool_fixture.h"

namespace qorvex::test {
namespace {

// Always yields 12:03:04 on the same day, so anything that shows the time through the local clock
// is repeatable.
double AtThreeMinutesPastNoon() {
  return system_unit::EncodeDate(2009, 5, 17) + system_unit::EncodeTime(12, 3, 4, 0);
}

void WriteMenuSounds(const std::filesystem::path& Folder) {
  std::vector<std::pair<std::string, std::string>> Entries;
  std::vector<FixtureSound> Sounds;
  double Frequency = 220;
  // Each entry gets its own tone, 220, 240, 260 and so on, and its name serves as both the file
  // name and the entry name.
  for (std::string_view Entry : default_playlists::kMenuSoundEntries) {
    const std::string File = std::string(Entry) + ".wav";
    Entries.emplace_back("VFS:\\\\" + File, std::string(Entry));
    Sounds.push_back({File, ToneBytes(Frequency, 0.5)});
    Frequency += 20;
  }
  WritePlaylistPackage(SystemPath(Folder / "MenuSounds.qPl"), {{std::string(default_playlists::kMenuSound), Entries}},
                       Sounds);
}

}  // namespace

void MenuManagerTest::SetUp() {
  GlTest::SetUp();
  // Must come before the assignments, or the original values would be lost.
  values.Save(iViewPortWidth, iViewPortHeight, UseApplicationFolder);
  iViewPortWidth = 800;
  iViewPortHeight = 600;
  UseApplicationFolder = false;
  SetLocalClock(&AtThreeMinutesPastNoon);
  WriteMenuSounds(folders.Sounds());
  // Starts empty: SetUp writes the package but does not load it.
  MenuSoundsPlaylists = std::make_unique<TQorSound_PlaylistManager>();
  // Needs the current GL context, hence the base SetUp at the top.
  manager = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), host);
}

void MenuManagerTest::TearDown() {
  // The manager goes first, while the playlists and the GL context still exist.
  manager.reset();
  MenuSoundsPlaylists.reset();
  SetLocalClock(nullptr);
  GlTest::TearDown();
}

void MenuManagerTest::WriteSkin(const std::filesystem::path& Folder, const std::string& FileName,
                                const std::vector<SkinTexture>& Textures) {
  std::vector<PackedFile> Files;
  for (const SkinTexture& Texture : Textures) {
    // Each texture takes two packed files under one name, the bitmap and its extension, so five
    // textures make ten files.
    Files.push_back(TextureFile(Texture.name, "DATA", SolidBmp(4, 4, Texture.r, Texture.g, Texture.b)));
    Files.push_back(TextureFile(Texture.name, "EXTENSION", ".bmp"));
  }
  std::filesystem::create_directories(Folder);
  // The temporary stream is flushed and closed at the end of this statement; binary mode keeps the
  // bytes unchanged.
  std::ofstream(Folder / FileName, std::ios::binary) << BuildPackage(Files);
}

void MenuManagerTest::WriteStandardSkin() const {
  WriteSkin(folders.Textures(), "GUIMenu.qtp",
            {{"skin1", 200, 0, 0}, {"skin2", 0, 200, 0}, {"skin3", 0, 0, 200}, {"skin4", 200, 200, 0},
             {"cursor", 255, 255, 255}});
}

void MenuManagerTest::StartMenus() {
  manager->LoadSkin();
  manager->BuildPages();
  manager->SetSkin("skin1");
}

bool MenuManagerTest::MenuSoundPlays(std::string_view Entry) const {
  return MenuSoundsPlaylists->IsPlaying(sound.get(), default_playlists::kMenuSound, Entry);
}

void MenuManagerTest::PlayUnrelatedMenuSound() const {
  MenuSoundsPlaylists->Play(sound.get(), default_playlists::kMenuSound, default_playlists::kMultiNoConnect);
}

std::vector<std::string> MenuManagerTest::LogLines() const { return manager->LogBox->Box->Lines.Texts(); }

// Clicks the centre of the control, dropping fractions: edges at 10 and 91 give 50.5, so 50. The
// release passes an empty shift state because the button is no longer held.
void MenuManagerTest::ClickOn(const TDGL_Framework_GUIObject& Control) {
  const TGuiRect Rect = Control.GetAbsoluteRect();
  const auto X = static_cast<int32_t>((Rect.Left + Rect.Right) / 2);
  const auto Y = static_cast<int32_t>((Rect.Top + Rect.Bottom) / 2);
  manager->MouseDown(TMouseButton::mbLeft, ssLeft, X, Y);
  manager->MouseUp(TMouseButton::mbLeft, TShiftState(), X, Y);
}

}  // namespace qorvex::test
