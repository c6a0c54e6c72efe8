/*
 * Checks lookups that find a directory entry whatever the case of its letters, through three entry
 * points: a directory path with UTF-8 names, a system-style folder string with Windows-1252 names,
 * and an open directory descriptor. Each test fills its own temporary directory, so the expected
 * matches depend only on the files created there.
 */
#include "platform/case_insensitive_lookup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/disk_path.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

TEST(CaseInsensitiveLookupTest, ExactFirstThenSmallestMatchInByteOrder) {
  test::TempDir dir;
  // Three names differ only in case, which needs a file system that keeps them apart. They let the
  // test tell an exact hit from a choice among several matches.
  for (const char* name : {"README.txt", "Readme.TXT", "readme.txt", "\xC3\x89t\xC3\xA9.ini"}) {
    test::WriteFileBytes(dir.path() / name, "x");
  }
  const struct {
    const char* name;
    std::optional<std::string> found;
  } cases[] = {
      {"Readme.TXT", "Readme.TXT"},                        // exact
      {"README.TXT", "README.txt"},                        // byte order: "REA" < "Rea" < "rea"
      {"\xC3\xA9t\xC3\xA9.INI", "\xC3\x89t\xC3\xA9.ini"},  // Windows-1252 letters fold
      {"missing.txt", std::nullopt},
      {"", std::nullopt},
      {"sub/readme.txt", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindEntryIgnoringCase(dir.path(), c.name), c.found) << c.name;
  }
  // A directory that does not exist gives no match, just like a missing file.
  EXPECT_EQ(FindEntryIgnoringCase(dir.path() / "none", "readme.txt"), std::nullopt);
}

TEST(CaseInsensitiveLookupTest, SystemFormFindsOnlyFilesByBareName) {
  test::TempDir dir;
  test::WriteFileBytes(dir.path() / "Bots.ini", "x");
  test::WriteFileBytes(dir.path() / "\xC3\x89t\xC3\xA9.qMd", "x");
  std::filesystem::create_directory(dir.path() / "Models");
  // This file does exist, so the empty result for "Models\m.qMd" comes from the separator in the
  // name and not from a missing file.
  test::WriteFileBytes(dir.path() / "Models" / "m.qMd", "x");
  // A match is returned as this string plus the name as spelled on disk, so the folder has to end
  // in a backslash.
  const std::string folder = SystemPath(dir.path()) + "\\";
  const struct {
    const char* name;
    std::optional<std::string> found;
  } cases[] = {
      {"BOTS.INI", folder + "Bots.ini"},
      {"\xC9T\xC9.QMD", folder + "\xC9t\xE9.qMd"},  // Windows-1252 names in and out
      {"Models", std::nullopt},                    // a folder
      {"Models\\m.qMd", std::nullopt},             // not a bare name
      {"..\\Bots.ini", std::nullopt},
      {"../Bots.ini", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FindFileIgnoringCase(folder, c.name), c.found) << c.name;
}

TEST(CaseInsensitiveLookupTest, DescriptorFormLeavesTheDescriptorUsable) {
  test::TempDir dir;
  test::WriteFileBytes(dir.path() / "Data.bin", "x");
  std::filesystem::create_directory(dir.path() / "Sub");
  const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Reading a directory moves the descriptor's position. The second round shows that a lookup
  // still sees every entry after earlier ones on the same descriptor.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(FindEntryIgnoringCase(fd, "data.BIN"), "Data.bin");
    EXPECT_EQ(FindEntryIgnoringCase(fd, "sub"), "Sub");
  }
  // fcntl gives -1 for a closed descriptor, so this shows both that fd is still open and that its
  // close-on-exec flag survived. Closing it remains the caller's job.
  EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC);
  close(fd);
}

}  // namespace
}  // namespace qorvex
