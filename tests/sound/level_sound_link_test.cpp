// The sound engine's link for the level's emitters: packages of the pool opened on first use and
// referenced until freed, entry paths, packed sounds and the engine's streams.
#include "playlist_package_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/memory_stream.h"
#include "platform/disk_path.h"
#include "sound/playlist_manager_pool.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// Puts a pool of its own in the place of the global PlaylistPool, since the link looks packages up
// there. The package "Ambience" has a playlist "Birds" with entry A at a "VFS:" path and entry B
// at a plain file name; of the two sounds just a.wav is packed.
class LevelSoundLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global pool is moved aside and TearDown moves it back, so other tests in the same
    // process find it as it was.
    savedPool_ = std::move(PlaylistPool);
    PlaylistPool = std::make_unique<TQorSound_PlaylistManager_Pool>();
    const std::string package = SystemPath(dir_.path() / "Ambience.qPl");
    test::WritePlaylistPackage(package, {{"Birds", {{"VFS:\\\\Level\\\\a.wav", "A"}, {"b.wav", "B"}}}},
                               {{"a.wav", "packed bytes"}});
    ASSERT_TRUE(PlaylistPool->AddFile(package));
  }
  void TearDown() override { PlaylistPool = std::move(savedPool_); }

  test::TempDir dir_;
  std::unique_ptr<TQorSound_PlaylistManager_Pool> savedPool_;
  test::LoopbackSoundEngine engine_;
  // Bound to the engine's own link, so engine_ must stay declared above it: members are
  // initialised in the order of declaration.
  TLevel_SoundEngineLink& link_ = engine_->LevelLink();
};

// Adding a file to the pool does not open it; the first FindPackage does. Package names ignore
// case, as "AMBIENCE" shows, but playlist names do not: "birds" finds nothing.
TEST_F(LevelSoundLinkTest, APackageOpensOnFirstUseAndItsEntriesAreFound) {
  EXPECT_FALSE(PlaylistPool->Get(0)->IsOpen());
  const TLevel_SoundPackageRef package = link_.FindPackage("AMBIENCE");
  ASSERT_FALSE(package.expired());
  EXPECT_TRUE(PlaylistPool->Get(0)->IsOpen());
  EXPECT_EQ(link_.EntryPath(package, "Birds", "A"), "VFS:\\\\Level\\\\a.wav");
  EXPECT_EQ(link_.EntryPath(package, "Birds", "B"), "b.wav");
  EXPECT_EQ(link_.EntryPath(package, "Birds", "C"), std::nullopt);
  EXPECT_EQ(link_.EntryPath(package, "birds", "A"), std::nullopt);
  TMemoryStream sound;
  EXPECT_TRUE(link_.ExtractSound(package, "a.wav", sound));
  EXPECT_EQ(sound.Bytes(), "packed bytes");
  // The extracted sound is handed over rewound, so a reader can start at once without seeking.
  EXPECT_EQ(sound.Position(), 0);
  // Being listed as an entry is not enough: b.wav has a path but no packed bytes, so extraction
  // reports failure.
  EXPECT_FALSE(link_.ExtractSound(package, "b.wav", sound));
  EXPECT_TRUE(link_.FindPackage("Nope").expired());
  EXPECT_TRUE(link_.FindPackage("").expired());
}

// A package reference does not keep its package alive. Once the pool has freed it, lookups through
// the old reference yield nothing instead of touching freed memory.
TEST_F(LevelSoundLinkTest, AFreedPackageIsGoneForItsReferences) {
  const TLevel_SoundPackageRef package = link_.FindPackage("Ambience");
  PlaylistPool->Clear(true);
  EXPECT_TRUE(package.expired());
  EXPECT_EQ(link_.EntryPath(package, "Birds", "A"), std::nullopt);
  TMemoryStream sound;
  EXPECT_FALSE(link_.ExtractSound(package, "a.wav", sound));
  // Goes one step further and removes the pool itself; FindPackage must cope with the global being
  // null.
  PlaylistPool.reset();
  EXPECT_TRUE(link_.FindPackage("Ambience").expired());
}

TEST_F(LevelSoundLinkTest, StreamsAreTheEnginesByName) {
  TLevel_SoundStream* stream = link_.AddStream("SoundErmitter_a");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(engine_->Streams->FindByName("SoundErmitter_a"), stream);
  // A name already in use gives null rather than the existing stream, so two emitters cannot share
  // one by accident.
  EXPECT_EQ(link_.AddStream("SoundErmitter_a"), nullptr);
  link_.DeleteStream(stream);
  EXPECT_EQ(engine_->Streams->Count(), 0);
  // Deleting null is allowed and does nothing, so callers need no check of their own.
  link_.DeleteStream(nullptr);
}

}  // namespace
}  // namespace qorvex
