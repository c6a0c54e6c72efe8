// Hostile and broken packages: every one opens or is refused cleanly, never reads outside the
// package, allocates by its claims or hangs.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::FileRecord;
using test::FolderRecord;
using test::ListOf;
using test::PackageHeader;
using test::PackageWithRoot;

// Builds broken packages from raw fields and records, opens them from memory and compares the
// outcome with what is expected: opened or refused, how many root records were kept, and whether
// the package counts as damaged. Small helpers write single numbers, nested folders and records
// with chosen sizes and offsets; the table of cases and the nesting test share one checking
// function. Other tests cut a package at each possible length, overwrite compressed bytes, or
// compare the wording of the reported fault. Being refused, being damaged and failing to extract
// are three separate outcomes here.
std::string Int16(int16_t value) {
  TMemoryStream stream;
  TStreamWriter(stream).WriteInt16(value);
  return std::string(stream.Bytes());
}

std::string Int32(int32_t value) {
  TMemoryStream stream;
  TStreamWriter(stream).WriteInt32(value);
  return std::string(stream.Bytes());
}

std::string Nested(int depth) {
  // The leaf counts as the first level, so the loop adds depth - 1 wrappers: a depth of 3 gives d,
  // d, leaf.
  std::string record = FolderRecord("leaf", {}, {});
  for (int i = 1; i < depth; ++i) record = FolderRecord("d", {}, {record});
  return record;
}

// Every record kept must lie inside the package.
void ExpectRecordsInside(const TFolderListEntry& folder, int64_t size) {
  for (int i = 0; i < folder.Files.Count(); ++i) {
    const TFileListEntry* entry = folder.Files.GetEntry(i);
    EXPECT_GE(entry->DataOffset, 0);
    EXPECT_GE(entry->StoredSize, 0);
    EXPECT_GE(entry->ContentSize, 0);
    // The bound is inclusive, since a record may end exactly at the package end.
    EXPECT_LE(entry->DataOffset + entry->StoredSize, size);
  }
  for (int i = 0; i < folder.Folders.Count(); ++i) ExpectRecordsInside(*folder.Folders.GetEntry(i), size);
}

// One package and its expected outcome. The name becomes part of the test name, so it must be
// unique and made of characters valid there. The counts are those of the root folder after
// opening, 0 if the package is refused. A case that leaves out damaged expects no damage to be
// reported.
struct MalformedCase {
  const char* name;
  std::string bytes;
  bool opens;
  int rootFiles;
  int rootFolders;
  bool damaged = false;  // what a reader that must not use a package in part sees
};

// Opens the bytes and compares the whole outcome. A refused package must leave no stream behind,
// yet RootFolder must still exist and be empty, because the counts are read through it in both
// situations.
void ExpectOpensOrIsRefusedCleanly(const MalformedCase& param) {
  TMemoryStream stream(param.bytes);
  TFileEngine engine;
  EXPECT_EQ(engine.OpenPackageStream(&stream, false), param.opens);
  EXPECT_EQ(engine.Stream != nullptr, param.opens);
  EXPECT_EQ(engine.RootFolder->Files.Count(), param.rootFiles);
  EXPECT_EQ(engine.RootFolder->Folders.Count(), param.rootFolders);
  EXPECT_EQ(engine.IsDamaged(), param.damaged) << engine.Damage;
  ExpectRecordsInside(*engine.RootFolder, stream.Size());
}

// The table runs under the prefixed suite name Cases/MalformedPackage, so the plain tests below
// can use the same name without clashing with this fixture.
class MalformedPackage : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedPackage, OpensOrIsRefusedCleanly) { ExpectOpensOrIsRefusedCleanly(GetParam()); }

const int64_t kMax = std::numeric_limits<int64_t>::max();
const std::string kData = "0123456789";
// A root holding the given file records, followed by kData; offsets count from there.
std::string WithData(const std::vector<std::string>& records, int64_t& dataOffset) {
  // The data begin right after the directory, so the length of the package without kData is their
  // offset. The caller needs it to build the real records.
  dataOffset = static_cast<int64_t>(PackageWithRoot(FolderRecord("", records, {})).size());
  return PackageWithRoot(FolderRecord("", records, {})) + kData;
}
// Makes a package with a single record whose offset is given relative to kData. With 10 stored
// bytes, a delta of 0 ends exactly at the package end and a delta of 1 runs one byte past it.
std::string OneRecord(int64_t content, int64_t offsetDelta, int64_t stored) {
  int64_t offset = 0;
  // A first build with zeros finds the data offset. The name must be the same in both builds, as
  // its length changes the size of the directory.
  WithData({FileRecord("f", 0, 0, 0, 0)}, offset);
  // kMax is a marker, not a distance: adding it to the offset would overflow here in the test. It
  // puts kMax - 1 in the record instead, so that offset plus 10 stored bytes overflows for the
  // reader.
  return WithData({FileRecord("f", content, offsetDelta == kMax ? kMax - 1 : offset + offsetDelta, stored, 0)}, offset);
}

