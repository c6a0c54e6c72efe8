// Rewriting packages (save, compact, create, extract to disk): results, and that a failure at
// any point leaves the target and the open package as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/zlib_stream.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::PackedFile;
using test::ReadFileBytes;
using test::SampleContent;
using test::TempDir;
using test::WriteFileBytes;

// Rewrites a small package on disk in several ways and checks the result through the file's bytes,
// a newly opened engine and the number of entries in the directory, which gives away a temporary
// file left behind. Failures are provoked by shortening the package while it is open, or by making
// the temporary file impossible to create; afterwards both the target and the open engine are
// examined. The final tests extract from hand-built records that claim more than they hold. Checks
// refer to these files by index (1 is victim, 2 is Image1), so their order matters.
const std::vector<PackedFile> kFiles = {
    {"", "readme", "hello", 0},
    {"", "victim", SampleContent(20000, 1), 3},
    {"textures", "Image1", SampleContent(50000, 2), 3},
    {"textures\\small", "icon", SampleContent(300, 3), 1},
};

// The stored bytes of every file, by path.
std::map<std::string, std::string> StoredBytes(const std::string& package) {
  TMemoryStream stream(package);
  TFileEngine engine;
  EXPECT_TRUE(engine.OpenPackageStream(&stream, false));
  std::map<std::string, std::string> out;
  // Folders still to visit, each with the path prefix for its files; the root's prefix is empty
  // and the others end in a backslash.
  std::vector<std::pair<const TFolderListEntry*, std::string>> pending{{engine.RootFolder.get(), ""}};
  while (!pending.empty()) {
    // The pair is copied, not bound by reference, because pop_back destroys the element and
    // emplace_back may move the rest.
    auto [folder, path] = pending.back();
    pending.pop_back();
    for (int i = 0; i < folder->Files.Count(); ++i) {
      const TFileListEntry* entry = folder->Files.GetEntry(i);
      // The offsets count from the start of the package, so they index the string directly. The
      // bytes are taken as stored, without decompressing.
      out[path + entry->Name] = package.substr(static_cast<size_t>(entry->DataOffset), static_cast<size_t>(entry->StoredSize));
    }
    for (int i = 0; i < folder->Folders.Count(); ++i) {
      pending.emplace_back(folder->Folders.GetEntry(i), path + folder->Folders.GetEntry(i)->Name + "\\");
    }
  }
  return out;
}

// Counts files and folders directly inside the directory, not what lies deeper. The empty braces
// stand for the end iterator.
size_t EntriesIn(const TempDir& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

// Gives each test its own directory with a freshly written package, so that one test's rewriting
// cannot affect another. A count of 1 from EntriesIn therefore means that only the package is
// there.
class PackageRewrite : public testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("gallery.qtp");
    WriteFileBytes(path, test::BuildPackage(kFiles));
    original = ReadFileBytes(path);
  }

  TempDir dir;
  std::string path;
  std::string original;
};

TEST_F(PackageRewrite, CompactDropsRemovedRecordAndItsBytesOnly) {
  const auto storedBefore = StoredBytes(original);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageFile(path));
  // The size must be read before the removal, after which the entry can no longer be found.
  const int64_t removedStored = engine.RootFolder->FindFile("victim")->StoredSize;
  ASSERT_TRUE(engine.RootFolder->RemoveFile("victim"));
  ASSERT_TRUE(engine.Compact());
  const std::string compacted = ReadFileBytes(path);
  // The file shrinks by the stored bytes and by one directory record, which is 39 fixed bytes plus
  // the name: 39 + 6 = 45 for "victim".
  EXPECT_EQ(static_cast<int64_t>(original.size() - compacted.size()),
            removedStored + 39 + static_cast<int64_t>(std::string("victim").size()));
  auto storedAfter = StoredBytes(compacted);
  auto expected = storedBefore;
  expected.erase("victim");
  EXPECT_EQ(storedAfter, expected);
  // The engine was reopened on the new file.
  EXPECT_EQ(engine.FileName, path);
  EXPECT_EQ(engine.Access, TFileEngine::acReadWrite);
  EXPECT_EQ(engine.RootFolder->FindFile("victim"), nullptr);
  std::string text;
  // The folder is looked up after Compact, since the reopening may have replaced the earlier
  // folder objects.
  ASSERT_TRUE(engine.FindFolderByPath("textures")->ReadFileAsString("Image1", text));
  EXPECT_EQ(text, kFiles[2].content);
  EXPECT_EQ(EntriesIn(dir), 1u);
}

