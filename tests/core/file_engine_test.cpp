// TFileEngine operations: look-ups, adding, removing, extracting, opening and access rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/file_engine.h"
#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::PackedFile;
using test::ReadFileBytes;
using test::SampleContent;
using test::TempDir;
using test::WriteFileBytes;

struct PathCase {
  const char* name;
  const char* path;
  const char* expected;  // folder name, "<root>", or nullptr for none
};

// The folder tree is built anew for each case, so the cases do not depend on each other.
class FindFolderByPath : public testing::TestWithParam<PathCase> {};

TEST_P(FindFolderByPath, ResolvesFromTheRoot) {
  TFileEngine engine;
  TFolderListEntry* textures = nullptr;
  // The three-argument AddFolder hands back the new folder through its last parameter, which is
  // how the tests reach it to fill it.
  ASSERT_TRUE(engine.RootFolder->AddFolder("textures", 1.0, textures));
  ASSERT_TRUE(textures->AddFolder("Image1", 1.0));
  // Both spellings exist side by side, so a look-up that ignored case could return the wrong one
  // and the name check would show it.
  ASSERT_TRUE(textures->AddFolder("image1", 1.0));
  // Look-ups never start at the current folder.
  engine.SetCurrentFolder(textures);
  const TFolderListEntry* found = engine.FindFolderByPath(GetParam().path);
  if (!GetParam().expected) {
    EXPECT_EQ(found, nullptr);
  } else if (std::string(GetParam().expected) == "<root>") {
    EXPECT_EQ(found, engine.RootFolder.get());
  } else {
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, GetParam().expected);
    EXPECT_NE(found, engine.RootFolder.get());
  }
}

