// Streams made by a playlist manager on the loopback device: creating, reusing, stopping and
// naming them, and the sounds their "VFS:\\" entries load from the package.
#include <gtest/gtest.h>

#include "platform/disk_path.h"
#include "playlist_package_fixture.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "support/sound_loopback.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::kLoopbackRate;

// Each test gets its own loopback engine, which renders into memory, so what a stream plays can be
// measured. The package is written to disk and loaded through the manager, as the streams draw
// their "VFS:" sounds from it.
class PlaylistManagerStreamsTest : public testing::Test {
 protected:

  // A package holding the playlist "P" with entries A (660 Hz, 0.5 s, in "Sounds") and B (a
  // sound the package lacks), opened in manager_.
  void OpenPackage(const std::vector<test::FixtureSound>& sounds = {{"Tone.wav", test::ToneBytes(660, 0.5)}}) {
    // Entry B names a sound that is deliberately not packed. Passing an empty list of sounds
    // leaves A without one as well.
    test::WritePlaylistPackage(path_, {{"P", {{"VFS:\\\\Tone.wav", "A"}, {"VFS:\\\\Missing.wav", "B"}}}},
                               sounds);
    ASSERT_TRUE(manager_.LoadFromFile(path_));
  }
  TQorSound_StreamEntry* Stream(std::string_view name) const { return engine_->Streams->FindByName(name); }
  std::vector<float> Render(double seconds) { return engine_.Render(seconds); }
  // Loudness of the first channel. The tests take a value below 1e-4 as silence and one above 0.1
  // as a sound being played.
  double Level(const std::vector<float>& frames) { return test::ChannelRms(frames, 0); }

  test::TempDir dir_;
  const std::string path_ = SystemPath(dir_.path() / "Sounds.qPl");
  test::LoopbackSoundEngine engine_;
  TQorSound_PlaylistManager manager_;
};

// Play builds the stream from the stored playlist the first time and reuses it afterwards. A later
// change to the playlist therefore doesn't reach the stream until it has been removed and built
// again.
TEST_F(PlaylistManagerStreamsTest, PlayCreatesTheStreamOnceSoAStoredChangeWaitsForRemoveStream) {
  OpenPackage();
  EXPECT_FALSE(manager_.HasStream(engine_.get(), "P"));
  manager_.Play(engine_.get(), "P", "A");
  TQorSound_StreamEntry* stream = Stream("P");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(manager_.IsPlaying(engine_.get(), "P", "A"));
  // Changes the manager's playlist, not the stream. The stream still knows the entry as "A", so
  // asking for "Renamed" starts nothing until RemoveStream has been called.
  manager_.FindByName("P")->Entries[0]->Name = "Renamed";
  manager_.Play(engine_.get(), "P", "Renamed");
  EXPECT_EQ(Stream("P"), stream);
  EXPECT_EQ(engine_->Streams->Count(), 1);
  EXPECT_FALSE(manager_.IsPlaying(engine_.get(), "P", "Renamed"));
  EXPECT_TRUE(manager_.RemoveStream(engine_.get(), "P"));
  manager_.Play(engine_.get(), "P", "Renamed");
  EXPECT_TRUE(manager_.IsPlaying(engine_.get(), "P", "Renamed"));
}

// Stop on a known playlist without a stream creates one, though nothing is playing in it.
TEST_F(PlaylistManagerStreamsTest, StopCreatesAMissingStreamAndIsPlayingKeepsTheLastEntry) {
  OpenPackage();
  manager_.Stop(engine_.get(), "P");
  ASSERT_NE(Stream("P"), nullptr);
  EXPECT_FALSE(manager_.IsPlaying(engine_.get(), "P", "A"));
  manager_.Play(engine_.get(), "P", "A");
  manager_.Stop(engine_.get(), "P");
  EXPECT_FALSE(Stream("P")->Playing);
  // IsPlaying tells which entry the stream was last set to, not whether sound is running: after
  // Stop the Playing flag is false, yet this is still true for A. Use the flag to ask about actual
  // playback.
  EXPECT_TRUE(manager_.IsPlaying(engine_.get(), "P", "A"));
  EXPECT_FALSE(manager_.IsPlaying(engine_.get(), "P", "B"));
  EXPECT_FALSE(manager_.IsPlaying(engine_.get(), "Other", "A"));
  // Unknown playlists make no stream.
  manager_.Stop(engine_.get(), "Other");
  manager_.Play(engine_.get(), "Other", "A");
  // Stopping or playing an unknown playlist adds no stream, so the count is still the one of "P".
  EXPECT_EQ(engine_->Streams->Count(), 1);
}

