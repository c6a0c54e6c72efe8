/*
 * Builds playlist packages and a loopback sound engine for the sound tests. A package goes through
 * the real manager: sounds first, then the playlists in memory, then one SaveAll before closing.
 * The engine opens only after the global sound state has been reset.
 */
#include "playlist_package_fixture.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "sound/sound_settings.h"
#include "support/sound_fixtures.h"

namespace qorvex::test {

void WritePlaylistPackage(const std::string& fileName, const std::vector<FixturePlayList>& playLists,
                          const std::vector<FixtureSound>& sounds) {
  TQorSound_PlaylistManager manager;
  manager.Sleep = [](int) {};
  ASSERT_TRUE(manager.NewPackage(fileName));
  for (const FixtureSound& sound : sounds) {
    TMemoryStream bytes(sound.bytes);
    ASSERT_TRUE(manager.AddSound(sound.fileName, bytes, ccMax));
  }
  for (const FixturePlayList& fixture : playLists) {
    // Not stored yet, so the entries and the kind set below still reach the package through
    // SaveAll.
    TQorSound_PlayList* playList = manager.AddPlayList(fixture.name, false);
    for (const auto& [file, name] : fixture.entries) playList->AddEntry(file, name);
    playList->Kind = fixture.kind;
  }
  ASSERT_TRUE(manager.SaveAll());
  manager.CloseAll();
}

LoopbackSoundEngine::LoopbackSoundEngine() {
  UseCleanSoundEnvironment();
  SetSoundLibraryAvailable(true);
  SoundHardwareSettings = {};
  TSoundEnginePlatform platform;
  platform.Output = std::make_unique<ManualSoundOutput>(output_);
  platform.Queue = &queue_;
  engine_ = std::make_unique<TQorSound_SoundEngine>(std::move(platform));
  engine_->Init(-1);
  EXPECT_TRUE(SoundLibraryAvailable());
}

LoopbackSoundEngine::~LoopbackSoundEngine() {
  // Done by hand so that the flag is set after the engine's teardown, which could otherwise leave
  // it changed.
  engine_.reset();
  SetSoundLibraryAvailable(true);
}

std::string ToneBytes(double frequency, double seconds) {
  SoundSignal signal;
  signal.frequency = frequency;
  signal.seconds = seconds;
  return SoundFileBytes(SoundFileFormat::Wav, signal);
}

}  // namespace qorvex::test
