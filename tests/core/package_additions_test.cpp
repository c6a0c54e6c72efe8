// The writing operations the gallery builder adds to the package container: text and data files
// that replace, folder removal and saving a copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::PackedFile;
using test::ReadFileBytes;
using test::TempDir;

// Uses EXPECT and not ASSERT because a gtest ASSERT needs a function returning void. A failed read
// is reported and the caller goes on with whatever text there is.
std::string Content(const TFolderListEntry* folder, const std::string& name) {
  std::string text;
  EXPECT_TRUE(folder->ReadFileAsString(name, text)) << name;
  return text;
}

// Starts each test with a package in memory: one file in the root, one in "sub" and one in
// "sub\deep".
class PackageAdditions : public testing::Test {
 protected:
  void SetUp() override {
    test::FillEngine(engine, {{"", "note", "old", ccStored}, {"sub", "inner", "i", ccStored}, {"sub\\deep", "x", "x", ccMax}});
    root = engine.RootFolder.get();
  }
  TFileEngine engine;
  // Borrowed from the engine's RootFolder, so it is valid only while the engine keeps that
  // directory.
  TFolderListEntry* root = nullptr;
};

TEST_F(PackageAdditions, AddTextFileWithoutReplaceRefusesATakenName) {
  EXPECT_FALSE(root->AddTextFile("note", "new", 0.0, false, ccStored));
  // Files and folders of one parent share their names, so a folder called "sub" blocks a file of
  // that name too.
  EXPECT_FALSE(root->AddTextFile("sub", "new", 0.0, false, ccStored));
  EXPECT_EQ(Content(root, "note"), "old");
  EXPECT_EQ(root->Files.Count(), 1);
  ASSERT_TRUE(root->AddTextFile("fresh", "text", 3.5, false, ccMax));
  const TFileListEntry* fresh = root->FindFile("fresh");
  EXPECT_EQ(fresh->Compression, ccMax);
  EXPECT_EQ(fresh->Date, 3.5);
  EXPECT_EQ(Content(root, "fresh"), "text");
}

TEST_F(PackageAdditions, AddTextFileWithReplaceTakesTheOldFilesPlace) {
  ASSERT_TRUE(root->AddTextFile("note", "newer", 0.0, true, ccMax));
  EXPECT_EQ(Content(root, "note"), "newer");
  // Still one file: the replacement took over the entry and did not add a second "note". It also
  // brings its own compression code.
  EXPECT_EQ(root->Files.Count(), 1);
  EXPECT_EQ(root->FindFile("note")->Compression, ccMax);
  // A sub-folder's name is never replaced.
  EXPECT_FALSE(root->AddTextFile("sub", "text", 0.0, true, ccStored));
  EXPECT_NE(root->FindFolder("sub"), nullptr);
}

TEST_F(PackageAdditions, ARefusedReplacementKeepsTheOldFile) {
  // A package that cannot be written: the replacement is refused and the old content stays.
  TMemoryStream image;
  engine.SaveToStream(&image);
  // Saving leaves the position behind the written data, so it goes back to the start before the
  // package is opened from there.
  image.SetPosition(0);
  TFileEngine lent;
  // The engine reads from a local stream. That stream is declared first and so destroyed last,
  // which keeps it alive as long as the engine.
  ASSERT_TRUE(lent.OpenPackageStream(&image, false));
  EXPECT_FALSE(lent.RootFolder->AddTextFile("note", "new", 0.0, true, ccStored));
  EXPECT_EQ(Content(lent.RootFolder.get(), "note"), "old");
  EXPECT_FALSE(AddDataFile(lent.RootFolder.get(), "note", false, 3, "new"));
  EXPECT_EQ(Content(lent.RootFolder.get(), "note"), "old");
}

