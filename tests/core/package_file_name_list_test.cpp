// The package index: which ".qtp" files a scan takes, in which order, and how names are found.
#include "core/package_file_name_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/texture_pool_entry.h"
#include "core/texture_pool_layout.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::TempDir;

class PackageIndex : public testing::Test {
 protected:
  // Writes a package whose only content is its ENTRYNAME, the text a scan takes as the name.
  void Package(const std::string& file, const std::string& entryName) {
    test::WriteFileBytes(dir.path() / file, test::BuildPackage({{"", "ENTRYNAME", entryName, ccMax}}));
  }
  // The folder in the system's form, with "\" separators.
  std::string Folder() const {
    // Test paths come with "/", while ScanFolder is given the "\" form here, so its own conversion
    // is exercised in each test that uses this.
    std::string folder = dir.path().string();
    for (char& c : folder) c = c == '/' ? '\\' : c;
    return folder;
  }
  // Lists the pairs in index order as entry name and file name, so one comparison checks content
  // and order together.
  static std::vector<std::pair<std::string, std::string>> Records(const TPackageFileNameList& list) {
    std::vector<std::pair<std::string, std::string>> records;
    for (int i = 0; i < list.Count(); ++i) records.emplace_back(list.GetItem(i)->EntryName, list.GetItem(i)->FileName);
    return records;
  }

  TempDir dir;
  TPackageFileNameList list;
};

TEST_F(PackageIndex, TakesReadablePackagesWithANameInCaseInsensitiveOrder) {
  Package("b.qtp", "Bravo");
  Package("A.QTP", "Alpha");
  Package("c.Qtp", "Charlie");
  Package("d.qtp", "");                                                   // empty name
  test::WriteFileBytes(dir.path() / "e.qtp", test::BuildPackage({}));    // no ENTRYNAME
  test::WriteFileBytes(dir.path() / "f.qtp", "not a package");
  Package("g.qtpx", "Wrong extension");
  Package("h.qMp", "A map");
  // The base name may be empty. This file sorts first because "." comes before the letters.
  Package(".qtp", "Only an extension");
  // A directory with the right extension must not be taken for a package.
  std::filesystem::create_directories(dir.path() / "folder.qtp");
  list.ScanFolder(Folder(), true);
  EXPECT_EQ(Records(list), (std::vector<std::pair<std::string, std::string>>{{"Only an extension", ".qtp"},
                                                                            {"Alpha", "A.QTP"},
                                                                            {"Bravo", "b.qtp"},
                                                                            {"Charlie", "c.Qtp"}}));
}

TEST_F(PackageIndex, ANameAboveTheTextLimitIsLeftOut) {
  // Exactly at the limit, with the next package one byte over it. Only the first is listed, the
  // same boundary that pool texts have.
  Package("a.qtp", std::string(kMaxPoolTextBytes, 'a'));
  Package("b.qtp", std::string(kMaxPoolTextBytes + 1, 'b'));
  list.ScanFolder(Folder(), true);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0)->FileName, "a.qtp");
}

// Needs a file system that keeps names apart by case, or the three files would be one. Capitals
// have lower byte values, so "SET" comes before "Set" and "Set" before "set".
TEST_F(PackageIndex, NamesEqualButForCaseAreOrderedByTheirBytes) {
  Package("set.qtp", "lower");
  Package("SET.qtp", "upper");
  Package("Set.qtp", "mixed");
  list.ScanFolder(Folder() + "\\", true);  // a trailing separator is not doubled
  EXPECT_EQ(Records(list), (std::vector<std::pair<std::string, std::string>>{
                               {"upper", "SET.qtp"}, {"mixed", "Set.qtp"}, {"lower", "set.qtp"}}));
}

TEST_F(PackageIndex, TwoPackagesWithOneNameAreBothListedAndTheFirstIsFound) {
  // Written in the opposite order to the expected one, so the result comes from sorting and not
  // from the order of creation.
  Package("second.qtp", "Shared");
  Package("First.qtp", "Shared");
  list.ScanFolder(Folder(), true);
  EXPECT_EQ(Records(list), (std::vector<std::pair<std::string, std::string>>{{"Shared", "First.qtp"},
                                                                            {"Shared", "second.qtp"}}));
  EXPECT_EQ(list.GetFileName("Shared"), "First.qtp");
}

TEST_F(PackageIndex, LookUpIsExact) {
  Package("walls.qtp", "Walls");
  list.ScanFolder(Folder(), true);
  EXPECT_EQ(list.GetFileName("Walls"), "walls.qtp");
  // Entry names are compared with case and trailing blanks included, unlike file names, whose case
  // is ignored for sorting.
  EXPECT_EQ(list.GetFileName("walls"), "");
  EXPECT_EQ(list.GetFileName("WALLS"), "");
  EXPECT_EQ(list.GetFileName("Walls "), "");
}

TEST_F(PackageIndex, ANameWithALineBreakIsKeptSoThePoolNameIsNotFound) {
  Package("walls.qtp", "Walls\r\n");
  list.ScanFolder(Folder(), true);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0)->EntryName, "Walls\r\n");
  TLevel_TexturePoolEntry pool;
  ASSERT_TRUE(pool.OpenFile((dir.path() / "walls.qtp").string()));
  EXPECT_EQ(pool.PoolName, "Walls");
  // The index stores the name as read, but the pool trims it to "Walls". The exact lookup then
  // compares "Walls" with "Walls\r\n" and finds nothing.
  EXPECT_EQ(list.GetFileName(pool.PoolName), "");
}

TEST_F(PackageIndex, ScanningTwiceWithoutClearingListsEveryPackageTwice) {
  Package("a.qtp", "A");
  Package("b.qtp", "B");
  // With false as the second argument a scan appends to the list. Sorting covers one scan at a
  // time, so the second set follows the first and is not merged into it.
  list.ScanFolder(Folder(), false);
  list.ScanFolder(Folder(), false);
  EXPECT_EQ(Records(list), (std::vector<std::pair<std::string, std::string>>{
                               {"A", "a.qtp"}, {"B", "b.qtp"}, {"A", "a.qtp"}, {"B", "b.qtp"}}));
  list.ScanFolder(Folder(), true);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(PackageIndex, AMissingFolderAddsNothingAndKeepsTheList) {
  list.Add("Kept", "kept.qtp");
  list.ScanFolder(Folder() + "\\missing", false);
  EXPECT_EQ(Records(list), (std::vector<std::pair<std::string, std::string>>{{"Kept", "kept.qtp"}}));
  // With true the list is emptied even though the folder does not exist, so old entries do not
  // survive a scan that finds nothing.
  list.ScanFolder(Folder() + "\\missing", true);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(PackageIndex, AddAssignAndItemsOutOfRange) {
  list.Add("One", "1.qtp");
  list.Add("One", "2.qtp");  // no check for doubles
  TPackageFileNameList copy;
  copy.Add("Old", "old.qtp");
  // Assign replaces the content, so the "Old" entry is gone and both doubles are copied.
  copy.Assign(list);
  EXPECT_EQ(Records(copy), Records(list));
  // Assigning a list to itself must not clear it before copying, which would leave it empty.
  copy.Assign(copy);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetItem(-1), nullptr);
  EXPECT_EQ(copy.GetItem(2), nullptr);
  // Clearing the copy leaves the source with its two entries, so the lists share no storage.
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(list.Count(), 2);
}

}  // namespace
}  // namespace qorvex
