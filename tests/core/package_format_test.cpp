// The bytes of the package format: the empty package, record bounds, compression codes,
// round trips and the pre-order data area.
#include <gtest/gtest.h>

#include <map>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/zlib_stream.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::BuildPackage;
using test::ExtractAll;
using test::FileRecord;
using test::FolderRecord;
using test::PackageWithRoot;
using test::PackedFile;
using test::SampleContent;

// Checks packages byte by byte and through a second engine that reads what the first one wrote.
// Content goes into an engine or straight into package bytes through the fixture helpers, is saved
// to a memory stream, rewound and opened again, and then names, sizes, offsets and extracted text
// are compared. Hand-built records cover bounds that a normal save would not produce. The last
// tests pin down the layout: header, directory, then the stored bytes in pre-order without gaps.
TEST(PackageFormat, CreatedEmptyPackageIsTheFortySixByteExample) {
  test::TempDir dir;
  TFileEngine engine;
  ASSERT_TRUE(engine.CreatePackage(dir.file("empty.qtp")));
  // The lengths are given explicitly because the literals contain zero bytes, where a plain C
  // string would end. The header takes 5 + 13 = 18 bytes and the empty directory 8 + 8 + 12 = 28,
  // which makes 46.
  const std::string expected = std::string("\x0A\x3F\x00\x00\x0D", 5) + "QorvexPackage" +
                               std::string("\x01\x00\x01\x00\x00\x00\x00\x00", 8) + std::string(8, '\0') +
                               std::string("\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00", 12);
  ASSERT_EQ(expected.size(), 46u);
  EXPECT_EQ(test::ReadFileBytes(dir.path() / "empty.qtp"), expected);
  EXPECT_EQ(engine.Access, TFileEngine::acReadWrite);
  EXPECT_EQ(engine.FileName, dir.file("empty.qtp"));
}

TEST(PackageFormat, RecordEndingExactlyAtPackageEndIsKeptOneFurtherDropped) {
  // Two records point at the last 4 bytes; the second claims one byte more.
  const std::string root = FolderRecord("", {FileRecord("fits", 4, 0, 4, 0), FileRecord("over", 5, 0, 5, 0)}, {});
  std::string bytes = PackageWithRoot(root);
  // The first build, with offsets of 0, only serves to measure the directory. An offset takes the
  // same room whatever its value, so the second build has the same length and its records point at
  // the bytes appended after it.
  const int64_t dataOffset = static_cast<int64_t>(bytes.size());
  bytes = PackageWithRoot(FolderRecord(
      "", {FileRecord("fits", 4, dataOffset, 4, 0), FileRecord("over", 5, dataOffset, 5, 0)}, {}));
  bytes += "DATA";
  TMemoryStream stream(bytes);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&stream, false));
  // "fits" ends exactly at the package end and stays; "over" ends one byte later and is dropped
  // without the open failing.
  ASSERT_EQ(engine.RootFolder->Files.Count(), 1);
  std::string text;
  ASSERT_TRUE(engine.RootFolder->ReadFileAsString("fits", text));
  EXPECT_EQ(text, "DATA");
}

TEST(PackageFormat, EmptyFileStoredAndCompressed) {
  TFileEngine engine;
  test::FillEngine(engine, {{"", "plain", "", 0}, {"", "packed", "", 3}});
  const TFileListEntry* plain = engine.RootFolder->FindFile("plain");
  const TFileListEntry* packed = engine.RootFolder->FindFile("packed");
  EXPECT_EQ(plain->StoredSize, 0);
  EXPECT_EQ(plain->ContentSize, 0);
  // Compressing nothing still yields a few bytes of zlib framing, so the stored size is not 0
  // although the content size is. Code 3 matches compression level 9.
  EXPECT_EQ(packed->StoredSize, static_cast<int64_t>(ZCompressBytes("", 9).size()));
  EXPECT_EQ(packed->ContentSize, 0);
  for (const char* name : {"plain", "packed"}) {
    // The text starts out non-empty so that a read which succeeds without clearing it would be
    // noticed.
    std::string text = "unchanged";
    EXPECT_TRUE(engine.RootFolder->ReadFileAsString(name, text)) << name;
    EXPECT_EQ(text, "") << name;
  }
}

TEST(PackageFormat, UnknownCompressionCodeIsStoredBytes) {
  TFileEngine engine;
  test::FillEngine(engine, {{"", "seven", "raw content", 7}});
  const TFileListEntry* entry = engine.RootFolder->FindFile("seven");
  // "raw content" has 11 characters, so equal sizes mean that code 7 did not compress anything.
  EXPECT_EQ(entry->StoredSize, 11);
  TMemoryStream saved;
  engine.SaveToStream(&saved);
  // The stored bytes sit in the package as they are.
  EXPECT_NE(saved.Bytes().find("raw content"), std::string_view::npos);
  // Opening reads from the stream's current position, which the save has moved, so the stream is
  // rewound first.
  saved.SetPosition(0);
  TFileEngine reader;
  ASSERT_TRUE(reader.OpenPackageStream(&saved, false));
  std::string text;
  ASSERT_TRUE(reader.RootFolder->ReadFileAsString("seven", text));
  EXPECT_EQ(text, "raw content");
  // The unknown code itself survives the rewrite; it is not turned into 0.
  EXPECT_EQ(reader.RootFolder->FindFile("seven")->Compression, 7);
}

