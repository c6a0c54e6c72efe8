// The pool of playlist packages: names by the case rule, folders, files and ownership.
#include "sound/playlist_manager_pool.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/disk_path.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

// Lays out files that test the folder scan: two match ".qPl" when case is ignored, one has another
// extension and one has none. "Folder.qPl" is a directory with a matching name and a matching file
// inside, so listing it or descending into it would show up as an extra manager.
class PlaylistPoolTest : public testing::Test {
 protected:
  PlaylistPoolTest() {
    for (const char* name : {"MenuSounds.qPl", "Upper.QPL", "notes.txt", "NoExtension"})
      test::WriteFileBytes(dir_.path() / name, "x");
    fs::create_directories(dir_.path() / "Folder.qPl");
    test::WriteFileBytes(dir_.path() / "Folder.qPl" / "Inner.qPl", "x");
  }

  // Returns the names in pool order, so a comparison checks the order and the number of managers
  // at once.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& manager : pool_.Managers()) names.push_back(manager->Name);
    return names;
  }

  test::TempDir dir_;
  // The folder in the system's form, without its final "\".
  const std::string folder_ = SystemPath(dir_.path());
  TQorSound_PlaylistManager_Pool pool_;
};

// Adding a folder makes one closed manager per matching file, named without the extension. Neither
// the directory "Folder.qPl" nor the file inside it is listed. The packages are opened later from
// their FileName, so the scan does not notice that these files hold just "x".
TEST_F(PlaylistPoolTest, AddFolderListsMatchingFilesUnopened) {
  pool_.AddFolder(folder_, ".qPl", false);
  ASSERT_EQ(Names(), (std::vector<std::string>{"MenuSounds", "Upper"}));
  for (const auto& manager : pool_.Managers()) {
    EXPECT_FALSE(manager->IsOpen());
    EXPECT_EQ(manager->Count(), 0);
  }
  EXPECT_EQ(pool_.Get(0)->FileName, folder_ + "\\MenuSounds.qPl");
  EXPECT_EQ(pool_.Get(1)->FileName, folder_ + "\\Upper.QPL");
  // An index past the end gives null, and IndexOf answers null with -1, so results can be passed
  // on without range checks.
  EXPECT_EQ(pool_.Get(2), nullptr);
  EXPECT_EQ(pool_.IndexOf(pool_.Get(1)), 1);
  EXPECT_EQ(pool_.IndexOf(nullptr), -1);
  // A listed manager opens from its FileName.
  EXPECT_FALSE(pool_.Get(0)->LoadFromFile(pool_.Get(0)->FileName));  // "x" is no package

  // A final "\" on the folder and another case in the extension find the same two files again,
  // taking the count from 2 to 4.
  pool_.AddFolder(folder_ + "\\", ".QPL", false);
  EXPECT_EQ(pool_.Count(), 4);  // added without the uniqueness test
  // An empty folder name and a folder that doesn't exist both add nothing and raise nothing.
  pool_.AddFolder("", ".qPl", false);
  pool_.AddFolder(folder_ + "\\Missing", ".qPl", false);
  EXPECT_EQ(pool_.Count(), 4);
}

// With the last argument true the old managers are freed before the new ones are listed, and
// references to them turn null.
TEST_F(PlaylistPoolTest, AddFolderWithClearFirstFreesTheOldManagers) {
  pool_.AddFolder(folder_, ".qPl", false);
  const TQorSound_PlaylistManagerRef old = pool_.Get(0)->Reference();
  pool_.AddFolder(folder_, ".txt", true);
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"notes"}));
  // Clearing does not depend on the scan finding something: with an empty folder name the pool
  // still ends up empty.
  pool_.AddFolder("", ".txt", true);
  EXPECT_EQ(pool_.Count(), 0);
}

// CaseSensitive is read at each lookup, so changing it needs no rebuilding of the pool.
// "menusounds" is found at 0 without it and gives -1 with it. "Menu" shows that the whole name
// must match, not its beginning.
TEST_F(PlaylistPoolTest, NamesFollowTheCaseRule) {
  pool_.AddFolder(folder_, ".qPl", false);
  const struct {
    const char* name;
    bool caseSensitive;
    int32_t index;
  } cases[] = {{"menusounds", false, 0}, {"MENUSOUNDS", false, 0}, {"menusounds", true, -1},
               {"MenuSounds", true, 0},  {"upper", false, 1},      {"Menu", false, -1}};
  for (const auto& c : cases) {
    pool_.CaseSensitive = c.caseSensitive;
    EXPECT_EQ(pool_.IndexOfName(c.name), c.index) << c.name << " " << c.caseSensitive;
    // For a name that is not found the index is -1, so this also checks that Get(-1) is null, like
    // FindByName.
    EXPECT_EQ(pool_.FindByName(c.name), pool_.Get(c.index));
  }
}

// AddFile, unlike AddFolder, refuses a file that is already listed. It also refuses a missing file
// and a directory, even one whose name ends in ".qPl".
TEST_F(PlaylistPoolTest, AddFileKeepsOneManagerPerFileAndRefusesWhatIsMissing) {
  const std::string file = folder_ + "\\MenuSounds.qPl";
  EXPECT_TRUE(pool_.AddFile(file));
  EXPECT_FALSE(pool_.AddFile(file));
  EXPECT_FALSE(pool_.AddFile(folder_ + "\\Missing.qPl"));
  EXPECT_FALSE(pool_.AddFile(folder_ + "\\Folder.qPl"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"MenuSounds"}));

  std::unique_ptr<TQorSound_PlaylistManager> none;
  // An empty pointer is refused, so the list holds no null managers.
  EXPECT_FALSE(pool_.Add(none, false));
  auto unnamed = std::make_unique<TQorSound_PlaylistManager>();
  // Add takes ownership through the caller's pointer, which is null afterwards. A manager without
  // a name is accepted even with the uniqueness test on, as no other has an empty name here.
  EXPECT_TRUE(pool_.Add(unnamed, true));
  EXPECT_EQ(unnamed, nullptr);
  EXPECT_EQ(pool_.Count(), 2);
}

// Clear(false) empties the pool but returns the managers alive, so the caller owns them from then
// on; kept[0] is the very object that was listed. Clear(true) frees them and returns an empty
// list.
TEST_F(PlaylistPoolTest, ClearFreesOrHandsBackTheManagers) {
  pool_.AddFolder(folder_, ".qPl", false);
  TQorSound_PlaylistManager* first = pool_.Get(0);
  TQorSound_PlaylistManager_Pool::TManagers kept = pool_.Clear(false);
  EXPECT_EQ(pool_.Count(), 0);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].get(), first);
  pool_.AddFolder(folder_, ".qPl", false);
  const TQorSound_PlaylistManagerRef listed = pool_.Get(0)->Reference();
  EXPECT_TRUE(pool_.Clear(true).empty());
  EXPECT_EQ(listed.Get(), nullptr);
}

}  // namespace
}  // namespace qorvex