TEST_F(PackageRewrite, CompactMakesAddedFilesAndFoldersPermanent) {
  {
    // The block ends this engine before the package is opened again, so the second engine can only
    // see what reached the file.
    TFileEngine engine;
    ASSERT_TRUE(engine.OpenPackageFile(path));
    TMemoryStream content(std::string_view("added later"));
    TFolderListEntry* maps = nullptr;
    ASSERT_TRUE(engine.RootFolder->AddFolder("maps", 1.0, maps));
    ASSERT_TRUE(maps->AddFileFromStream(&content, "new", 0.0, 3));
    ASSERT_TRUE(engine.Compact());
  }
  TFileEngine reopened;
  ASSERT_TRUE(reopened.OpenPackageFile(path));
  std::string text;
  ASSERT_TRUE(reopened.FindFolderByPath("maps")->ReadFileAsString("new", text));
  EXPECT_EQ(text, "added later");
}

TEST_F(PackageRewrite, CompactOnStreamPackageDoesNothing) {
  TMemoryStream stream(original);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&stream, false));
  // The removal changes only the directory in memory; the stream keeps its bytes until a rewrite.
  engine.RootFolder->RemoveFile("victim");
  // A package opened from a stream has no file to rewrite, so Compact reports false and the engine
  // stays on the same stream.
  EXPECT_FALSE(engine.Compact());
  EXPECT_EQ(stream.Bytes(), original);
  EXPECT_EQ(engine.Stream, &stream);
  EXPECT_EQ(EntriesIn(dir), 1u);
}

TEST_F(PackageRewrite, SaveToOtherFileLeavesOpenPackageAlone) {
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageFile(path));
  // The pointer is held across the save on purpose, to show that saving a copy does not alter the
  // open package's records.
  const TFileListEntry* image = engine.FindFolderByPath("textures")->FindFile("Image1");
  const int64_t offset = image->DataOffset;
  ASSERT_TRUE(engine.SavePackageToFile(dir.file("copy.qtp"), false));
  EXPECT_EQ(engine.FileName, path);
  EXPECT_EQ(image->DataOffset, offset);  // records stay valid
  EXPECT_EQ(ReadFileBytes(path), original);
  TFileEngine copy;
  ASSERT_TRUE(copy.OpenPackageFile(dir.file("copy.qtp")));
  EXPECT_EQ(test::ExtractAll(copy), test::ExtractAll(engine));
}

TEST_F(PackageRewrite, SaveWithReplaceTakesThePackagesPlace) {
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageFile(path));
  ASSERT_TRUE(engine.RootFolder->RemoveFile("readme"));
  ASSERT_TRUE(engine.SavePackageToFile(dir.file("next.qtp"), true));
  // With replace set, the result ends up under the open package's path and nothing remains under
  // the name passed in.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "next.qtp"));
  EXPECT_EQ(engine.FileName, path);
  TFileEngine reopened;
  ASSERT_TRUE(reopened.OpenPackageFile(path));
  EXPECT_EQ(reopened.RootFolder->FindFile("readme"), nullptr);
  EXPECT_EQ(test::ExtractAll(reopened), test::ExtractAll(engine));
}

TEST_F(PackageRewrite, SaveOntoTheOpenPackageItselfLosesNothing) {
  // Both modes run on the same file, so the second pass starts from the first pass's result and
  // already contains "kept".
  for (bool replace : {false, true}) {
    TFileEngine engine;
    ASSERT_TRUE(engine.OpenPackageFile(path));
    TMemoryStream content(SampleContent(70000, replace ? 11 : 12));
    const std::string name = replace ? "replaced" : "kept";
    ASSERT_TRUE(engine.RootFolder->AddFileFromStream(&content, name, 0.0, 3));
    // Taken after the addition, so that the new file must survive the save along with the old
    // ones.
    const auto before = test::ExtractAll(engine);
    ASSERT_TRUE(engine.SavePackageToFile(path, replace));
    // The engine must still be able to read its content after its own file was written over.
    EXPECT_EQ(test::ExtractAll(engine), before);
    TFileEngine reopened;
    ASSERT_TRUE(reopened.OpenPackageFile(path));
    EXPECT_EQ(test::ExtractAll(reopened), before) << replace;
  }
  EXPECT_EQ(EntriesIn(dir), 1u);
}

