// The menu manager's now-playing display: made in Create with the caption font, fed by
// "PlayList_Game_Music" of both playlist packages, drawn by the game overlay's seam call, and
// unhooked when the manager goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/engine_options.h"
#include "gui/ingame_playlist_display.h"
#include "gui/menu_manager_fixture.h"
#include "gui/song_title.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

using test::MenuManagerTest;

// Both packages hold "PlayList_Game_Music" (the menu sounds' beside "PlayList_Menu_Sound").
class NowPlayingManagerTest : public MenuManagerTest {
 protected:
  // The base class first builds a manager of its own. It is replaced only after both package files
  // are written, because a manager places its playlist hooks while it is being made. The packages
  // give one tone two titles, "Menu Song" and "My Song", so the title on the display tells which
  // package was heard.
  void SetUp() override {
    MenuManagerTest::SetUp();
    // The overlay test sets this global counter to 0, so it is registered before any test body
    // runs.
    values.Save(RenderedVertexCount);
    const std::string GameMusic(default_playlists::kGameMusic);
    MenuSoundsPlaylists->CloseAll();  // rewritten below
    const std::vector<test::FixtureSound> Songs{{"song.wav", test::ToneBytes(330, 1)}};
    test::WritePlaylistPackage(SystemPath(folders.Sounds() / "MenuSounds.qPl"),
                               {{std::string(default_playlists::kMenuSound), {{"VFS:\\\\song.wav", "Menu_Def_Open"}}},
                                {GameMusic, {{"VFS:\\\\song.wav", "Menu Song"}}}},
                               Songs);
    std::filesystem::create_directories(folders.UserSounds());
    test::WritePlaylistPackage(SystemPath(folders.UserSounds() / "GameMusic.qPl"),
                               {{GameMusic, {{"VFS:\\\\song.wav", "My Song"}}}}, Songs);
    savedGameMusic_ = std::exchange(GameMusicPlaylists, std::make_unique<TQorSound_PlaylistManager>());
    // Made again on these packages.
    manager.reset();
    // The old manager is already destroyed here. Plain assignment would make the new one first and
    // destroy the old one after it, and that destruction clears playlist hooks.
    manager = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), host);
  }
  void TearDown() override {
    // Streams go first, while the playlists they refer to and the display those playlists may call
    // on stopping still exist.
    sound->Streams->Clear();
    manager.reset();
    GameMusicPlaylists = std::move(savedGameMusic_);
    MenuManagerTest::TearDown();
  }
  static TQorSound_PlayList& GameMusicOf(const TQorSound_PlaylistManager& Package) {
    TQorSound_PlayList* PlayList = Package.FindByName(default_playlists::kGameMusic);
    EXPECT_NE(PlayList, nullptr);
    return *PlayList;
  }

  std::unique_ptr<TQorSound_PlaylistManager> savedGameMusic_;
};

TEST_F(NowPlayingManagerTest, CreateHooksBothPackagesAndGivesTheCaptionFont) {
  const TQorIngame_PlayList& Display = *manager->IngamePlayList;
  for (TQorSound_PlaylistManager* Package : {MenuSoundsPlaylists.get(), GameMusicPlaylists.get()}) {
    EXPECT_TRUE(Display.IsOwnHandler(GameMusicOf(*Package).OnStart)) << Package->Name;
    EXPECT_TRUE(Display.IsOwnHandler(GameMusicOf(*Package).OnStop)) << Package->Name;
  }
  // In the same package, the menu sound list has to stay without a hook.
  EXPECT_FALSE(MenuSoundsPlaylists->FindByName(default_playlists::kMenuSound)->OnStart);
  EXPECT_EQ(Display.Font, manager->CaptionFont.get());
  EXPECT_EQ(Display.SongTitle->Font, manager->CaptionFont.get());

  // The user's game music reaches the display.
  GameMusicPlaylists->Play(sound.get(), default_playlists::kGameMusic, "");
  // "Menu Song" here would mean that the wrong package had been played.
  EXPECT_EQ(Display.SongTitle->Text, "1. My Song");
  EXPECT_TRUE(Display.SongShown);
}

TEST_F(NowPlayingManagerTest, TheGameOverlaysSeamCallDrawsTheDisplay) {
  StartMenus();
  // Zeroed after StartMenus, so that vertices counted while the menus start stay out of the total
  // below.
  RenderedVertexCount = 0;
  manager->BeginOverlay(0.01, 7);
  manager->RenderNowPlaying(0.01, 7);
  manager->EndOverlay();
  EXPECT_EQ(manager->IngamePlayList->CurrentTime, 7);
  EXPECT_EQ(RenderedVertexCount, 856);
}

TEST_F(NowPlayingManagerTest, TheManagerGoneNoPlaylistCallsTheDisplay) {
  // A song has to be playing when the manager goes, so that a live stream with a hooked playlist
  // exists.
  GameMusicPlaylists->Play(sound.get(), default_playlists::kGameMusic, "");
  TQorSound_StreamEntry* Stream = sound->Streams->FindByName(default_playlists::kGameMusic);
  ASSERT_NE(Stream, nullptr);
  manager.reset();
  for (TQorSound_PlaylistManager* Package : {MenuSoundsPlaylists.get(), GameMusicPlaylists.get()}) {
    EXPECT_FALSE(GameMusicOf(*Package).OnStart) << Package->Name;
    EXPECT_FALSE(GameMusicOf(*Package).OnStop) << Package->Name;
  }
  // The playlist is also checked through the stream, since a handler left there would be called by
  // Stop with the display already destroyed.
  EXPECT_FALSE(Stream->Playlist->OnStop);
  Stream->Stop();
}

}  // namespace
}  // namespace qorvex
