/*
 * Swaps the process-wide playlist packages for the build's own while the object lives, so that a
 * test can step through the game music in a known order. The constructor saves both packages,
 * loads the menu one and opens its stream; the destructor moves the saved ones back.
 */
#include "support/shipped_game_music.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/playlist.h"
#include "sound/sound_engine.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"
#include "support/tool_run.h"

namespace qorvex::test {

ShippedGameMusic::ShippedGameMusic(TQorSound_SoundEngine& Engine)
    : savedMenu_(std::move(MenuSoundsPlaylists)), savedCustom_(std::move(GameMusicPlaylists)) {
  MenuSoundsPlaylists = std::make_unique<TQorSound_PlaylistManager>();
  if (!MenuSoundsPlaylists->LoadFromFile(SystemPath(ShippedPath("Data/Sounds/MenuSounds.qPl")))) {
    ADD_FAILURE() << "the build's MenuSounds.qPl did not load";
    // An early return still leaves a constructed object, so the destructor puts the saved packages
    // back after a failure too.
    return;
  }
  TQorSound_PlayList* GameMusic = MenuSoundsPlaylists->FindByName(default_playlists::kGameMusic);
  if (GameMusic == nullptr || GameMusic->Count() < 2) {
    ADD_FAILURE() << "the build's game music has fewer than two entries";
    return;
  }
  // Turned off before CreateStream, so that the stream starts from a list already set to play in
  // order.
  GameMusic->RandomOrder = false;
  MenuSoundsPlaylists->CreateStream(&Engine, default_playlists::kGameMusic);
  Music = Engine.Streams->FindByName(default_playlists::kGameMusic);
  if (Music == nullptr) ADD_FAILURE() << "no game-music stream";
}

ShippedGameMusic::~ShippedGameMusic() {
  MenuSoundsPlaylists = std::move(savedMenu_);
  GameMusicPlaylists = std::move(savedCustom_);
}

}  // namespace qorvex::test
