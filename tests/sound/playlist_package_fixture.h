#pragma once
// Playlist packages for the sound tests, written through TQorSound_PlaylistManager: playlists of
// (file name, entry name) pairs and sounds in the package's "Sounds" folder.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/main_thread_queue.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "support/sound_loopback.h"

namespace qorvex::test {

struct FixturePlayList {
  std::string name;
  // (FileName, Name) of each entry.
  std::vector<std::pair<std::string, std::string>> entries;
  uint8_t kind = 0;  // a stream, whose length the tests can read
};

struct FixtureSound {
  std::string fileName;
  std::string bytes;
};

// Writes the package to fileName (replacing it), every playlist stored as its root file.
void WritePlaylistPackage(const std::string& fileName, const std::vector<FixturePlayList>& playLists,
                          const std::vector<FixtureSound>& sounds = {});

// A sound engine on a hand-rendered loopback output, with sound available while it lives.
class LoopbackSoundEngine {
 public:
  LoopbackSoundEngine();
  ~LoopbackSoundEngine();
  LoopbackSoundEngine(const LoopbackSoundEngine&) = delete;
  LoopbackSoundEngine& operator=(const LoopbackSoundEngine&) = delete;

  TQorSound_SoundEngine* get() const { return engine_.get(); }
  TQorSound_SoundEngine* operator->() const { return engine_.get(); }
  std::vector<float> Render(double seconds) { return RenderSpan(engine_->Device(), seconds); }

 private:
  ManualSoundOutput::State output_;
  MainThreadQueue queue_;
  std::unique_ptr<TQorSound_SoundEngine> engine_;
};

// A mono WAV tone of that frequency and length.
std::string ToneBytes(double frequency, double seconds);

}  // namespace qorvex::test