TEST_F(PackageAdditions, AddDataFileReplacesWithTheChosenCode) {
  const uint8_t bytes[] = {1, 0, 0, 0, 2, 0, 0, 0};
  ASSERT_TRUE(AddDataFile(root, "note", false, sizeof bytes, bytes));
  // The expected string is built with an explicit length because the data holds zero bytes, where
  // a plain C string would end after the first byte.
  EXPECT_EQ(Content(root, "note"), std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  EXPECT_EQ(root->FindFile("note")->Compression, ccStored);
  ASSERT_TRUE(AddDataFile(root, "packed", true, 4, "abcd"));
  EXPECT_EQ(root->FindFile("packed")->Compression, ccMax);
  // A null pointer is accepted when the size is 0 and makes an empty file. A null folder, a
  // negative size and a folder's name are refused below.
  EXPECT_TRUE(AddDataFile(root, "empty", true, 0, nullptr));
  EXPECT_EQ(Content(root, "empty"), "");
  EXPECT_FALSE(AddDataFile(nullptr, "x", false, 1, "x"));
  EXPECT_FALSE(AddDataFile(root, "x", false, -1, "x"));
  EXPECT_FALSE(AddDataFile(root, "sub", false, 1, "x"));
}

TEST_F(PackageAdditions, ReplacedFilesSurviveCompactionAlone) {
  TempDir dir;
  const std::string file = dir.file("p.qtp");
  ASSERT_TRUE(engine.SaveAs(dir.file("unused")) == false);  // a memory package has no file name
  TMemoryStream image;
  engine.SaveToStream(&image);
  image.SaveToFile(file);
  TFileEngine disk;
  ASSERT_TRUE(disk.OpenPackageFile(file));
  // The new content is 5000 bytes where the old one had 3, so the replacement cannot fit in the
  // old place.
  ASSERT_TRUE(disk.RootFolder->AddTextFile("note", std::string(5000, 'n'), 0.0, true, ccStored));
  ASSERT_TRUE(disk.Compact());
  // After compaction the replaced file shows its new content, and the files that were not touched
  // are still found in their folders.
  EXPECT_EQ(test::ExtractAll(disk), (std::vector<std::pair<std::string, std::string>>{
                                        {"note", std::string(5000, 'n')}, {"sub\\inner", "i"}, {"sub\\deep\\x", "x"}}));
}

TEST_F(PackageAdditions, RemoveFolderFreesTheSubtreeAndReleasesTheCurrentFolder) {
  // Selects a folder two levels down, so removing its parent "sub" must also notice a selected
  // folder deeper in the subtree. Otherwise the current folder would point to a freed object.
  engine.SetCurrentFolder(engine.FindFolderByPath("sub\\deep"));
  EXPECT_FALSE(root->RemoveFolder("note"));  // a file, not a folder
  EXPECT_FALSE(root->RemoveFolder("missing"));
  ASSERT_TRUE(root->RemoveFolder("sub"));
  EXPECT_EQ(root->Folders.Count(), 0);
  EXPECT_EQ(engine.GetCurrentFolder(), root);
}

TEST_F(PackageAdditions, DeletingAFolderByObjectNeedsItListedThere) {
  TFolderListEntry* sub = root->FindFolder("sub");
  TFolderListEntry* deep = sub->FindFolder("deep");
  EXPECT_FALSE(root->Folders.Delete(deep));  // listed in another folder
  EXPECT_FALSE(root->Folders.Delete(nullptr));
  // Here the selected folder is the parent of the deleted one. Only a selection inside the removed
  // subtree is reset.
  engine.SetCurrentFolder(sub);  // not inside deep: stays selected
  ASSERT_TRUE(sub->Folders.Delete(deep));
  EXPECT_EQ(sub->Folders.Count(), 0);
  EXPECT_EQ(engine.GetCurrentFolder(), sub);
}

class PackageSaveAs : public testing::Test {
 protected:
  void SetUp() override {
    test::WriteFileBytes(package, test::BuildPackage({{"", "a", "alpha", ccMax}}));
    ASSERT_TRUE(engine.OpenPackageFile(package));
    // Adds a second file after opening, so the tests also cover content that was not in the
    // package when it was built.
    TMemoryStream content(std::string("beta"));
    ASSERT_TRUE(engine.RootFolder->AddFileFromStream(&content, "b", 0.0, ccStored));
  }
  TempDir dir;
  // Initialized from dir, which must therefore stay declared above it.
  const std::string package = dir.file("set.qtp");
  TFileEngine engine;
};

TEST_F(PackageSaveAs, WritesTheWholePackageAndLeavesTheOpenOneAlone) {
  const std::string before = ReadFileBytes(package);
  const std::string copy = dir.file("copy.qtp");
  // The target already exists, so this also checks that saving replaces an older file completely.
  test::WriteFileBytes(copy, "an older file");
  ASSERT_TRUE(engine.SaveAs(copy));
  EXPECT_EQ(engine.FileName, package);
  // The old bytes are still the start of the open package: adding "beta" wrote behind them, and
  // SaveAs did not rewrite the file.
  EXPECT_EQ(ReadFileBytes(package).substr(0, before.size()), before);  // only appended to
  TFileEngine saved;
  ASSERT_TRUE(saved.OpenPackageFile(copy));
  EXPECT_EQ(test::ExtractAll(saved), (std::vector<std::pair<std::string, std::string>>{{"a", "alpha"}, {"b", "beta"}}));
  EXPECT_EQ(test::ExtractAll(engine), test::ExtractAll(saved));
}

TEST_F(PackageSaveAs, OntoItsOwnFileCompacts) {
  // The target is the file the engine has open. Afterwards a fresh engine and this one must both
  // read the same two files, so the open directory has to match the rewritten file.
  ASSERT_TRUE(engine.SaveAs(package));
  TFileEngine reopened;
  ASSERT_TRUE(reopened.OpenPackageFile(package));
  EXPECT_EQ(test::ExtractAll(reopened), (std::vector<std::pair<std::string, std::string>>{{"a", "alpha"}, {"b", "beta"}}));
  EXPECT_EQ(test::ExtractAll(engine), test::ExtractAll(reopened));
}

TEST_F(PackageSaveAs, AFailedWriteLeavesTheTargetAndReportsFailure) {
  const std::string target = dir.file("target.qtp");
  test::WriteFileBytes(target, "previous");
  EXPECT_FALSE(engine.SaveAs(dir.file("missing/target.qtp")));
  // Gives the same path for every attempt, whatever the arguments. A directory stands at that
  // path, so no temporary file can be created and the save fails before the target is touched.
  engine.TempNamer = [this](const std::string&, int) { return dir.file("occupied"); };
  std::filesystem::create_directories(dir.path() / "occupied");
  EXPECT_FALSE(engine.SaveAs(target));
  EXPECT_EQ(ReadFileBytes(target), "previous");
  EXPECT_FALSE(engine.Compact());
  // Compact fails the same way, and both files must still be listed because the engine keeps its
  // directory until a rewrite has succeeded.
  EXPECT_EQ(engine.RootFolder->Files.Count(), 2);  // still open, directory unchanged
  engine.Close();
  EXPECT_FALSE(engine.SaveAs(target));  // nothing open
}

}  // namespace
}  // namespace qorvex