// One leading and one trailing backslash are dropped, which makes a lone backslash the root. A
// doubled one in the middle is kept and asks for a folder with an empty name; this tree has none,
// so the result is null.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindFolderByPath,
    testing::Values(PathCase{"empty", "", "<root>"}, PathCase{"backslash", "\\", "<root>"},
                    PathCase{"plain", "textures\\Image1", "Image1"},
                    PathCase{"leadingAndTrailing", "\\textures\\Image1\\", "Image1"},
                    PathCase{"caseMatters", "textures\\image1", "image1"},
                    PathCase{"caseMissing", "Textures\\Image1", nullptr},
                    PathCase{"doubleSeparator", "textures\\\\Image1", nullptr},
                    PathCase{"missing", "textures\\nothing", nullptr},
                    PathCase{"oneLevel", "textures", "textures"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The path splits into "textures", an empty name and "Image1". Checking the parent proves that the
// walk went through the unnamed folder and did not skip the empty part.
TEST(FileEngine, DoubleSeparatorFindsFolderWithEmptyName) {
  TFileEngine engine;
  TFolderListEntry* textures = nullptr;
  TFolderListEntry* unnamed = nullptr;
  ASSERT_TRUE(engine.RootFolder->AddFolder("textures", 1.0, textures));
  ASSERT_TRUE(textures->AddFolder("", 1.0, unnamed));
  ASSERT_TRUE(unnamed->AddFolder("Image1", 1.0));
  const TFolderListEntry* found = engine.FindFolderByPath("textures\\\\Image1");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Parent, unnamed);
}

TEST(FileEngine, CurrentFolderFallsBackToRoot) {
  TFileEngine engine;
  TFolderListEntry* sub = nullptr;
  ASSERT_TRUE(engine.RootFolder->AddFolder("sub", 1.0, sub));
  engine.SetCurrentFolder(engine.FindFolderByPath("sub"));
  EXPECT_EQ(engine.GetCurrentFolder(), sub);
  // The look-up yields null here, and SetCurrentFolder takes null as the root, so a failed look-up
  // does not leave the previous folder selected.
  engine.SetCurrentFolder(engine.FindFolderByPath("missing"));
  EXPECT_EQ(engine.GetCurrentFolder(), engine.RootFolder.get());
}

// ClearFolders destroys the folders below it, so a current folder among them would be left as a
// dangling pointer. The selection moves to the root only in that case; clearing an unrelated
// folder, or the children of the current one, leaves it alone.
TEST(FileEngine, ClearingTheCurrentFoldersAncestorSelectsTheRoot) {
  TFileEngine engine;
  TFolderListEntry* a = nullptr;
  TFolderListEntry* b = nullptr;
  TFolderListEntry* other = nullptr;
  ASSERT_TRUE(engine.RootFolder->AddFolder("a", 1.0, a));
  ASSERT_TRUE(a->AddFolder("b", 1.0, b));
  ASSERT_TRUE(engine.RootFolder->AddFolder("other", 1.0, other));
  engine.SetCurrentFolder(b);
  other->ClearFolders();  // unrelated
  EXPECT_EQ(engine.GetCurrentFolder(), b);
  engine.SetCurrentFolder(a);
  a->ClearFolders();      // the current folder itself stays
  EXPECT_EQ(engine.GetCurrentFolder(), a);
  // The earlier b was destroyed by the clear, so the pointer has to be filled again before it is
  // used.
  ASSERT_TRUE(a->AddFolder("b", 1.0, b));
  engine.SetCurrentFolder(b);
  // The result counts direct children only: a and other make 2, although b goes with its parent.
  EXPECT_EQ(engine.RootFolder->ClearFolders(), 2);
  EXPECT_EQ(engine.GetCurrentFolder(), engine.RootFolder.get());
}

// Files and folders of one folder share a single set of names, compared with case. A backslash is
// refused because paths use it as the separator.
TEST(FileEngine, NamesAreCheckedWhenAdding) {
  TFileEngine engine;
  test::FillEngine(engine, {{"", "file", "x", 3}, {"sub", "inner", "y", 3}});
  TFolderListEntry& root = *engine.RootFolder;
  TMemoryStream content(std::string_view("data"));
  EXPECT_FALSE(root.AddFileFromStream(&content, "a\\b", 0.0, 3));
  EXPECT_FALSE(root.AddFileFromStream(&content, "sub", 0.0, 3));    // a folder's name
  EXPECT_FALSE(root.AddFileFromStream(&content, "file", 0.0, 3));   // taken
  EXPECT_FALSE(root.AddFileFromStream(&content, "", 0.0, 3));
  EXPECT_FALSE(root.AddFileFromStream(nullptr, "new", 0.0, 3));
  EXPECT_FALSE(root.AddFolder("file", 1.0));                        // a file's name
  EXPECT_FALSE(root.AddFolder("sub", 1.0));
  EXPECT_TRUE(root.AddFileFromStream(&content, "File", 0.0, 3));    // case differs
  EXPECT_TRUE(root.AddFolder("Sub", 1.0));
  // Only the two accepted additions count: "file" and "File", "sub" and "Sub". The refused calls
  // left no entries behind.
  EXPECT_EQ(root.Files.Count(), 2);
  EXPECT_EQ(root.Folders.Count(), 2);
}

TEST(FileEngine, AddFolderStampsZeroDateWithNow) {
  TFileEngine engine;
  TFolderListEntry* folder = nullptr;
  // A date of zero is replaced by the current time, so only a lower bound can be checked.
  ASSERT_TRUE(engine.RootFolder->AddFolder("now", 0.0, folder));
  EXPECT_GT(folder->Date, 45000.0);  // after 2023
  EXPECT_EQ(folder->Engine, &engine);
  EXPECT_EQ(folder->Parent, engine.RootFolder.get());
}

// With false as its second argument OpenPackageStream works on the caller's stream itself. Access
// stays acClosed although the open succeeds and the package can be read, so adding is refused and
// the lent bytes remain as they were.
TEST(FileEngine, AddingToLentPackageFails) {
  const std::string package = test::BuildPackage({{"", "a", "A", 0}});
  TMemoryStream lent(package);
  TFileEngine borrowed;
  ASSERT_TRUE(borrowed.OpenPackageStream(&lent, false));
  EXPECT_EQ(borrowed.Access, TFileEngine::acClosed);
  TMemoryStream content(std::string_view("data"));
  EXPECT_FALSE(borrowed.RootFolder->AddFileFromStream(&content, "new", 0.0, 3));
  EXPECT_EQ(lent.Bytes(), package);
}

TEST(FileEngine, FileWithoutWriteRightsOpensReadOnlyAndRefusesAdding) {
  TempDir dir;
  const std::string path = dir.file("p.qtp");
  WriteFileBytes(path, test::BuildPackage({{"", "a", "A", 0}}));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  // A user such as root can write despite the file mode; the open would then not be read-only, so
  // the test is skipped.
  if (::access(path.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore file modes";
  TFileEngine readOnly;
  ASSERT_TRUE(readOnly.OpenPackageFile(path));
  EXPECT_EQ(readOnly.Access, TFileEngine::acReadOnly);
  TMemoryStream content(std::string_view("data"));
  EXPECT_FALSE(readOnly.RootFolder->AddFileFromStream(&content, "new", 0.0, 3));
}

TEST(FileEngine, ReadOnlyFileDescriptorRefusesAdding) {
  // Independent of the user's rights: a package opened from a read-only stream.
  TempDir dir;
  const std::string path = dir.file("p.qtp");
  WriteFileBytes(path, test::BuildPackage({{"", "a", "A", 0}}));
  // The file itself is writable here; it is the mode of this stream that must make the addition
  // fail.
  TFileStream file(path, TFileMode::fmOpenRead);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&file, false));
  TMemoryStream content(std::string_view("data"));
  EXPECT_FALSE(engine.RootFolder->AddFileFromStream(&content, "new", 0.0, 3));
}

// Adding appends the content to the file but leaves the stored directory as it was, and destroying
// the engine does not write it either. A reopened package therefore lists just "old", and the
// added folder is gone too.
TEST(FileEngine, AddedFileWithoutCompactIsNotInReopenedDirectory) {
  TempDir dir;
  const std::string path = dir.file("p.qtp");
  WriteFileBytes(path, test::BuildPackage({{"", "old", "OLD", 0}}));
  const auto sizeBefore = std::filesystem::file_size(path);
  {
    // The inner scope destroys the engine, so the file is closed before its size is measured and
    // it is opened again.
    TFileEngine engine;
    ASSERT_TRUE(engine.OpenPackageFile(path));
    TMemoryStream content(SampleContent(1000, 1));
    ASSERT_TRUE(engine.RootFolder->AddFileFromStream(&content, "new", 0.0, 3));
    ASSERT_TRUE(engine.RootFolder->AddFolder("folder", 1.0));
    EXPECT_NE(engine.RootFolder->FindFile("new"), nullptr);
  }
  EXPECT_GT(std::filesystem::file_size(path), sizeBefore);  // the bytes were appended at once
  TFileEngine reopened;
  ASSERT_TRUE(reopened.OpenPackageFile(path));
  EXPECT_EQ(reopened.RootFolder->Files.Count(), 1);
  EXPECT_EQ(reopened.RootFolder->FindFile("new"), nullptr);
  EXPECT_EQ(reopened.RootFolder->Folders.Count(), 0);
}

TEST(FileEngine, AddConsumesSourceFromItsPosition) {
  TFileEngine engine;
  test::FillEngine(engine, {});
  // Code 0 stores the bytes as they are and code 3 compresses them; both must start at the
  // source's position.
  for (uint8_t code : {0, 3}) {
    TMemoryStream content(std::string_view("skipTHE REST"));
    content.SetPosition(4);
    const std::string name = "f" + std::to_string(code);
    ASSERT_TRUE(engine.RootFolder->AddFileFromStream(&content, name, 0.0, code));
    // The source holds 12 bytes and starts at position 4, so 8 remain. ContentSize is the unpacked
    // length, the same for both codes.
    EXPECT_EQ(engine.RootFolder->FindFile(name)->ContentSize, 8);
    std::string text;
    ASSERT_TRUE(engine.RootFolder->ReadFileAsString(name, text));
    EXPECT_EQ(text, "THE REST");
  }
}

TEST(FileEngine, RemoveAndClear) {
  TFileEngine engine;
  test::FillEngine(engine, {{"", "a", "A", 0}, {"", "b", "B", 0}, {"x", "c", "C", 0}, {"y", "d", "D", 0}});
  TFolderListEntry& root = *engine.RootFolder;
  EXPECT_TRUE(root.RemoveFile("a"));
  EXPECT_FALSE(root.RemoveFile("a"));
  EXPECT_FALSE(root.Files.Delete(5));
  // Each clear returns how many entries it removed: one file, since "a" is already gone, then the
  // two folders x and y.
  EXPECT_EQ(root.ClearFiles(), 1);
  EXPECT_EQ(root.ClearFolders(), 2);
  EXPECT_EQ(root.Files.Count() + root.Folders.Count(), 0);
}

TEST(FileEngine, ListsRefuseTheSameObjectTwice) {
  TFileEngine engine;
  TFileList& files = engine.RootFolder->Files;
  auto entry = std::make_unique<TFileListEntry>();
  entry->Name = "x";
  // Keep the raw pointer before the call: Add receives the unique_ptr itself, so entry cannot be
  // relied on to hold the object afterwards.
  TFileListEntry* raw = entry.get();
  ASSERT_TRUE(files.Add(entry));
  // Adding also links the entry to the folder that owns the list.
  EXPECT_EQ(raw->Folder, engine.RootFolder.get());
  EXPECT_EQ(files.IndexOf(raw), 0);
  EXPECT_EQ(files.GetEntry(1), nullptr);
  EXPECT_EQ(files.GetEntry(-1), nullptr);
  EXPECT_EQ(files.IndexOfName("y"), -1);
}

// Records how a destination was written to.
class RecordingStream : public TMemoryStream {
 public:
  // Note the requested size first, then let the memory stream store the bytes, so that content and
  // chunk sizes can both be checked.
  int64_t Write(const void* buffer, int64_t count) override {
    writes.push_back(count);
    return TMemoryStream::Write(buffer, count);
  }
  std::vector<int64_t> writes;
};

TEST(FileEngine, StoredFileExtractsInChunksOfAtMost256K) {
  TFileEngine engine;
  const std::string content = SampleContent(300000, 9);
  test::FillEngine(engine, {{"", "big", content, 0}});
  RecordingStream dest;
  ASSERT_TRUE(engine.RootFolder->ExtractFileByName("big", &dest));
  // 262144 bytes is 256 K; the rest of the 300000 is 37856, written as a shorter last chunk.
  EXPECT_EQ(dest.writes, (std::vector<int64_t>{262144, 37856}));
  EXPECT_EQ(dest.Bytes(), content);
}

TEST(FileEngine, CompressedFileExtractionStopsAtContentSize) {
  TFileEngine engine;
  const std::string content = SampleContent(600000, 3);
  // A second file follows the compressed one, so reading beyond its end would bring foreign bytes
  // into the result.
  test::FillEngine(engine, {{"", "big", content, 3}, {"", "after", "AFTER", 0}});
  TMemoryStream dest;
  dest.WriteBuffer("prefix", 6);  // extraction writes at the destination's position
  ASSERT_TRUE(engine.RootFolder->ExtractFileByIndex(0, &dest));
  EXPECT_EQ(dest.Bytes(), "prefix" + content);
  EXPECT_EQ(dest.Position(), dest.Size());
  // The package has two files, so index 2 is the first one out of range.
  EXPECT_FALSE(engine.RootFolder->ExtractFileByIndex(2, &dest));
  EXPECT_FALSE(engine.RootFolder->ExtractFileByName("none", &dest));
  EXPECT_FALSE(engine.RootFolder->ExtractFile(nullptr, &dest));
  EXPECT_FALSE(engine.RootFolder->ExtractFile(engine.RootFolder->FindFile("big"), nullptr));
}

// The limit is inclusive and is compared with the unpacked size: 5000 bytes fail at 4999 and pass
// at 5000. It covers stored and compressed files, and memory streams as well as strings.
TEST(FileEngine, ExtractionLimitIntoMemory) {
  TFileEngine engine;
  test::FillEngine(engine, {{"", "packed", SampleContent(5000, 1), 3}, {"", "plain", SampleContent(5000, 2), 0}});
  engine.MemoryExtractLimit = 4999;
  for (const char* name : {"packed", "plain"}) {
    std::string text = "unchanged";
    EXPECT_FALSE(engine.RootFolder->ReadFileAsString(name, text)) << name;
    // A refused read must leave the caller's string as it was.
    EXPECT_EQ(text, "unchanged");
    TMemoryStream memory;
    EXPECT_FALSE(engine.RootFolder->ExtractFileByName(name, &memory)) << name;
  }
  engine.MemoryExtractLimit = 5000;
  std::string text;
  EXPECT_TRUE(engine.RootFolder->ReadFileAsString("packed", text));
  EXPECT_EQ(text.size(), 5000u);
}

TEST(FileEngine, OpeningATextFileFailsAndStaysClosed) {
  TempDir dir;
  const std::string good = dir.file("good.qtp");
  WriteFileBytes(good, test::BuildPackage({{"", "a", "A", 0}}));
  WriteFileBytes(dir.path() / "text.txt", "This is a plain text file, not a package.\n");
  TFileEngine engine;
  // Open a valid package first, so the failure below has something to discard. The engine ends up
  // closed with an empty directory; it does not go back to the earlier package.
  ASSERT_TRUE(engine.OpenPackageFile(good));
  EXPECT_FALSE(engine.OpenPackageFile(dir.file("text.txt")));
  EXPECT_EQ(engine.Stream, nullptr);
  EXPECT_EQ(engine.Access, TFileEngine::acClosed);
  EXPECT_TRUE(engine.FileName.empty());
  EXPECT_EQ(engine.RootFolder->Files.Count(), 0);
  EXPECT_FALSE(engine.OpenPackageFile(dir.file("missing.qtp")));
  EXPECT_FALSE(engine.OpenPackageFile(dir.path().string()));  // a folder
  // Opening a fifo for reading waits for a writer, and none comes here, so the engine has to
  // reject it without such a wait.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(engine.OpenPackageFile(dir.file("fifo")));     // would block forever
  EXPECT_FALSE(engine.OpenPackageStream(nullptr, false));
}

// The engine may be handed the very stream it owns. Passing false then must not give up ownership,
// or nobody would free the stream; passing true must finish the copy before the old stream is
// destroyed.
TEST(FileEngine, ReopeningOnItsOwnStreamKeepsIt) {
  TMemoryStream source(test::BuildPackage({{"", "a", "A", 0}}));
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&source, true));
  TStream* own = engine.Stream;
  // A package is read from the stream's current position, so rewind before each reopening.
  own->SetPosition(0);
  ASSERT_TRUE(engine.OpenPackageStream(own, false));
  EXPECT_EQ(engine.Stream, own);
  EXPECT_TRUE(engine.OwnsStream);
  std::string text;
  EXPECT_TRUE(engine.RootFolder->ReadFileAsString("a", text));
  own->SetPosition(0);
  ASSERT_TRUE(engine.OpenPackageStream(own, true));  // copies before letting the old one go
  EXPECT_TRUE(engine.RootFolder->ReadFileAsString("a", text));
}