// Writes the root record field by field, so that the file count can disagree with the records that
// follow it.
std::string RootWithCount(int32_t fileCount, const std::string& records) {
  return PackageHeader() + Int16(1) + Int16(1) + Int32(0) + std::string(8, '\0') + Int16(1) + Int32(fileCount) +
         records + ListOf({});
}

// Only a wrong or incomplete header is refused in this table. An unexpected version opens as empty
// without damage, and so does a negative count. A count or name length larger than the remaining
// bytes is damage, but records read before the end are kept, as in hugeFileCount with its one
// file. A content size beyond the data is no damage, because only the stored bytes must lie inside
// the package. In hugeFolderCount, substr(0, 20) keeps the root record up to its folder list,
// which is then replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPackage,
    testing::Values(
        MalformedCase{"emptyStream", "", false, 0, 0},
        MalformedCase{"wrongMagic", "\x0B" + PackageWithRoot(FolderRecord("", {}, {})).substr(1), false, 0, 0},
        MalformedCase{"wrongNameLength", PackageHeader().substr(0, 4) + "\x0C" + PackageHeader().substr(5), false, 0, 0},
        MalformedCase{"wrongName", PackageHeader().substr(0, 17) + "f", false, 0, 0},
        MalformedCase{"headerOnly", PackageHeader(), true, 0, 0, true},
        MalformedCase{"badDirectoryVersion", PackageHeader() + Int16(2) + FolderRecord("", {FileRecord("f", 0, 0, 0, 0)}, {}), true, 0, 0},
        MalformedCase{"badRootVersion", PackageHeader() + Int16(1) + FolderRecord("", {FileRecord("f", 0, 0, 0, 0)}, {}, 3), true, 0, 0},
        MalformedCase{"badFileVersion", PackageWithRoot(FolderRecord("", {FileRecord("", 0, 0, 0, 0, 2)}, {})), true, 0, 0},
        MalformedCase{"goodRecord", OneRecord(10, 0, 10), true, 1, 0},
        MalformedCase{"negativeContent", OneRecord(-1, 0, 10), true, 0, 0, true},
        MalformedCase{"negativeOffset", OneRecord(10, -1000000, 10), true, 0, 0, true},
        MalformedCase{"negativeStored", OneRecord(10, 0, -1), true, 0, 0, true},
        MalformedCase{"offsetPlusStoredOverflows", OneRecord(10, kMax, 10), true, 0, 0, true},
        MalformedCase{"storedPastEnd", OneRecord(10, 1, 10), true, 0, 0, true},
        MalformedCase{"contentLargerThanData", OneRecord(int64_t{1} << 50, 0, 10), true, 1, 0},
        MalformedCase{"hugeFileCount", RootWithCount(0x7FFFFFFF, FileRecord("f", 0, 0, 0, 0)), true, 1, 0, true},
        MalformedCase{"negativeFileCount", RootWithCount(-5, FileRecord("f", 0, 0, 0, 0)), true, 0, 0},
        MalformedCase{"hugeFolderCount", PackageWithRoot(FolderRecord("", {}, {}).substr(0, 20) + Int16(1) +
                                                         Int32(0x7FFFFFFF) + FolderRecord("x", {}, {})),
                      true, 0, 1, true},
        MalformedCase{"hugeNameCount", PackageWithRoot(FolderRecord("", {Int16(1) + Int32(0x7FFFFFF0) + "abc"}, {})),
                      true, 0, 0, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Built in the test, not in the table: the table is built in every run of the test program.
TEST(MalformedPackage, NestingDepthLimit) {
  // The root does not count towards the limit: 1000 levels below it open, and 1001 refuse the
  // whole package instead of keeping the upper part.
  for (const MalformedCase& param : {MalformedCase{"nested1000", PackageWithRoot(FolderRecord("", {}, {Nested(1000)})), true, 0, 1},
                                     MalformedCase{"nested1001", PackageWithRoot(FolderRecord("", {}, {Nested(1001)})), false, 0, 0}}) {
    SCOPED_TRACE(param.name);
    ExpectOpensOrIsRefusedCleanly(param);
  }
}

TEST(MalformedPackage, EveryTruncationOpensCleanly) {
  const std::vector<test::PackedFile> files = {
      {"", "stored", test::SampleContent(300, 1), 0},
      {"", "packed", test::SampleContent(2000, 2), 3},
      {"sub", "inner", test::SampleContent(50, 3), 1},
      {"sub\\deeper", "leaf", test::SampleContent(700, 4), 0},
      {"other", "empty", "", 3},
  };
  // Even the empty file has stored bytes, since compressing nothing still yields zlib framing.
  const std::string full = test::BuildPackage(files);
  for (size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    TMemoryStream stream(std::string_view(full).substr(0, length));
    TFileEngine engine;
    const bool opened = engine.OpenPackageStream(&stream, false);
    // The header is 18 bytes long. Shorter cuts are refused; from 18 on the package opens with
    // whatever records can still be read.
    EXPECT_EQ(opened, length >= 18);
    // The last stored bytes belong to a record, so every cut, in the directory or the data, is
    // damage; the whole package is sound.
    EXPECT_EQ(engine.IsDamaged(), opened && length < full.size()) << engine.Damage;
    ExpectRecordsInside(*engine.RootFolder, static_cast<int64_t>(length));
    // Whatever survived extracts to its original content.
    for (const auto& [path, content] : test::ExtractAll(engine)) {
      bool known = false;
      for (const auto& file : files) {
        // Path and content must match the same file, so the right content under a wrong path does
        // not count.
        known |= (file.folder.empty() ? "" : file.folder + "\\") + file.name == path && file.content == content;
      }
      EXPECT_TRUE(known) << path;
    }
    if (length == full.size()) {
      // Shorter cuts may lose files, so the number is checked only for the whole package.
      EXPECT_EQ(test::ExtractAll(engine).size(), files.size());
    }
  }
}

TEST(MalformedPackage, DamageNamesTheFirstFaultAndGoesWithTheNextOpen) {
  // The directory's size does not depend on the offsets it holds: the data follow it.
  const auto directory = [](int64_t offset) {
    return PackageWithRoot(FolderRecord(
        "", {}, {FolderRecord("sub", {FileRecord("ok", 2, offset, 2, 0), FileRecord("cut", 10, offset + 5, 10, 0)}, {})}));
  };
  // "ok" covers the first 2 of the 10 data bytes. "cut" starts at byte 5 and claims 10, so it
  // would end 5 bytes past the end.
  TMemoryStream damaged(directory(static_cast<int64_t>(directory(0).size())) + kData);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&damaged, false));
  EXPECT_EQ(engine.Damage, "the stored bytes of \"sub\\cut\" run past the end of the file");
  // The format's reading is kept: the sound record stays, the damaged one is dropped.
  EXPECT_EQ(engine.FindFolderByPath("sub")->Files.Count(), 1);

  TMemoryStream sound(test::BuildPackage({{"", "a", "content", 3}}));
  ASSERT_TRUE(engine.OpenPackageStream(&sound, false));
  EXPECT_FALSE(engine.IsDamaged());
}

