/*
 * Opens files by name through the script file sandbox in real temporary folders and checks the
 * result on disk as well as the returned values. The escape tests run with the sandbox's fallback
 * off and then forced on, and three of the four compare the outside of the folder before and
 * after. The other tests cover which folder belongs to the current script, how a map name becomes
 * a folder name, and the limits on bytes, entries and open files. The sandbox is shared, so tests
 * that switch it must switch it back.
 */
#include "scriptbindings/classes/script_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/folders.h"
#include "platform/disk_path.h"
#include "script/script_manager.h"
#include "script/script_tree.h"
#include "script_files_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

// Where a descriptor really points.
fs::path RealPathOf(const TScriptFile& File) {
  // The kernel shows a descriptor's real path as a link here, so a test sees the file that was
  // opened, with links followed, not the name that was asked for.
  return fs::read_symlink("/proc/self/fd/" + std::to_string(File.Fd()));
}

class ScriptFileEscapeTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ScriptFileSandbox().ForceFallback(GetParam()); }
  // The switch outlives the test; left on, it would put later tests of the same process into
  // fallback mode.
  void TearDown() override { ScriptFileSandbox().ForceFallback(false); }
  TScriptFileSandbox& sandbox = ScriptFileSandbox();
};

// Checks each row at two stages. Resolve judges the name alone, while OpenFile also judges what
// the name leads to, so a link out of the folder still gets a target and fails at the open.
TEST_P(ScriptFileEscapeTest, NamesStayInsideTheScriptFolder) {
  const bool fallback = GetParam();
  for (const test::EscapeRow& row : test::EscapeRows()) {
    for (const TScriptFileAccess access : {TScriptFileAccess::Read, TScriptFileAccess::Create}) {
      SCOPED_TRACE(testing::Message() << "name \"" << row.name << "\" create "
                                      << (access == TScriptFileAccess::Create));
      // Rebuilt for each name and access, because a Create can add or empty files and would change
      // the start of the next check.
      test::ScriptFolderFixture fixture;
      const auto outside = fixture.OutsideSnapshot();
      const TScriptFileResolution resolved = sandbox.Resolve(row.name, access);
      EXPECT_EQ(resolved.Target.has_value(), row.outcome != test::EscapeOutcome::RefusedName);
      if (!resolved.Target) {
        EXPECT_EQ(resolved.ErrorText(), "Permission denied");
      }
      const TScriptFileOpen open = sandbox.OpenFile(row.name, access);
      // A row that needs a link is refused in fallback mode even though the link stays inside.
      const bool opens = row.outcome == test::EscapeOutcome::Opens && !(fallback && row.linkInside);
      ASSERT_EQ(open.File != nullptr, opens);
      if (opens) {
        EXPECT_EQ(RealPathOf(*open.File), fixture.R() / row.inside);
        EXPECT_EQ(open.File->ReadOnly(), access == TScriptFileAccess::Read);
      }
      // The snapshot holds contents as well as paths, so a file outside that was added, removed or
      // emptied shows up here, after a refused open too.
      EXPECT_EQ(fixture.OutsideSnapshot(), outside);
    }
  }
}

TEST_P(ScriptFileEscapeTest, DeviceNamesArePlainFiles) {
  test::ScriptFolderFixture fixture;
  for (const char* name : {"CON", "NUL"}) {
    EXPECT_EQ(sandbox.OpenFile(name, TScriptFileAccess::Read).Error, ENOENT);
    const TScriptFileOpen made = sandbox.OpenFile(name, TScriptFileAccess::Create);
    ASSERT_NE(made.File, nullptr);
    EXPECT_TRUE(made.Created);
    EXPECT_EQ(RealPathOf(*made.File), fixture.R() / name);
  }
}

