#include "sound/playlist_manager.h"

#include <gtest/gtest.h>

#include "sound/playlist_manager_pool.h"

namespace qorvex {
namespace {

TEST(PlaylistManagerTest, StartsEmpty) {
  const TQorSound_PlaylistManager manager;
  EXPECT_EQ(manager.Name(), "");
  EXPECT_FALSE(manager.IsOpen());
  EXPECT_EQ(manager.FileName(), "");
  EXPECT_EQ(manager.FindByName("PlayList_Menu_Sound"), nullptr);
  const TQorSound_PlaylistManager_Pool pool;
  EXPECT_EQ(pool.FindByName("MenuSounds"), nullptr);
}

TEST(PlaylistManagerTest, FactoriesCreateAndFreeTheThreeSingletons) {
  TProcessStartup startup;
  InstallPlaylistFactories(startup);
  for (TProcessSingleton other : {TProcessSingleton::ShaderList, TProcessSingleton::ScriptManager,
                                  TProcessSingleton::GlobalTextures}) {
    startup.SetFactory(other, {[] {}, [] {}});
  }
  startup.Start(TProgramKind::Server);
  EXPECT_NE(PlaylistPool, nullptr);
  EXPECT_NE(MenuSoundsPlaylists, nullptr);
  EXPECT_NE(GameMusicPlaylists, nullptr);
  EXPECT_NE(MenuSoundsPlaylists, GameMusicPlaylists);
  startup.End();
  EXPECT_EQ(PlaylistPool, nullptr);
  EXPECT_EQ(MenuSoundsPlaylists, nullptr);
  EXPECT_EQ(GameMusicPlaylists, nullptr);
}

}  // namespace
}  // namespace qorvex
