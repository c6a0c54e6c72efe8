// The folder walk of "Add folders": name order across files and sub-folders, the masks, links
// followed, and each folder walked once even when a link leads back up the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/sound_file_walk.h"
#include "platform/disk_path.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

// Builds a real folder tree on disk for each test and compares the whole returned list, so which
// paths come back and in what order are checked together. The fixture's tree holds a link back to
// its own root, so each walk of folder a has to end in spite of a cycle.
const std::vector<std::string> kMasks = {"*.mp3", "*.mp2", "*.wav", "*.ogg"};

class SoundFileWalkTest : public testing::Test {
 protected:
  // a/1.mp3, a/B/2.OGG, a/c.txt, a/B/d/3.wav and the link a/B/up -> a.
  void SetUp() override {
    fs::create_directories(tree.path() / "a" / "B" / "d");
    test::WriteFileBytes(tree.path() / "a" / "1.mp3", "1");
    // The upper-case extension has to match the mask *.ogg, so masks ignore case.
    test::WriteFileBytes(tree.path() / "a" / "B" / "2.OGG", "2");
    test::WriteFileBytes(tree.path() / "a" / "c.txt", "c");
    test::WriteFileBytes(tree.path() / "a" / "B" / "d" / "3.wav", "3");
    // Leads back to the folder the walk starts from; following it again would list 1.mp3 twice or
    // never end.
    fs::create_directory_symlink(tree.path() / "a", tree.path() / "a" / "B" / "up");
  }
  std::string System(const fs::path& Path) const { return SystemPath(tree.path() / Path); }

  test::TempDir tree;
};

TEST_F(SoundFileWalkTest, CollectsEachMatchingFileOnceInWalkOrder) {
  const std::vector<std::string> Expected = {System("a/1.mp3"), System("a/B/2.OGG"), System("a/B/d/3.wav")};
  EXPECT_EQ(CollectSoundFiles(System("a"), kMasks), Expected);
  // A trailing separator on the start folder must not show up as a doubled one in the results.
  EXPECT_EQ(CollectSoundFiles(System("a") + "\\", kMasks), Expected);
}

TEST_F(SoundFileWalkTest, FilesAndFoldersInterleaveByNameWithoutRegardToCase) {
  test::WriteFileBytes(tree.path() / "a" / "b.wav", "b");
  test::WriteFileBytes(tree.path() / "a" / "Z.mp2", "z");
  // Folder B sorts before b.wav, so its contents come first; a byte-wise order would put Z.mp2
  // ahead of b.wav.
  const std::vector<std::string> Expected = {System("a/1.mp3"), System("a/B/2.OGG"), System("a/B/d/3.wav"),
                                             System("a/b.wav"), System("a/Z.mp2")};
  EXPECT_EQ(CollectSoundFiles(System("a"), kMasks), Expected);
}

TEST_F(SoundFileWalkTest, ALinkedFolderIsWalkedWhereItIsMet) {
  fs::create_directory(tree.path() / "music");
  test::WriteFileBytes(tree.path() / "music" / "song.mp3", "s");
  fs::create_directory_symlink(tree.path() / "music", tree.path() / "a" / "B" / "linked");
  // The song is listed under the link's path, not under music, and after d by name.
  const std::vector<std::string> Expected = {System("a/1.mp3"), System("a/B/2.OGG"), System("a/B/d/3.wav"),
                                             System("a/B/linked/song.mp3")};
  EXPECT_EQ(CollectSoundFiles(System("a"), kMasks), Expected);
}

TEST_F(SoundFileWalkTest, NoMasksTakeEveryFileAndAMissingFolderGivesNone) {
  EXPECT_EQ(CollectSoundFiles(System("a/B/d"), {}), std::vector<std::string>{System("a/B/d/3.wav")});
  EXPECT_TRUE(CollectSoundFiles(System("missing"), kMasks).empty());
  // A file given as the start folder yields nothing, although its own name matches a mask.
  EXPECT_TRUE(CollectSoundFiles(System("a/1.mp3"), kMasks).empty());
}

}  // namespace
}  // namespace qorvex