TEST_F(PackageRewrite, PackageTruncatedUnderTheEngineAbortsSaveAndCompact) {
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageFile(path));
  ASSERT_TRUE(engine.RootFolder->RemoveFile("readme"));
  // The directory is already in memory, so the engine notices the missing 100 bytes only when it
  // copies the stored data.
  std::filesystem::resize_file(path, original.size() - 100);
  const std::string truncated = ReadFileBytes(path);
  EXPECT_FALSE(engine.Compact());
  EXPECT_FALSE(engine.SavePackageToFile(dir.file("copy.qtp"), false));
  EXPECT_FALSE(engine.SavePackageToFile(path, true));
  // A failed rewrite leaves the shortened file exactly as it was and does not put a partial result
  // in its place.
  EXPECT_EQ(ReadFileBytes(path), truncated);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "copy.qtp"));
  EXPECT_EQ(EntriesIn(dir), 1u);
  // The engine still has the package open as before.
  EXPECT_EQ(engine.FileName, path);
  EXPECT_NE(engine.RootFolder->FindFile("victim"), nullptr);
}

TEST_F(PackageRewrite, FolderWhereTheTemporaryFileGoesFailsEveryDiskWrite) {
  std::filesystem::create_directory(dir.path() / "blocked");
  WriteFileBytes(dir.path() / "out.bin", "existing");
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageFile(path));
  // The namer gives the path of an existing folder whatever its arguments are, so no temporary
  // file can be opened and each write fails before reaching its target. It must be set before the
  // calls below.
  engine.TempNamer = [this](const std::string&, int) { return dir.file("blocked"); };
  ASSERT_TRUE(engine.RootFolder->RemoveFile("readme"));
  EXPECT_FALSE(engine.Compact());
  EXPECT_FALSE(engine.SavePackageToFile(path, true));
  EXPECT_FALSE(engine.SavePackageToFile(dir.file("copy.qtp"), false));
  EXPECT_FALSE(engine.RootFolder->ExtractToFile("victim", dir.file("out.bin")));
  // Creating a package over the open one has to fail in the same way, without closing what is
  // open.
  EXPECT_FALSE(engine.CreatePackage(path));
  EXPECT_EQ(ReadFileBytes(path), original);
  EXPECT_EQ(ReadFileBytes(dir.path() / "out.bin"), "existing");
  EXPECT_EQ(EntriesIn(dir), 3u);  // package, blocked, out.bin
  // The open package is unchanged, the removal still pending.
  EXPECT_EQ(engine.FileName, path);
  EXPECT_EQ(engine.RootFolder->FindFile("readme"), nullptr);
  EXPECT_NE(engine.RootFolder->FindFile("victim"), nullptr);
}

TEST_F(PackageRewrite, ExtractToFileReplacesOnlyOnSuccess) {
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageFile(path));
  const std::string target = dir.file("out.bin");
  // An absent record creates nothing and touches nothing.
  EXPECT_FALSE(engine.RootFolder->ExtractToFile("absent", target));
  EXPECT_FALSE(std::filesystem::exists(target));
  WriteFileBytes(target, "existing");
  EXPECT_FALSE(engine.RootFolder->ExtractToFile("absent", target));
  EXPECT_EQ(ReadFileBytes(target), "existing");
  // A read-only file is replaced.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read);
  ASSERT_TRUE(engine.RootFolder->ExtractToFile("victim", target));
  EXPECT_EQ(ReadFileBytes(target), kFiles[1].content);
  // The package and out.bin, so no temporary file is left.
  EXPECT_EQ(EntriesIn(dir), 2u);
  // Truncated data leaves the existing file as it was.
  std::filesystem::resize_file(path, original.size() - 10);
  // The data of icon come last in the package, so taking 10 bytes off the end cuts into them.
  EXPECT_FALSE(engine.FindFolderByPath("textures\\small")->ExtractToFile("icon", target));
  EXPECT_EQ(ReadFileBytes(target), kFiles[1].content);
  EXPECT_EQ(EntriesIn(dir), 2u);
}

