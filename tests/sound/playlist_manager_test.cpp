// Playlist packages on disk: saving, numbering, storing, closing, loading and extracting.
#include "sound/playlist_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "platform/disk_path.h"
#include "playlist_package_fixture.h"
#include "sound/playlist_manager_pool.h"
#include "support/scoped_file_size_limit.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

class PlaylistManagerTest : public testing::Test {
 protected:
  // Pauses go into pauses_ instead of being slept, so the tests run without waiting and can check
  // how often and how long the manager wanted to pause.
  PlaylistManagerTest() {
    manager_.Sleep = [this](int milliseconds) { pauses_.push_back(milliseconds); };
  }

  // Keeps the order of the list and any doubles, so a comparison with the result checks the order
  // as well as the contents.
  std::vector<std::string> Names(const TQorSound_PlaylistManager& manager) const {
    std::vector<std::string> names;
    for (const auto& playList : manager.Playlists) names.push_back(playList->Name);
    return names;
  }
  // Reads through a second manager, so the answer comes from the disk and not from what manager_
  // holds in memory. The load is checked with EXPECT_TRUE because gtest's ASSERT macros need a
  // function that returns void.
  std::vector<std::string> Reopened() const {
    TQorSound_PlaylistManager reopened;
    EXPECT_TRUE(reopened.LoadFromFile(path_));
    return Names(reopened);
  }
  // The package file with an old modification time, so a rewrite shows.
  void AgeFile() const {
    // A whole day back is far more than the clock step of a file system, so even a rewrite right
    // after this call gives a different time.
    fs::last_write_time(disk_, fs::last_write_time(disk_) - std::chrono::hours(24));
  }

  // The order of these members matters: disk_ is built from dir_, and path_ from disk_.
  test::TempDir dir_;
  // The package in the system's form (for the manager) and on the disk.
  const fs::path disk_ = dir_.path() / "Test.qPl";
  const std::string path_ = SystemPath(disk_);
  TQorSound_PlaylistManager manager_;
  std::vector<int> pauses_;
};

// Lookups on a manager that never opened a package must answer with null or false, also for index
// 0 of the empty list.
TEST_F(PlaylistManagerTest, StartsEmptyAndClosed) {
  EXPECT_EQ(manager_.Count(), 0);
  EXPECT_FALSE(manager_.IsOpen());
  EXPECT_EQ(manager_.FileName, "");
  EXPECT_EQ(manager_.Name, "");
  EXPECT_EQ(manager_.FindByName("PlayList_Menu_Sound"), nullptr);
  EXPECT_EQ(manager_.GetPlayList(0), nullptr);
  TMemoryStream sound;
  EXPECT_FALSE(manager_.ExtractSound("a.wav", sound));
}

// Saving has to renumber: "First" stays number 1 and "Third" moves up to number 2, with no third
// root file left over from the stored adds.
TEST_F(PlaylistManagerTest, SaveAllAfterDeletingTheSecondOfThreeWritesTwoNumberedFiles) {
  ASSERT_TRUE(manager_.NewPackage(path_));
  EXPECT_EQ(manager_.Name, "Test");
  EXPECT_EQ(manager_.FileName, path_);
  for (const char* name : {"First", "Second", "Third"}) ASSERT_NE(manager_.AddPlayList(name, true), nullptr);
  // Takes "Second" out of the list in memory without telling the manager, so only SaveAll can
  // bring the package into line.
  manager_.Playlists.erase(manager_.Playlists.begin() + 1);
  // Drops whatever the stored adds recorded, so the check below sees the pauses of SaveAll alone.
  pauses_.clear();
  ASSERT_TRUE(manager_.SaveAll());
  EXPECT_EQ(pauses_, (std::vector<int>{100, 100}));
  manager_.CloseAll();
  EXPECT_EQ(manager_.Count(), 0);

  const test::TempDir scratch;
  // Lists the closed package with the separate qpack tool, so the file names are checked without
  // going through the manager that wrote them.
  const test::ToolResult listed = test::RunTool("qpack", {"list", disk_.string()}, scratch);
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::vector<std::string> lines;
  // Cuts the output at each newline. Text after the last newline would be dropped, so every listed
  // file must end its line to be counted.
  for (size_t start = 0, end; (end = listed.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(listed.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), 2u) << listed.out;
  // The file name is the text before the first tab of the line.
  EXPECT_EQ(lines[0].substr(0, lines[0].find('\t')), "PL_File_1.pls");
  EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "PL_File_2.pls");
  for (const std::string& line : lines) EXPECT_EQ(line.back(), '3') << line;
  EXPECT_EQ(Reopened(), (std::vector<std::string>{"First", "Third"}));
}

