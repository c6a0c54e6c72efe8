// Rewriting the path nodes of a map file: creating the entry, replacing it, reloading, and the
// refusals that leave the file byte for byte as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/file_engine.h"
#include "level/level.h"
#include "level/path_node.h"
#include "map_message_recorder.h"
#include "support/map_fixture.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using TEntries = std::vector<std::pair<std::string, std::string>>;

TEntries EntriesOf(const std::string& FileName) {
  TFileEngine Package;
  // The non-fatal check is needed because the function returns a value; a fatal one compiles only
  // in void functions.
  EXPECT_TRUE(Package.OpenPackageFile(FileName));
  return test::ExtractAll(Package);
}

// The entries outside "pathnodes".
TEntries OtherEntries(const std::string& FileName) {
  TEntries All = EntriesOf(FileName);
  // The trailing separator limits the match to entries inside the folder, so a name that merely
  // begins with the same letters is kept for the comparison.
  std::erase_if(All, [](const auto& Entry) { return Entry.first.starts_with("pathnodes\\"); });
  return All;
}

// Switches the file's immutable flag (which binds root too); false where the file system or the
// user's rights do not allow it.
bool SetImmutable(const std::string& FileName, bool On) {
  // Opening for reading is enough for the flag calls and still works once the file is
  // write-protected, which is when the flag has to be taken off again.
  const int Descriptor = ::open(FileName.c_str(), O_RDONLY);
  if (Descriptor < 0) return false;
  int Flags = 0;
  // The current flags are read first so that only the immutable bit changes and the others are
  // written back as they were.
  bool Done = ::ioctl(Descriptor, FS_IOC_GETFLAGS, &Flags) == 0;
  if (Done) {
    Flags = On ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
    Done = ::ioctl(Descriptor, FS_IOC_SETFLAGS, &Flags) == 0;
  }
  ::close(Descriptor);
  return Done;
}

bool CanWrite(const std::string& FileName) {
  // Trying a real open covers permission bits, root's rights and the immutable flag together.
  // Without O_TRUNC the content stays as it is.
  const int Descriptor = ::open(FileName.c_str(), O_RDWR);
  if (Descriptor < 0) return false;
  ::close(Descriptor);
  return true;
}

class SavePathNodesTest : public ::testing::Test {
 protected:
  SavePathNodesTest() : File(Dir.file("map.qMp")) {
    test::WriteFixtureMap(File);
    test::BuildFixtureLevel(Level);
  }

  // Dir must be declared before File, since members are initialised in this order and File is
  // built from Dir. It is also destroyed after them.
  test::TempDir Dir;
  std::string File;
  TLevel Level;
};

TEST_F(SavePathNodesTest, CreatesTheEntryAndKeepsTheOthers) {
  // With the entry gone, the save has to create it rather than replace it. The other entries are
  // recorded after this step, so the comparison covers the save alone.
  test::RemoveMapEntry(File, "pathnodes");
  const TEntries Before = OtherEntries(File);
  ASSERT_TRUE(Level.SavePathNodes(File));
  EXPECT_EQ(OtherEntries(File), Before);
  TLevel Loaded;
  ASSERT_TRUE(Loaded.LoadFromFile(File));
  EXPECT_EQ(Loaded.PathNodes->Children.Count(), test::kFixturePathNodeCount);
}

