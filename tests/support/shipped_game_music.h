// The build's menu-sound package as the program's playlist package, for the tests of "next
// song": its "PlayList_Game_Music" (at least two entries) plays in order, the user's package is
// missing, and a stream of the game music exists on the given sound engine. The process's two
// packages are put back afterwards.
#pragma once

#include <memory>

#include "sound/playlist_manager.h"

namespace qorvex {
class TQorSound_SoundEngine;
class TQorSound_StreamEntry;
}  // namespace qorvex

namespace qorvex::test {

class ShippedGameMusic {
 public:
  explicit ShippedGameMusic(TQorSound_SoundEngine& Engine);
  ~ShippedGameMusic();
  ShippedGameMusic(const ShippedGameMusic&) = delete;
  ShippedGameMusic& operator=(const ShippedGameMusic&) = delete;

  // The game music's stream; nil (a failure reported) when the package did not load.
  const TQorSound_StreamEntry* Music = nullptr;

 private:
  std::unique_ptr<TQorSound_PlaylistManager> savedMenu_;
  std::unique_ptr<TQorSound_PlaylistManager> savedCustom_;
};

}  // namespace qorvex::test