TEST(PackageFormat, RoundTripsCodesNestingEmptyFilesAndCaseDistinctNames) {
  const std::vector<PackedFile> files = {
      {"", "stored", SampleContent(70000, 1), 0},
      {"", "fast", SampleContent(70000, 2), 1},
      {"", "default", SampleContent(70000, 3), 2},
      {"", "max", SampleContent(300000, 4), 3},
      {"", "odd", SampleContent(1000, 5), 200},
      {"", "empty", "", 3},
      {"", "Max", "upper case twin", 0},
      {"textures", "Image1", SampleContent(5000, 6), 3},
      {"Textures", "Image1", "other folder", 3},
      {"textures\\deep\\deeper", "leaf", SampleContent(100, 7), 1},
  };
  TMemoryStream bytes(BuildPackage(files));
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&bytes, false));
  // The maps compare without regard to order but with regard to case, so "max" and "Max", or
  // "textures" and "Textures", would show up as a missing path if they were merged.
  std::map<std::string, std::string> expected, got;
  for (const auto& file : files) {
    // A root file gets its bare name; the separator is added only after a folder, as in the paths
    // that ExtractAll returns.
    expected[(file.folder.empty() ? "" : file.folder + "\\") + file.name] = file.content;
  }
  for (const auto& [path, content] : ExtractAll(engine)) got[path] = content;
  EXPECT_EQ(got, expected);
  EXPECT_EQ(engine.RootFolder->FindFile("odd")->Compression, 200);
  // Equal content alone would not show that code 3 compresses, so the stored size must also be
  // below half of the 300000 bytes.
  EXPECT_LT(engine.RootFolder->FindFile("max")->StoredSize, 300000 / 2);
}

// Offsets of every file in pre-order (a folder's files, then its sub-folders).
void CollectPreOrder(const TFolderListEntry& folder, std::vector<const TFileListEntry*>& out) {
  // The list borrows the entries from the engine, so it must not be used once that engine is gone
  // or has opened another package.
  for (int i = 0; i < folder.Files.Count(); ++i) out.push_back(folder.Files.GetEntry(i));
  for (int i = 0; i < folder.Folders.Count(); ++i) CollectPreOrder(*folder.Folders.GetEntry(i), out);
}

TEST(PackageFormat, RewrittenDataAreaIsContiguousPreOrderAfterTheDirectory) {
  // Files are added so that append order differs from pre-order.
  TFileEngine source;
  test::FillEngine(source, {{"b", "in_b", "BBBB", 0},
                            {"", "root1", "R1", 0},
                            {"a", "in_a", SampleContent(3000, 1), 3},
                            {"b\\c", "in_c", "CC", 0},
                            {"", "root2", "R2R2", 3}});
  TMemoryStream saved;
  source.SaveToStream(&saved);
  saved.SetPosition(0);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&saved, false));
  std::vector<const TFileListEntry*> order;
  CollectPreOrder(*engine.RootFolder, order);
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[0]->Name, "root1");
  // root2 holds index 1. Folder b precedes a because it was added first, and its sub-folder b\c is
  // finished before a begins, which leaves in_a at index 4.
  EXPECT_EQ(order[2]->Name, "in_b");
  EXPECT_EQ(order[4]->Name, "in_a");
  // The directory ends where the data begins: its size is the sum of its records.
  int64_t position = order[0]->DataOffset;
  for (const TFileListEntry* entry : order) {
    // An entry starts where the one before it ended: root1 stores 2 bytes, so root2 must begin 2
    // bytes further on.
    EXPECT_EQ(entry->DataOffset, position) << entry->Name;
    position += entry->StoredSize;
  }
  // Nothing may follow the last entry's stored bytes.
  EXPECT_EQ(position, saved.Size());
  // The directory takes exactly the space before the first data byte.
  TMemoryStream directoryOnly;
  TStreamWriter writer(directoryOnly);
  // Header and directory are written again on their own; if their length equals the first data
  // offset, there is no gap between directory and data.
  TFileEngine::WriteHeader(writer);
  engine.WriteDirectory(writer);
  EXPECT_EQ(directoryOnly.Size(), order[0]->DataOffset);
}

TEST(PackageFormat, RewritingKeepsStoredBytesAndMovesOffsets) {
  TFileEngine source;
  test::FillEngine(source, {{"", "a", SampleContent(40000, 1), 3}, {"", "b", SampleContent(500, 2), 0}});
  std::map<std::string, std::pair<int64_t, std::string>> before;
  // The cast is unchecked and relies on FillEngine having given the engine a memory stream.
  TMemoryStream* memory = static_cast<TMemoryStream*>(source.Stream);
  for (const char* name : {"a", "b"}) {
    const TFileListEntry* entry = source.RootFolder->FindFile(name);
    // The bytes are copied out of the stream before the save, together with the offset they had
    // then.
    before[name] = {entry->DataOffset, std::string(memory->Bytes().substr(static_cast<size_t>(entry->DataOffset),
                                                                          static_cast<size_t>(entry->StoredSize)))};
  }
  TMemoryStream saved;
  source.SaveToStream(&saved);
  saved.SetPosition(0);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&saved, false));
  for (const char* name : {"a", "b"}) {
    const TFileListEntry* entry = engine.RootFolder->FindFile(name);
    // The offset has to change while the stored bytes stay identical, so a rewrite must adjust the
    // directory and leave the compressed form as it was.
    EXPECT_NE(entry->DataOffset, before[name].first) << name;
    EXPECT_EQ(saved.Bytes().substr(static_cast<size_t>(entry->DataOffset), static_cast<size_t>(entry->StoredSize)),
              before[name].second)
        << name;
  }
}

}  // namespace
}  // namespace qorvex