// The map lies outside the script folder, yet its full name can be opened for reading. Another
// file name behind the map's folder is looked up in the script folder instead.
TEST_P(ScriptFileEscapeTest, TheMapFileIsReadOnlyAndItsFolderMeansTheScriptFolder) {
  test::ScriptFolderFixture fixture;
  const auto outside = fixture.OutsideSnapshot();
  const std::string map = fixture.MapName();
  const TScriptFileOpen read = sandbox.OpenFile(map, TScriptFileAccess::Read);
  ASSERT_NE(read.File, nullptr);
  EXPECT_TRUE(read.File->ReadOnly());
  EXPECT_EQ(RealPathOf(*read.File), fixture.MapFile());
  for (const auto access :
       {TScriptFileAccess::Write, TScriptFileAccess::ReadWrite, TScriptFileAccess::Create}) {
    EXPECT_EQ(sandbox.OpenFile(map, access).File, nullptr);
  }
  const std::string folder = map.substr(0, map.rfind('\\') + 1);
  {
    const TScriptFileOpen made = sandbox.OpenFile(folder + "save.txt", TScriptFileAccess::Create);
    ASSERT_NE(made.File, nullptr);
    EXPECT_EQ(RealPathOf(*made.File), fixture.R() / "save.txt");
  }
  const TScriptFileOpen again = sandbox.OpenFile(folder + "save.txt", TScriptFileAccess::Read);
  ASSERT_NE(again.File, nullptr);
  EXPECT_EQ(RealPathOf(*again.File), fixture.R() / "save.txt");
  std::string otherCase = map;
  for (char& c : otherCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Near misses of the map's name: one letter more, other case, and the sibling map. None of them
  // may open as the map does.
  for (const std::string& name : {map + "x", otherCase, folder + "Other.qMp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(sandbox.OpenFile(name, TScriptFileAccess::Read).File, nullptr);
  }
  EXPECT_EQ(fixture.OutsideSnapshot(), outside);
}

// OpenFolder gives a descriptor of the parent folder and the last part of the name, so a caller
// can rename the entry without resolving the path a second time.
TEST_P(ScriptFileEscapeTest, FolderOfANameForRenamesInsideIt) {
  test::ScriptFolderFixture fixture;
  const auto outside = fixture.OutsideSnapshot();
  {
    const TScriptFolder folder = sandbox.OpenFolder("SUB\\B.TXT", false);
    ASSERT_GE(folder.Fd, 0);
    EXPECT_TRUE(folder.Exists);
    // An existing entry comes back in its spelling on disk, while the missing New.txt below keeps
    // the spelling of the call.
    EXPECT_EQ(folder.Leaf, "b.txt");
    EXPECT_EQ(fs::read_symlink("/proc/self/fd/" + std::to_string(folder.Fd)), fixture.R() / "sub");
    ASSERT_EQ(renameat(folder.Fd, "b.txt", folder.Fd, "c.txt"), 0);
  }
  EXPECT_TRUE(fs::exists(fixture.R() / "sub" / "c.txt"));
  const TScriptFolder fresh = sandbox.OpenFolder("New.txt", true);
  EXPECT_FALSE(fresh.Exists);
  EXPECT_EQ(fresh.Leaf, "New.txt");
  for (const char* name : {"..\\x", "out\\secret.txt", "sub\\up2\\x"}) {
    const TScriptFolder refused = sandbox.OpenFolder(name, true);
    EXPECT_EQ(refused.Fd, -1) << name;
    EXPECT_NE(refused.Error, 0) << name;
  }
  EXPECT_EQ(sandbox.OpenFolder(fixture.MapName(), false).Fd, -1);
  // Valid with the fallback off and refused with it on, the same split as for the table's
  // linkInside rows.
  EXPECT_EQ(sandbox.OpenFolder("in\\b.txt", false).Fd >= 0, !GetParam());
  EXPECT_EQ(fixture.OutsideSnapshot(), outside);
}

INSTANTIATE_TEST_SUITE_P(OpenModes, ScriptFileEscapeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                           return mode.param ? "Fallback" : "Openat2";
                         });

class ScriptFileRootsTest : public ::testing::Test {
 protected:
  ScriptFileRootsTest() {
    ScriptDataFolder = SystemPath(data.path()) + "\\";
    ScriptManager = std::make_unique<TQorScript_ScriptManager>();
    SetScriptBindingRoots(&roots);
  }
  // This body runs before the members are destroyed, so the manager and the roots pointer are let
  // go while levelTree and roots still exist.
  ~ScriptFileRootsTest() override {
    ScriptManager->CurrentScript = nullptr;
    ScriptManager->LevelScripts = nullptr;
    ScriptManager.reset();
    ScriptDataFolder.clear();
    SetScriptBindingRoots(nullptr);
    ScriptFileSandbox().ForgetUsage();
  }
  class MapRoots : public TScriptBindingRoots {
   public:
    std::string name;
    std::string LevelFileName() const override { return name; }
  };
  test::TempDir data;
  MapRoots roots;
  TQorScript_Tree_Root levelTree;
  TScriptFileSandbox& sandbox = ScriptFileSandbox();
};

// The folder follows the tree that holds the current script: the map's key under Maps for the
// level tree, here Gallery_1 from "Gallery 1.qMp", and Global for the global tree.
TEST_F(ScriptFileRootsTest, EachTreeHasItsFolderAndOthersNone) {
  roots.name = "\\maps\\Gallery 1.qMp";
  ScriptManager->AttachLevelScripts(&levelTree);
  EXPECT_EQ(sandbox.RootFor(), std::nullopt);  // no current script
  EXPECT_EQ(sandbox.Resolve("a.txt", TScriptFileAccess::Read).ErrorText(), "Permission denied");

  ScriptManager->CurrentScript = &levelTree.RootEntry();
  const std::string level = ScriptDataFolder + "Maps\\Gallery_1\\";
  EXPECT_EQ(sandbox.RootFor(), level);
  EXPECT_EQ(sandbox.OpenFile("a.txt", TScriptFileAccess::Read).Error, ENOENT);
  EXPECT_FALSE(fs::exists(DiskPath(level)));  // a read makes no folder
  EXPECT_NE(sandbox.OpenFile("a.txt", TScriptFileAccess::Create).File, nullptr);
  EXPECT_TRUE(fs::is_regular_file(DiskPath(level + "a.txt")));

  ScriptManager->CurrentScript = &ScriptManager->GlobalScripts.Tree.RootEntry();
  EXPECT_EQ(sandbox.RootFor(), ScriptDataFolder + "Global\\");
  EXPECT_EQ(sandbox.OpenFile("a.txt", TScriptFileAccess::Read).Error, ENOENT);
  EXPECT_NE(sandbox.OpenFile("a.txt", TScriptFileAccess::Create).File, nullptr);
  EXPECT_TRUE(fs::is_regular_file(DiskPath(ScriptDataFolder + "Global\\a.txt")));

  // A level tree unloaded while its script runs, or any other tree, has no folder.
  ScriptManager->CurrentScript = &levelTree.RootEntry();
  ScriptManager->UnloadLevelScripts();
  EXPECT_EQ(sandbox.RootFor(), std::nullopt);
  EXPECT_EQ(sandbox.OpenFile("a.txt", TScriptFileAccess::Read).File, nullptr);
  TQorScript_Tree_Root other;
  ScriptManager->CurrentScript = &other.RootEntry();
  EXPECT_EQ(sandbox.RootFor(), std::nullopt);
  EXPECT_EQ(sandbox.OpenFile("a.txt", TScriptFileAccess::Create).File, nullptr);
}

TEST(ScriptMapKeyTest, StemWithUnsafeBytesReplaced) {
  EXPECT_EQ(ScriptMapKey("C:\\Program\\Data\\Maps\\Gallery 1.qMp"), "Gallery_1");
  EXPECT_EQ(ScriptMapKey("\\home\\u\\.local\\Maps\\Gallery 1.qMp"), "Gallery_1");
  EXPECT_EQ(ScriptMapKey(""), "_");
  EXPECT_EQ(ScriptMapKey("x/my-map_2.qMp"), "my-map_2");
  std::string stem;
  while (stem.size() < 200) stem += "a\xE9.b";
  // Four bytes a round reach exactly 200 after 50 rounds. Dots inside the stem are replaced too,
  // the final .qMp is dropped, and the key is not shortened.
  stem.resize(200);
  const std::string key = ScriptMapKey("\\maps\\" + stem + ".qMp");
  ASSERT_EQ(key.size(), 200u);
  for (const char c : key)
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
}

TEST(ScriptFileBoundsTest, BytesEntriesAndOpenFiles) {
  test::ScriptFolderFixture fixture;
  TScriptFileSandbox& sandbox = ScriptFileSandbox();
  const std::string root = fixture.Root();
  const uint64_t used = sandbox.UsedBytes(root);
  EXPECT_EQ(used, 8u + 8u + 6u);  // a.txt, sub\b.txt, .hidden; links and the FIFO hold none
  // Charging right up to the limit succeeds and one byte more fails. Without the refund below, the
  // folder would stay full for the rest of the test.
  EXPECT_TRUE(sandbox.Charge(root, kScriptFolderBytes - used, 0));
  EXPECT_FALSE(sandbox.Charge(root, 1, 0));
  sandbox.Refund(root, kScriptFolderBytes - used, 0);

  const uint32_t entries = sandbox.UsedEntries(root);
  EXPECT_EQ(entries, 10u);
  // Leaves room for one entry: 10 + (limit - 10 - 1) is limit - 1, and "last" fills it. The next
  // Create must fail without leaving a file behind.
  EXPECT_TRUE(sandbox.Charge(root, 0, kScriptFolderEntries - entries - 1));
  EXPECT_NE(sandbox.OpenFile("last", TScriptFileAccess::Create).File, nullptr);
  const TScriptFileOpen refused = sandbox.OpenFile("one more", TScriptFileAccess::Create);
  EXPECT_EQ(refused.File, nullptr);
  EXPECT_EQ(refused.Error, EDQUOT);
  EXPECT_FALSE(fs::exists(fixture.R() / "one more"));

  std::vector<std::unique_ptr<TScriptFile>> open;
  // Files that are already open count too, so the loop starts from their number. The vector keeps
  // the new ones open, and dropping one frees a slot.
  const uint32_t before = sandbox.OpenFiles();
  for (uint32_t i = before; i < kMaxOpenScriptFiles; ++i) {
    open.push_back(std::move(sandbox.OpenFile("a.txt", TScriptFileAccess::Read).File));
    ASSERT_NE(open.back(), nullptr);
  }
  EXPECT_EQ(sandbox.OpenFile("a.txt", TScriptFileAccess::Read).Error, EMFILE);
  open.pop_back();
  EXPECT_NE(sandbox.OpenFile("a.txt", TScriptFileAccess::Read).File, nullptr);
}

TEST(ScriptFileBoundsTest, EmptyingRefundsAndAHugeFolderCountsAsFull) {
  test::ScriptFolderFixture fixture;
  TScriptFileSandbox& sandbox = ScriptFileSandbox();
  const std::string root = fixture.Root();
  const uint64_t used = sandbox.UsedBytes(root);
  // Create on an existing file empties it and gives its 8 bytes back, so 22 used bytes become 14.
  EXPECT_NE(sandbox.OpenFile("a.txt", TScriptFileAccess::Create).File, nullptr);
  EXPECT_EQ(sandbox.UsedBytes(root), used - 8);
  EXPECT_EQ(fs::file_size(fixture.R() / "a.txt"), 0u);

  test::TempDir big;
  // The files are empty, so they use no bytes. That a single byte is refused as well shows that
  // too many entries close the folder to byte charges too.
  for (int i = 0; i < 10000; ++i) test::WriteFileBytes(big.path() / std::to_string(i), "");
  const std::string bigRoot = SystemPath(big.path()) + "\\";
  EXPECT_FALSE(sandbox.Charge(bigRoot, 0, 1));
  EXPECT_FALSE(sandbox.Charge(bigRoot, 1, 0));
}

}  // namespace
}  // namespace qorvex