// The number is the smallest one free for the prefix: with 1 to 3 taken it is 4, and once file 2
// is gone it is 2.
TEST_F(PlaylistManagerTest, FirstFreeNameFillsTheSmallestGap) {
  ASSERT_TRUE(manager_.NewPackage(path_));
  EXPECT_EQ(manager_.FirstFreeName("PL_File_"), "PL_File_1.pls");
  for (const char* name : {"A", "B", "C"}) ASSERT_NE(manager_.AddPlayList(name, true), nullptr);
  EXPECT_EQ(manager_.FirstFreeName("PL_File_"), "PL_File_4.pls");
  // Removes only the root file and leaves all three playlists in memory, so the next result shows
  // that names are chosen by the files in the package and not by Count().
  ASSERT_TRUE(manager_.Package.RootFolder->RemoveFile("PL_File_2.pls"));
  EXPECT_EQ(manager_.FirstFreeName("PL_File_"), "PL_File_2.pls");
  // Numbers are counted for each prefix alone; nothing starts with "X" yet, so it begins at 1
  // although the other prefix has files.
  EXPECT_EQ(manager_.FirstFreeName("X"), "X1.pls");
}

// The second argument decides about doubles: with true a name already in the list gives null and
// leaves the count at 1, with false it is accepted.
TEST_F(PlaylistManagerTest, AddPlayListWithStoreRefusesADoubleAndIsThereAfterReopening) {
  ASSERT_TRUE(manager_.NewPackage(path_));
  TQorSound_PlayList* stored = manager_.AddPlayList("Music", true);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Name, "Music");
  EXPECT_EQ(manager_.AddPlayList("Music", true), nullptr);
  EXPECT_EQ(manager_.Count(), 1);
  // Without storing, doubles are kept as a package may hold them.
  EXPECT_NE(manager_.AddPlayList("Music", false), nullptr);
  // The second "Music" exists in memory only, which is why the reopened package below still shows
  // one.
  EXPECT_EQ(manager_.Count(), 2);
  // Stored and compacted at once: visible to another reader while this one keeps it open.
  EXPECT_EQ(Reopened(), (std::vector<std::string>{"Music"}));
}

// The package is opened over a read-only stream, so writing fails whatever rights the test runs
// with, unlike the file mode test further down.
TEST_F(PlaylistManagerTest, PackageThatCannotBeWrittenFailsSaveAllAndStoresNothing) {
  test::WritePlaylistPackage(path_, {{"Kept", {{"a.wav", "A"}}}});
  const std::string before = test::ReadFileBytes(disk_);
  TFileStream readOnly(disk_.string(), TFileMode::fmOpenRead);
  ASSERT_TRUE(manager_.Package.OpenPackageStream(&readOnly, false));
  // Opening the package directly bypasses LoadFromFile, so the playlists have to be read by this
  // separate call.
  manager_.LoadAll();
  ASSERT_EQ(Names(manager_), (std::vector<std::string>{"Kept"}));
  EXPECT_FALSE(manager_.SaveAll());
  EXPECT_EQ(manager_.AddPlayList("New", true), nullptr);
  // A playlist that could not be stored must not stay behind in memory either.
  EXPECT_EQ(manager_.Count(), 1);
  TMemoryStream sound(std::string_view("RIFF"));
  EXPECT_FALSE(manager_.AddSound("s.wav", sound, 0));
  // Has to run while readOnly still exists: the manager belongs to the fixture and outlives this
  // local stream.
  manager_.CloseAll();
  EXPECT_EQ(test::ReadFileBytes(disk_), before);
}

TEST_F(PlaylistManagerTest, CloseAllLeavesAnUnchangedPackageAlone) {
  test::WritePlaylistPackage(path_, {{"A", {}}, {"B", {}}});
  AgeFile();
  const auto time = fs::last_write_time(disk_);
  const std::string before = test::ReadFileBytes(disk_);
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  manager_.Playlists.clear();  // changed in memory only
  manager_.CloseAll();
  // Bytes and time are both compared, because a rewrite with equal contents would leave the bytes
  // the same and show only in the time.
  EXPECT_EQ(test::ReadFileBytes(disk_), before);
  EXPECT_EQ(fs::last_write_time(disk_), time);
}

