#include "sound/playlist_manager.h"

#include "sound/playlist_manager_pool.h"

namespace qorvex {

std::unique_ptr<TQorSound_PlaylistManager> MenuSoundsPlaylists;
std::unique_ptr<TQorSound_PlaylistManager> GameMusicPlaylists;

TQorSound_PlayList* TQorSound_PlaylistManager::FindByName(std::string_view playListName) const {
  for (const auto& playList : playLists_) {
    if (playList->Name == playListName) return playList.get();
  }
  return nullptr;
}

void InstallPlaylistFactories(TProcessStartup& startup) {
  startup.SetFactory(TProcessSingleton::PlaylistPool, OwnedSingleton(PlaylistPool));
  startup.SetFactory(TProcessSingleton::MenuSoundsPlaylists, OwnedSingleton(MenuSoundsPlaylists));
  startup.SetFactory(TProcessSingleton::GameMusicPlaylists, OwnedSingleton(GameMusicPlaylists));
}

}  // namespace qorvex
