#pragma once
// The game music: "PlayList_Game_Music" of the user's playlist package when the custom playlist
// setting (EngineOptions bUseCustomPlayList) is on, else of the program's.
namespace qorvex {

class TQorSound_PlaylistManager;
class TQorSound_SoundEngine;

// GameMusicPlaylists or MenuSoundsPlaylists by the setting; nil when that one does not exist.
TQorSound_PlaylistManager* GameMusicManager();
// The next song of the game music on Engine (in random order when the playlist has it); nothing
// without a package or playlist.
void PlayNextGameSong(TQorSound_SoundEngine* Engine);

}  // namespace qorvex
