/*
 * Exercises a search that lists a folder's files by extension, with switches for filtering,
 * entering subfolders and returning full paths. The fixture builds a real tree in a temporary
 * directory: File adds to it through ordinary paths, and Find searches it through the backslash
 * form of the same root. Results are compared as whole lists, so their order counts as well as
 * their content.
 */
#include "platform/file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/disk_path.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class FileSearchTest : public ::testing::Test {
 protected:
  // Expected full paths are built by appending names to Root, so it carries the trailing
  // backslash.
  void SetUp() override { Root = SystemPath(Tree.path()) + '\\'; }
  void File(const fs::path& Name) {
    // Creates missing parent folders first, so a name such as "Art/Deep/g.QTP" needs no
    // preparation.
    fs::create_directories((Tree.path() / Name).parent_path());
    test::WriteFileBytes(Tree.path() / Name, "x");
  }
  Names Find(bool Filter, bool Recurse, bool WithPath) const {
    return FindFilesByExtension(Root, ".qtp", Filter, Recurse, WithPath);
  }

  test::TempDir Tree;
  std::string Root;
};

TEST_F(FileSearchTest, ExtensionCasesAndPlaces) {
  for (const char* Name : {"a.qtp", "b.QTP", "c.qTp", "d.qtp.bak", "qtp", ".x.qtp", "e.txt", "Art/f.qtp",
                           "Art/Deep/g.QTP", ".cache/h.qtp", "z.qtp"}) {
    File(Name);
  }
  const std::string A = Root + "Art\\";
  // Files and folders sort together in byte order: "." before "Art" before "a", and inside Art
  // "Deep" before "f.qtp". The folder .cache is not entered, although the file .x.qtp is listed.
  EXPECT_EQ(Find(true, true, true),
            (Names{Root + ".x.qtp", A + "Deep\\g.QTP", A + "f.qtp", Root + "a.qtp", Root + "b.QTP",
                   Root + "c.qTp", Root + "z.qtp"}));
  EXPECT_EQ(Find(true, false, false), (Names{".x.qtp", "a.qtp", "b.QTP", "c.qTp", "z.qtp"}));
  // Without the filter the extension plays no part, so e.txt and qtp appear too; folders are still
  // left out.
  EXPECT_EQ(Find(false, false, false),
            (Names{".x.qtp", "a.qtp", "b.QTP", "c.qTp", "d.qtp.bak", "e.txt", "qtp", "z.qtp"}));
}

TEST_F(FileSearchTest, ALinkCycleIsEnteredOnce) {
  File("Sub/a.qtp");
  fs::create_directory_symlink("..", Tree.path() / "Sub" / "Up");
  fs::create_directory_symlink(Tree.path() / "Sub", Tree.path() / "Alias");
  File("b.qtp");
  // Alias and Sub are one folder, and Up leads back to the root. Alias sorts first, so a.qtp is
  // reported under it, and Sub is passed over as already entered. Without that rule the search
  // would go round through Up.
  EXPECT_EQ(Find(true, true, true), (Names{Root + "Alias\\a.qtp", Root + "b.qtp"}));
}

TEST_F(FileSearchTest, OnlyRegularFilesAreTaken) {
  ASSERT_EQ(mkfifo((Tree.path() / "f.qtp").c_str(), 0600), 0);
  File("real.qtp");
  fs::create_symlink("real.qtp", Tree.path() / "link.qtp");
  fs::create_symlink("missing.qtp", Tree.path() / "dangling.qtp");
  // A link counts by what it points to: link.qtp leads to a regular file and is taken,
  // dangling.qtp leads nowhere. The FIFO has the right extension but is no regular file.
  EXPECT_EQ(Find(true, true, false), (Names{"link.qtp", "real.qtp"}));
}

TEST_F(FileSearchTest, NamesThatAreNo1252TextAreSkipped) {
  File("\xE2\x82\xAC.qtp");  // the euro sign in UTF-8, kept
  File("\xFF\xFE.qtp");      // no UTF-8, so no system name
  // The three UTF-8 bytes of the euro sign come back as the single Windows-1252 byte 80.
  EXPECT_EQ(Find(true, false, false), (Names{"\x80.qtp"}));
}

TEST_F(FileSearchTest, AMissingFolderGivesNoFile) {
  EXPECT_TRUE(FindFilesByExtension(Root + "none\\", ".qtp", true, true, true).empty());
  EXPECT_TRUE(FindFilesByExtension(Root + "none\\", ".qtp", false, false, false).empty());
}

TEST_F(FileSearchTest, AnUnreadableSubFolderIsSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  File("Locked/a.qtp");
  File("b.qtp");
  fs::permissions(Tree.path() / "Locked", fs::perms::none);
  const Names Found = Find(true, true, false);
  // Access returns before the test ends, because an ordinary user cannot empty a folder that has
  // no permissions.
  fs::permissions(Tree.path() / "Locked", fs::perms::owner_all);
  EXPECT_EQ(Found, (Names{"b.qtp"}));
}

}  // namespace
}  // namespace qorvex