TEST_F(SavePathNodesTest, SavingTwiceKeepsOneDataAndOneTableAndReloadsTheGraph) {
  auto* Extra = TLevel_PathNode::Create(*Level.PathNodes);
  Extra->SetPosition({7, 0, 7});
  // The new node gets one link in, from node 6, and one link out, to node 0, so both directions
  // have to survive the reload.
  dynamic_cast<TLevel_PathNode*>(Level.PathNodes->Children.ItemI(6))->Links.Add(Extra);
  Extra->Links.Add(dynamic_cast<TLevel_PathNode*>(Level.PathNodes->Children.ItemI(0)));
  ASSERT_TRUE(Level.SavePathNodes(File));
  Level.PathNodeTable->BuildRoutesFrom(Extra, Level.PathNodes.get());
  // The routes from Extra are built only after the first save, so the second one has new table
  // content to write and must replace the old entry, not add another beside it.
  ASSERT_TRUE(Level.SavePathNodes(File));
  {
    TFileEngine Package;
    ASSERT_TRUE(Package.OpenPackageFile(File));
    // Counting by hand is needed because a lookup by path returns a single folder and would hide a
    // duplicate.
    int Folders = 0;
    for (int i = 0; i < Package.RootFolder->Folders.Count(); ++i) {
      Folders += Package.RootFolder->Folders.GetEntry(i)->Name == "pathnodes";
    }
    EXPECT_EQ(Folders, 1);
    const TFolderListEntry* PathNodes = Package.FindFolderByPath("pathnodes");
    ASSERT_NE(PathNodes, nullptr);
    ASSERT_EQ(PathNodes->Files.Count(), 2);
    EXPECT_EQ(PathNodes->Files.GetEntry(0)->Name, "DATA");
    EXPECT_EQ(PathNodes->Files.GetEntry(1)->Name, "Table");
  }
  TLevel Loaded;
  ASSERT_TRUE(Loaded.LoadFromFile(File));
  ASSERT_EQ(Loaded.PathNodes->Children.Count(), Level.PathNodes->Children.Count());
  for (int i = 0; i < Level.PathNodes->Children.Count(); ++i) {
    auto* Saved = dynamic_cast<TLevel_PathNode*>(Level.PathNodes->Children.ItemI(i));
    auto* Read = dynamic_cast<TLevel_PathNode*>(Loaded.PathNodes->Children.ItemI(i));
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->UniqueID, Saved->UniqueID);
    EXPECT_EQ(Read->Position.x, Saved->Position.x);
    EXPECT_EQ(Read->Position.z, Saved->Position.z);
    // The counts must agree before the loop, as it indexes both lists by the saved count.
    ASSERT_EQ(Read->Links.Count(), Saved->Links.Count());
    for (int l = 0; l < Saved->Links.Count(); ++l) {
      // The two levels own separate nodes, so links are compared by ID; pointers would never
      // match.
      EXPECT_EQ(Read->Links.Item(l)->UniqueID, Saved->Links.Item(l)->UniqueID);
    }
  }
  ASSERT_EQ(Loaded.PathNodeTable->Items.size(), Level.PathNodeTable->Items.size());
  // Looks a node up by index in the given level, because each table has to be asked with nodes of
  // its own level.
  auto NodeOf = [](const TLevel& L, int Index) {
    return dynamic_cast<TLevel_PathNode*>(L.PathNodes->Children.ItemI(Index));
  };
  TLevel_PathNodeList Route;
  ASSERT_TRUE(Loaded.PathNodeTable->FindRoute(NodeOf(Loaded, 7), NodeOf(Loaded, 3), Route));
  TLevel_PathNodeList Expected;
  // The level in memory supplies the expected route, so the test does not fix the route itself,
  // only that the reloaded table gives the same one.
  ASSERT_TRUE(Level.PathNodeTable->FindRoute(NodeOf(Level, 7), NodeOf(Level, 3), Expected));
  ASSERT_EQ(Route.Count(), Expected.Count());
  for (int i = 0; i < Route.Count(); ++i) {
    EXPECT_EQ(Route.Item(i)->UniqueID, Expected.Item(i)->UniqueID);
  }
}

TEST_F(SavePathNodesTest, MissingFileOrNoPackageGivesFalse) {
  EXPECT_FALSE(Level.SavePathNodes(Dir.file("missing.qMp")));
  // A refused save must not leave a new file behind under the missing name.
  EXPECT_FALSE(std::filesystem::exists(Dir.path() / "missing.qMp"));
  const std::string Text = Dir.file("text.qMp");
  test::WriteFileBytes(Text, "no package");
  EXPECT_FALSE(Level.SavePathNodes(Text));
  EXPECT_EQ(test::ReadFileBytes(Text), "no package");
}

TEST_F(SavePathNodesTest, ReadOnlyFileIsLeftUntouched) {
  std::filesystem::permissions(File, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  // A user who may write read-only files (root) is held off by the immutable flag.
  const bool Immutable = CanWrite(File) && SetImmutable(File, true);
  // The flag is set only if the file was still writable after the permission change. If it can be
  // written even now, the save would be able to succeed and the test would prove nothing.
  if (CanWrite(File)) GTEST_SKIP() << "the map file cannot be made read-only here";
  const std::string Before = test::ReadFileBytes(File);
  const bool Saved = Level.SavePathNodes(File);
  // The result is held in Saved so that the flag is taken off before anything is checked; an
  // immutable file cannot be deleted, not even by root.
  if (Immutable) SetImmutable(File, false);
  EXPECT_FALSE(Saved);
  EXPECT_EQ(test::ReadFileBytes(File), Before);
}

TEST_F(SavePathNodesTest, TemporaryNameTakenByAFolderIsLeftUntouched) {
  const std::string Taken = Dir.file("taken");
  // The inner folder makes the taken one non-empty, so it can be neither replaced by a rename nor
  // removed by a plain delete.
  std::filesystem::create_directories(std::filesystem::path(Taken) / "inside");
  const std::string Before = test::ReadFileBytes(File);
  const uint32_t CRC = TLevel::GetFileCRC(File);
  // The name source gives the same taken path whatever it is asked, so trying again never yields a
  // free name and the save has to give up.
  EXPECT_FALSE(Level.SavePathNodes(File, [&Taken](const std::string&, int) { return Taken; }));
  EXPECT_EQ(test::ReadFileBytes(File), Before);
  EXPECT_EQ(TLevel::GetFileCRC(File), CRC);
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(Taken) / "inside"));
}

}  // namespace
}  // namespace qorvex
