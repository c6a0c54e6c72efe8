// Where the two process-wide packages come from: the menu sounds from the program's sound folder,
// else the storage folder's; the user's game music from the storage folder, created when missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "core/folders.h"
#include "platform/disk_path.h"
#include "playlist_package_fixture.h"
#include "sound/playlist_manager.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

// Points the global folder settings at a temporary tree and restores them afterwards, because the
// loading functions take no folder arguments. Each test starts with UseApplicationFolder false,
// which makes the User folder the storage folder.
class PlaylistLoadingTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = {UseApplicationFolder, SoundsFolder, UserSoundsFolder};
    UseApplicationFolder = false;
    fs::create_directories(program_);
    fs::create_directories(user_);
    // The folders end in "\" because file names are appended to them directly, as in SoundsFolder
    // + "MenuSounds.qPl".
    SoundsFolder = SystemPath(program_) + "\\";
    UserSoundsFolder = SystemPath(user_) + "\\";
  }
  void TearDown() override {
    UseApplicationFolder = std::get<0>(saved_);
    SoundsFolder = std::get<1>(saved_);
    UserSoundsFolder = std::get<2>(saved_);
  }

  // Must stay above program_ and user_, whose initialisers build their paths from it.
  test::TempDir dir_;
  const fs::path program_ = dir_.path() / "Data" / "Sounds";
  const fs::path user_ = dir_.path() / "User" / "Sounds";
  std::tuple<bool, std::string, std::string> saved_;
  TQorSound_PlaylistManager manager_;
};

// Runs through every combination of the file being present in the two folders. The program's
// folder wins when both have it, storage is the fallback, and with neither the manager stays
// closed and empty without an error.
TEST_F(PlaylistLoadingTest, MenuSoundsComeFromTheProgramFolderElseTheStorageFolder) {
  const struct {
    bool inProgram;
    bool inStorage;
    const char* loaded;  // nil: nothing
  } cases[] = {{true, true, "FromProgram"}, {true, false, "FromProgram"}, {false, true, "FromStorage"},
               {false, false, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inProgram << c.inStorage);
    // Clears what the previous case left behind. Removing a file that is not there is no error, so
    // the first case passes through here too.
    fs::remove(program_ / "MenuSounds.qPl");
    fs::remove(user_ / "MenuSounds.qPl");
    // The playlist's name records which folder the file was written to, so the name found after
    // loading tells where the package was read from.
    if (c.inProgram) test::WritePlaylistPackage(SoundsFolder + "MenuSounds.qPl", {{"FromProgram", {}}});
    if (c.inStorage) test::WritePlaylistPackage(UserSoundsFolder + "MenuSounds.qPl", {{"FromStorage", {}}});
    // A new manager for each case, so a result cannot be carried over from the one before.
    TQorSound_PlaylistManager manager;
    LoadMenuSoundsPlaylists(manager);
    if (!c.loaded) {
      EXPECT_FALSE(manager.IsOpen());
      EXPECT_EQ(manager.Count(), 0);
      continue;
    }
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.GetPlayList(0)->Name, c.loaded);
    EXPECT_EQ(manager.Name, "MenuSounds");
  }
}

// The same call gives the user's folder or the program's one depending on the flag at that moment,
// so a changed choice takes effect without reloading anything.
TEST_F(PlaylistLoadingTest, TheStorageFolderFollowsTheStorageChoice) {
  EXPECT_EQ(StorageSoundsFolder(), UserSoundsFolder);
  UseApplicationFolder = true;
  EXPECT_EQ(StorageSoundsFolder(), SoundsFolder);
}

// Loading turns Repeat off on each playlist in the package, "Other" included, not just on the game
// music's own.
TEST_F(PlaylistLoadingTest, GameMusicIsLoadedWithoutRepeatOrCreatedWhenMissing) {
  const std::string file = UserSoundsFolder + "GameMusic.qPl";
  test::WritePlaylistPackage(file, {{"PlayList_Game_Music", {{"song.ogg", "Song"}}}, {"Other", {}}});
  LoadGameMusicPlaylists(manager_);
  ASSERT_EQ(manager_.Count(), 2);
  for (const auto& playList : manager_.Playlists) EXPECT_FALSE(playList->Repeat) << playList->Name;

  // Second half: with the file gone, loading creates an empty package on disk and leaves the
  // manager open on it, so it has a file name and no playlists.
  fs::remove(user_ / "GameMusic.qPl");
  TQorSound_PlaylistManager created;
  LoadGameMusicPlaylists(created);
  EXPECT_TRUE(created.IsOpen());
  EXPECT_EQ(created.Count(), 0);
  EXPECT_EQ(created.FileName, file);
  EXPECT_TRUE(fs::is_regular_file(user_ / "GameMusic.qPl"));
}

// Two failures with the same visible result, a closed manager: the package can't be created, and
// the package exists but can't be read.
TEST_F(PlaylistLoadingTest, GameMusicStaysEmptyWhenItCannotBeCreatedOrRead) {
  // A file where the folder should be: nothing can be created below it, whatever the rights.
  test::WriteFileBytes(dir_.path() / "Blocked", "x");
  UserSoundsFolder = SystemPath(dir_.path() / "Blocked") + "\\";
  LoadGameMusicPlaylists(manager_);
  EXPECT_FALSE(manager_.IsOpen());
  EXPECT_EQ(manager_.Count(), 0);

  // A damaged file of the user's is left as it is.
  UserSoundsFolder = SystemPath(user_) + "\\";
  test::WriteFileBytes(user_ / "GameMusic.qPl", "damaged");
  TQorSound_PlaylistManager damaged;
  LoadGameMusicPlaylists(damaged);
  EXPECT_FALSE(damaged.IsOpen());
  // A new package is made when none exists, not when reading fails. Replacing the damaged file
  // here would destroy the user's data, so its bytes must be unchanged.
  EXPECT_EQ(test::ReadFileBytes(user_ / "GameMusic.qPl"), "damaged");
}

}  // namespace
}  // namespace qorvex