// The header takes 18 bytes and is looked for at the current position, so the check succeeds at 2
// and fails at 0, where "xx" stands. With true the position returns to where it was; with false a
// successful check leaves it behind the header, at 20.
TEST(FileEngine, CheckHeaderRestoresPositionOnRequest) {
  const std::string package = test::BuildPackage({});
  TMemoryStream stream("xx" + package);
  stream.SetPosition(2);
  EXPECT_TRUE(TFileEngine::CheckHeader(&stream, true));
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_TRUE(TFileEngine::CheckHeader(&stream, false));
  EXPECT_EQ(stream.Position(), 2 + 18);
  stream.SetPosition(0);
  EXPECT_FALSE(TFileEngine::CheckHeader(&stream, true));
  EXPECT_EQ(stream.Position(), 0);
  // One byte short of a full header must fail, not read past the end.
  TMemoryStream shortStream(package.substr(0, 17));
  EXPECT_FALSE(TFileEngine::CheckHeader(&shortStream, false));
}

TEST(FileEngine, CopyOpensAnOwnedWritableCopy) {
  TMemoryStream source(test::BuildPackage({{"", "a", "A", 0}}));
  TFileEngine engine;
  // With true the engine works on its own copy, which is why it may write. The size check at the
  // end shows that the addition never reached the source.
  ASSERT_TRUE(engine.OpenPackageStream(&source, true));
  EXPECT_TRUE(engine.OwnsStream);
  EXPECT_EQ(engine.Access, TFileEngine::acReadWrite);
  TMemoryStream content(std::string_view("new"));
  ASSERT_TRUE(engine.RootFolder->AddFileFromStream(&content, "b", 0.0, 0));
  EXPECT_EQ(source.Size(), static_cast<int64_t>(test::BuildPackage({{"", "a", "A", 0}}).size()));
}