TEST_F(PackageRewrite, CreatePackageReplacesAnExistingFile) {
  TFileEngine engine;
  ASSERT_TRUE(engine.CreatePackage(path));
  // An empty package takes 46 bytes, so nothing of the old content remains.
  EXPECT_EQ(std::filesystem::file_size(path), 46u);
  EXPECT_EQ(engine.RootFolder->Files.Count(), 0);
  EXPECT_EQ(EntriesIn(dir), 1u);
}

// Packages whose records promise more than their bytes hold.
struct DamageCase {
  // The real content is always 10000 bytes, so a larger contentSize promises data that do not
  // exist. The name becomes part of the test name.
  const char* name;
  uint8_t code;
  int64_t contentSize;
  int64_t storedCut;  // bytes taken off the stored size
};

class DamagedRecord : public testing::TestWithParam<DamageCase> {};

// Builds the package twice, first to measure the directory and then with the real offset. The
// stored bytes are appended in full even when storedCut is set, so the record ends early while the
// package itself opens normally.
TEST_P(DamagedRecord, ExtractionReportsFalseWithoutHanging) {
  const std::string content = SampleContent(10000, 4);
  const std::string stored = GetParam().code == 0 ? content : ZCompressBytes(content, 9);
  std::string package = test::PackageWithRoot(test::FolderRecord(
      "", {test::FileRecord("f", GetParam().contentSize, 0, static_cast<int64_t>(stored.size()) - GetParam().storedCut, GetParam().code)}, {}));
  const int64_t offset = static_cast<int64_t>(package.size());
  package = test::PackageWithRoot(test::FolderRecord(
      "", {test::FileRecord("f", GetParam().contentSize, offset, static_cast<int64_t>(stored.size()) - GetParam().storedCut, GetParam().code)}, {}));
  package += stored;
  TMemoryStream stream(package);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&stream, false));
  TMemoryStream dest;
  EXPECT_FALSE(engine.RootFolder->ExtractFileByName("f", &dest));
  // On failure the caller's string must keep its value and not receive the part that could be
  // read.
  std::string text = "unchanged";
  EXPECT_FALSE(engine.RootFolder->ReadFileAsString("f", text));
  EXPECT_EQ(text, "unchanged");
}

// The first case hides the last 20 compressed bytes, the second claims one byte more than the
// stream yields, and the third claims 2^40 bytes, so the extraction must stop when the data end
// and not trust the claim.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecord,
    testing::Values(DamageCase{"compressedCut", 3, 10000, 20},
                    DamageCase{"compressedClaimsMore", 3, 10001, 0},
                    DamageCase{"compressedHugeContent", 3, int64_t{1} << 40, 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PackageExtract, ZeroStoredBytesEndAtOnce) {
  // A compressed record without stored bytes, and a stored one: nothing to read.
  const std::string package = test::PackageWithRoot(
      test::FolderRecord("", {test::FileRecord("packed", 100, 0, 0, 3), test::FileRecord("plain", 0, 0, 0, 0)}, {}));
  TMemoryStream stream(package);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&stream, false));
  // Both extractions share this stream, so its final size of 0 also shows that the failed one
  // wrote nothing.
  TMemoryStream dest;
  EXPECT_FALSE(engine.RootFolder->ExtractFileByName("packed", &dest));
  EXPECT_TRUE(engine.RootFolder->ExtractFileByName("plain", &dest));
  EXPECT_EQ(dest.Size(), 0);
}

TEST(PackageExtract, DamagedZlibStreamRaises) {
  // As above, this build only measures where the stored bytes will start; the name and the 6
  // stored bytes stay the same in the second.
  std::string package = test::PackageWithRoot(test::FolderRecord("", {test::FileRecord("f", 100, 0, 6, 3)}, {}));
  const int64_t offset = static_cast<int64_t>(package.size());
  package = test::PackageWithRoot(test::FolderRecord("", {test::FileRecord("f", 100, offset, 6, 3)}, {}));
  package += std::string("\x78\x9C\xFF\xFF\xFF\xFF", 6);
  TMemoryStream stream(package);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&stream, false));
  TMemoryStream dest;
  // Data that end too early give false, but a zlib header followed by an invalid block raises
  // EZlibError, so callers must be ready for both.
  EXPECT_THROW(engine.RootFolder->ExtractFileByName("f", &dest), EZlibError);
}

}  // namespace
}  // namespace qorvex
