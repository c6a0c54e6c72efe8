/*
 * Chooses the package that supplies the game music and plays its next song from there.
 */
#include "sound/game_music.h"

#include "core/engine_options.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"

namespace qorvex {

TQorSound_PlaylistManager* GameMusicManager() {
  return EngineOptions.bUseCustomPlayList ? GameMusicPlaylists.get() : MenuSoundsPlaylists.get();
}

void PlayNextGameSong(TQorSound_SoundEngine* Engine) {
  TQorSound_PlaylistManager* Music = GameMusicManager();
  if (Music == nullptr) return;
  // Looked up only for its RandomOrder; when it is missing, PlayNext is still called, with random
  // order off.
  const TQorSound_PlayList* List = Music->FindByName(default_playlists::kGameMusic);
  Music->PlayNext(Engine, default_playlists::kGameMusic, List != nullptr && List->RandomOrder);
}

}  // namespace qorvex