// The lent stream is declared outside the scope because it must outlive the engine, which only
// drops its pointer on closing. The first Close empties the directory; the second finds no stream
// and leaves the new folder in place.
TEST(FileEngine, CloseKeepsLentStreamAliveAndDirectoryWithoutStream) {
  TMemoryStream source(test::BuildPackage({{"", "a", "A", 0}}));
  {
    TFileEngine engine;
    ASSERT_TRUE(engine.OpenPackageStream(&source, false));
    engine.Close(true);
    EXPECT_EQ(engine.Stream, nullptr);
    EXPECT_EQ(engine.RootFolder->Files.Count(), 0);
    // Without a stream Close leaves the directory alone.
    ASSERT_TRUE(engine.RootFolder->AddFolder("kept", 1.0));
    engine.Close(true);
    EXPECT_EQ(engine.RootFolder->Folders.Count(), 1);
  }
  EXPECT_EQ(source.Size(), static_cast<int64_t>(source.Bytes().size()));  // still usable
}

// Folders added while no package is open wait in memory and become part of the package created
// next. If one is already open, its directory is discarded, so "maps" does not carry over to the
// second file.
TEST(FileEngine, CreatePackageWritesFoldersAddedWhileClosed) {
  TempDir dir;
  TFileEngine engine;
  ASSERT_TRUE(engine.RootFolder->AddFolder("maps", 1.0));
  ASSERT_TRUE(engine.CreatePackage(dir.file("new.qMp")));
  EXPECT_NE(engine.FindFolderByPath("maps"), nullptr);
  // With a package open, the new one starts empty.
  ASSERT_TRUE(engine.CreatePackage(dir.file("second.qMp")));
  EXPECT_EQ(engine.RootFolder->Folders.Count(), 0);
  // A package without entries takes 46 bytes, the 18 of the header among them.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "second.qMp"), 46u);
}

}  // namespace
}  // namespace qorvex