TEST(MalformedPackage, ACorruptCompressedEntryDoesNotExtractWhole) {
  const std::string content = test::SampleContent(5000, 7);
  std::string bytes = test::BuildPackage({{"", "packed", content, 3}});
  TMemoryStream original(bytes);
  TFileEngine reader;
  ASSERT_TRUE(reader.OpenPackageStream(&original, false));
  // An intact copy is opened first, only to learn where the compressed bytes lie.
  const TFileListEntry* entry = reader.RootFolder->FindFile("packed");
  ASSERT_NE(entry, nullptr);
  // Bytes in the middle of the zlib stream overwritten: the directory stays sound.
  for (int64_t at = entry->DataOffset + entry->StoredSize / 3; at < entry->DataOffset + entry->StoredSize / 2; ++at) {
    bytes[static_cast<size_t>(at)] = static_cast<char>(at * 37);
  }
  TMemoryStream corrupt(bytes);
  TFileEngine engine;
  ASSERT_TRUE(engine.OpenPackageStream(&corrupt, false));
  // Damage concerns the directory and the bounds of its records, not the compressed content, so
  // this fault appears only on extraction.
  EXPECT_FALSE(engine.IsDamaged());
  TMemoryStream dest;
  // Corrupt data may end in a false result or in an EStreamError, depending on where decompression
  // notices it. Both are accepted; reporting success is not.
  bool whole = false;
  try {
    whole = engine.RootFolder->ExtractFileByName("packed", &dest);
  } catch (const EStreamError&) {
    whole = false;
  }
  EXPECT_FALSE(whole);
}

TEST(MalformedPackage, PackageFileFaultTellsNoPackageDamagedAndSound) {
  test::TempDir dir;
  const std::string full = test::BuildPackage({{"", "a", test::SampleContent(100, 1), 0}});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sound", full},
      {"cut", full.substr(0, full.size() - 1)},
      {"empty", ""},
      {"random", test::SampleContent(300, 9)},
  };
  std::vector<std::string> faults;
  for (const auto& [name, bytes] : cases) {
    const std::string file = dir.file(name + ".pkg");
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // PackageFileFault opens the file. Binary mode keeps line-end bytes from being translated.
    std::ofstream(file, std::ios::binary) << bytes;
    faults.push_back(PackageFileFault(file));
  }
  // The results stand in the order of the cases; an empty string means no fault.
  EXPECT_EQ(faults, (std::vector<std::string>{
                        "",
                        "it is damaged: the stored bytes of \"a\" run past the end of the file",
                        "it is not a package or cannot be read",
                        "it is not a package or cannot be read",
                    }));
  EXPECT_EQ(PackageFileFault(dir.file("missing.pkg")), "it is not a package or cannot be read");
}

}  // namespace
}  // namespace qorvex