// CreateNamedStream makes a second stream from the same playlist under a name of its own, so
// several can exist side by side. Names are unique in the engine, and creating one that exists
// fails instead of replacing it.
TEST_F(PlaylistManagerStreamsTest, NamedStreamsAreTheirOwnAndRemovingUnknownOnesFails) {
  test::WritePlaylistPackage(path_, {{"Game_Step_Wood", {{"VFS:\\\\Step.wav", "Step"}}}},
                             {{"Step.wav", test::ToneBytes(300, 0.2)}});
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  ASSERT_TRUE(manager_.CreateStream(engine_.get(), "Game_Step_Wood"));
  EXPECT_FALSE(manager_.CreateStream(engine_.get(), "Game_Step_Wood"));
  ASSERT_TRUE(manager_.CreateNamedStream(engine_.get(), "Game_Step_Wood", "Game_Step_Wood_7"));
  EXPECT_FALSE(manager_.CreateNamedStream(engine_.get(), "Game_Step_Wood", "Game_Step_Wood_7"));
  EXPECT_FALSE(manager_.CreateNamedStream(engine_.get(), "Unknown", "Unknown_7"));
  TQorSound_StreamEntry* own = Stream("Game_Step_Wood_7");
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, Stream("Game_Step_Wood"));
  EXPECT_EQ(own->GetName(), "Game_Step_Wood_7");
  EXPECT_EQ(own->Playlist->Count(), 1);
  ASSERT_TRUE(own->OpenEntryByName("Step"));
  // The tone is 0.2 s long and the length is in milliseconds, so 200 is expected, with 5 ms
  // allowed either way. It also shows that the named stream reaches the package's sound.
  EXPECT_NEAR(own->GetLength(), 200, 5);
  EXPECT_FALSE(manager_.RemoveStream(engine_.get(), "Game_Step_Wood_8"));
  EXPECT_TRUE(manager_.RemoveStream(engine_.get(), "Game_Step_Wood_7"));
  // Removing the named stream leaves the one with the playlist's own name in place.
  EXPECT_EQ(engine_->Streams->Count(), 1);
  // Without an engine nothing can be created, and the call reports this with false.
  EXPECT_FALSE(manager_.CreateStream(nullptr, "Game_Step_Wood"));
}

// The stored path has a folder that the package lacks, yet the sound is found as Tone.wav.
TEST_F(PlaylistManagerStreamsTest, PackageEntryPlaysTheSoundOfItsFileName) {
  OpenPackage();
  manager_.FindByName("P")->Entries[0]->FileName = "VFS:\\\\Folder\\Tone.wav";  // the last part counts
  manager_.Play(engine_.get(), "P", "A");
  // The tone lasts 0.5 s, so about 500 ms. The 0.4 s rendered below stays within it, so no silence
  // after its end weakens the measurements.
  EXPECT_NEAR(Stream("P")->GetLength(), 500, 5);
  const std::vector<float> frames = Render(0.4);
  // Checks that it is the packed tone of 660 Hz and not merely some sound.
  EXPECT_NEAR(test::DominantFrequency(frames, 0, kLoopbackRate), 660, 10);
  EXPECT_GT(Level(frames), 0.1);
}

// Two ways for a sound to be absent: the package lacks that one file, or it holds no sounds at
// all. Playing stays silent in both and raises no error.
TEST_F(PlaylistManagerStreamsTest, AbsentSoundsPlayNothing) {
  OpenPackage();
  manager_.Play(engine_.get(), "P", "B");
  EXPECT_LT(Level(Render(0.2)), 1e-4);
  OpenPackage({});  // no "Sounds" folder
  // The stream from the first package would otherwise be reused by Play, and the new package would
  // go untested.
  manager_.RemoveStream(engine_.get(), "P");
  manager_.Play(engine_.get(), "P", "A");
  // An entry that could not be opened is not kept as the current one; -1 stands for none.
  EXPECT_EQ(Stream("P")->CurrentEntry, -1);
  EXPECT_LT(Level(Render(0.2)), 1e-4);
}

// After a failed load the manager has no playlists, so Play finds no "P" and makes no stream for
// it.
TEST_F(PlaylistManagerStreamsTest, AMissingPackageLeavesTheManagerEmptyAndSilent) {
  EXPECT_FALSE(manager_.LoadFromFile(SystemPath(dir_.path() / "Missing.qPl")));
  EXPECT_EQ(manager_.Count(), 0);
  manager_.Play(engine_.get(), "P", "");
  EXPECT_EQ(engine_->Streams->Count(), 0);
  EXPECT_LT(Level(Render(0.1)), 1e-4);
}

// The engine's streams can outlive the manager that made them. They must reach its package through
// a reference that turns null when the manager is freed, so opening an entry then fails quietly.
TEST_F(PlaylistManagerStreamsTest, AStreamWhoseManagerWasFreedOpensNothing) {
  auto manager = std::make_unique<TQorSound_PlaylistManager>();
  test::WritePlaylistPackage(path_, {{"P", {{"VFS:\\\\Tone.wav", "A"}}}}, {{"Tone.wav", test::ToneBytes(660, 0.5)}});
  ASSERT_TRUE(manager->LoadFromFile(path_));
  const TQorSound_PlaylistManagerRef reference = manager->Reference();
  ASSERT_TRUE(manager->CreateStream(engine_.get(), "P"));
  EXPECT_EQ(reference.Get(), manager.get());
  manager.reset();
  EXPECT_EQ(reference.Get(), nullptr);
  // Played through the engine, since the manager is gone. The stream still exists by name, but its
  // entry can't be opened, so CurrentEntry stays -1 and the output is silent.
  engine_->PlayEntry("P", "A");
  EXPECT_EQ(Stream("P")->CurrentEntry, -1);
  EXPECT_LT(Level(Render(0.2)), 1e-4);
}

}  // namespace
}  // namespace qorvex