TEST_F(PlaylistManagerTest, CloseAllLeavesAReadOnlyPackageAlone) {
  test::WritePlaylistPackage(path_, {{"A", {}}});
  AgeFile();
  // Replaces all permission bits, leaving read access for the owner and nothing else.
  fs::permissions(disk_, fs::perms::owner_read);
  // A superuser may write whatever the mode says, so the package would not open as read-only and
  // the test could prove nothing.
  if (::access(disk_.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore file modes";
  const auto time = fs::last_write_time(disk_);
  const std::string before = test::ReadFileBytes(disk_);
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  EXPECT_EQ(manager_.Package.Access, TFileEngine::acReadOnly);
  EXPECT_EQ(manager_.Count(), 1);
  // Loading works on a read-only package, but saving must report failure, and the CloseAll after
  // it must not try to compact.
  EXPECT_FALSE(manager_.SaveAll());
  manager_.CloseAll();
  EXPECT_EQ(test::ReadFileBytes(disk_), before);
  EXPECT_EQ(fs::last_write_time(disk_), time);
}

// The counterpart of the unchanged case: the same removal in memory, but followed by SaveAll, so
// the file has to change and "B" has to be gone from it.
TEST_F(PlaylistManagerTest, CloseAllCompactsAfterSaveAll) {
  test::WritePlaylistPackage(path_, {{"A", {}}, {"B", {}}});
  AgeFile();
  const auto time = fs::last_write_time(disk_);
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  manager_.Playlists.pop_back();
  ASSERT_TRUE(manager_.SaveAll());
  manager_.CloseAll();
  EXPECT_NE(fs::last_write_time(disk_), time);
  EXPECT_EQ(Reopened(), (std::vector<std::string>{"A"}));
}

TEST_F(PlaylistManagerTest, AFailedSaveAllPutsTheRootFilesBack) {
  test::WritePlaylistPackage(path_, {{"A", {}}, {"B", {}}});
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  // Held in memory only, so SaveAll has three playlists to write where the package has two.
  manager_.AddPlayList("C", false);
  {
    // The limit equals the present file size, so a write that would make the package longer fails.
    // The inner scope ends the limit before the later store, which must be able to write.
    const test::ScopedFileSizeLimit limit(fs::file_size(disk_));
    EXPECT_FALSE(manager_.SaveAll());
  }
  // Two entries are the root files from before the failed save. Had they been lost, the next
  // stored playlist would have compacted a package without "A" and "B".
  EXPECT_EQ(manager_.Package.RootFolder->Files.Count(), 2);
  // A later store compacts the directory: the earlier playlists stay.
  ASSERT_NE(manager_.AddPlayList("D", true), nullptr);
  // "C" was never stored and CloseAll does not save the list, so it is missing from the names read
  // back.
  manager_.CloseAll();
  EXPECT_EQ(Reopened(), (std::vector<std::string>{"A", "B", "D"}));
}

// Two kinds of failure are kept apart: a missing file leaves the loaded package and its playlists
// in place, while a file that exists but is no package leaves the manager closed and empty.
TEST_F(PlaylistManagerTest, LoadFromFileOfAMissingFileLeavesTheManagerAsItWas) {
  EXPECT_FALSE(manager_.LoadFromFile(SystemPath(dir_.path() / "Missing.qPl")));
  EXPECT_FALSE(manager_.IsOpen());
  EXPECT_EQ(manager_.Name, "");
  test::WritePlaylistPackage(path_, {{"A", {}}});
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  EXPECT_FALSE(manager_.LoadFromFile(SystemPath(dir_.path() / "Missing.qPl")));
  EXPECT_EQ(Names(manager_), (std::vector<std::string>{"A"}));
  test::WriteFileBytes(dir_.path() / "NoPackage.qPl", "not a package");
  EXPECT_FALSE(manager_.LoadFromFile(SystemPath(dir_.path() / "NoPackage.qPl")));
  EXPECT_FALSE(manager_.IsOpen());
  EXPECT_EQ(manager_.Count(), 0);
}

TEST_F(PlaylistManagerTest, LoadAllSkipsHugeAndDamagedRootFiles) {
  test::WritePlaylistPackage(path_, {{"First", {}}, {"Last", {}}});
  {
    // This manager lives in its own scope, so it has let go of the file before manager_ loads it.
    TQorSound_PlaylistManager writer;
    ASSERT_TRUE(writer.LoadFromFile(path_));
    TFolderListEntry& root = *writer.Package.RootFolder;
    // Inflates past the limit from a few kilobytes of stored bytes.
    TMemoryStream huge(std::string(TQorSound_PlaylistManager::kMaxPlayListFileSize + 1, '\0'));
    ASSERT_TRUE(root.AddFileFromStream(&huge, "PL_File_1a.pls", 0.0, ccMax));
    TMemoryStream damaged(std::string_view("not zlib data"));
    ASSERT_TRUE(root.AddFileFromStream(&damaged, "PL_File_1b.pls", 0.0, ccStored));
    // The bytes were stored as they are and only now get marked as compressed, so a reader will
    // try to inflate data that is not a zlib stream.
    root.FindFile("PL_File_1b.pls")->Compression = ccMax;
    ASSERT_TRUE(writer.Compact());
  }
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  // One bad root file must not end the loading: both good playlists arrive, in their order.
  EXPECT_EQ(Names(manager_), (std::vector<std::string>{"First", "Last"}));
}

TEST_F(PlaylistManagerTest, ExtractSoundCopiesFromSoundsByExactNameAndRewinds) {
  test::WritePlaylistPackage(path_, {}, {{"Tone.wav", "tone bytes"}});
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  TMemoryStream sound;
  ASSERT_TRUE(manager_.ExtractSound("Tone.wav", sound));
  EXPECT_EQ(sound.Bytes(), "tone bytes");
  // The caller can read the sound at once, without setting the position itself.
  EXPECT_EQ(sound.Position(), 0);
  // The case of the name counts: "tone.wav" does not find "Tone.wav".
  EXPECT_FALSE(manager_.ExtractSound("tone.wav", sound));
  EXPECT_FALSE(manager_.ExtractSound("Missing.wav", sound));

  // Puts a package without sounds under the same path. Loading it must leave nothing of the
  // earlier package to be found.
  test::WritePlaylistPackage(path_, {{"A", {}}});
  ASSERT_TRUE(manager_.LoadFromFile(path_));
  EXPECT_FALSE(manager_.ExtractSound("Tone.wav", sound));
}

// Both kinds of slash end the folder part, and only the last dot starts the extension:
// "Game.Music.qPl" gives "Game.Music", and the dot in the folder "a.b" plays no part.
TEST_F(PlaylistManagerTest, PackageNameIsTheFileNameWithoutFolderAndExtension) {
  EXPECT_EQ(PlaylistPackageName("C:\\Data\\Sounds\\MenuSounds.qPl"), "MenuSounds");
  EXPECT_EQ(PlaylistPackageName("/tmp/a.b/Game.Music.qPl"), "Game.Music");
  EXPECT_EQ(PlaylistPackageName("Plain"), "Plain");
}

TEST(PlaylistManagerFactories, CreateAndFreeTheThreeSingletons) {
  TProcessStartup startup;
  InstallPlaylistFactories(startup);
  // These three singletons get factories that do nothing, so Start and End can run without their
  // real code.
  for (TProcessSingleton other : {TProcessSingleton::ShaderList, TProcessSingleton::ScriptManager,
                                  TProcessSingleton::GlobalTextureEngine}) {
    startup.SetFactory(other, {[] {}, [] {}});
  }
  startup.Start(TProgramKind::Server);
  EXPECT_NE(PlaylistPool, nullptr);
  EXPECT_NE(MenuSoundsPlaylists, nullptr);
  EXPECT_NE(GameMusicPlaylists, nullptr);
  EXPECT_NE(MenuSoundsPlaylists, GameMusicPlaylists);
  // End has to set the global pointers back to null and not just free the objects, or later code
  // would use dangling pointers.
  startup.End();
  EXPECT_EQ(PlaylistPool, nullptr);
  EXPECT_EQ(MenuSoundsPlaylists, nullptr);
  EXPECT_EQ(GameMusicPlaylists, nullptr);
}

}  // namespace
}  // namespace qorvex
