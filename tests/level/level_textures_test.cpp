// Finding texture packages for a level's surfaces: already open, through the package index in
// the two texture folders, unknown and corrupt packages, and the bindings of a load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/folders.h"
#include "level/level.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "level/smoke_generator.h"
#include "map_message_recorder.h"
#include "support/map_fixture.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// Gives each test an empty pair of texture folders and a level whose index already knows Walls,
// though no such file exists yet. The members are destroyed in reverse order: the level goes first
// and the temporary folder last, after Values.
class LevelTexturesTest : public ::testing::Test {
 protected:
  LevelTexturesTest() {
    // Must come before the two assignments below, or the test's own paths would be what is saved.
    Values.Save(TexturesFolder, UserTexturesFolder);
    std::filesystem::create_directories(Dir.path() / "textures");
    std::filesystem::create_directories(Dir.path() / "user");
    TexturesFolder = Dir.file("textures") + "/";
    UserTexturesFolder = Dir.file("user") + "/";
    Level.PackageIndex->Add("Walls", "walls.qtp");
  }

  // The texture name doubles as a mark: a test that writes the same package to both folders can
  // tell by HasTexture which file was opened.
  void WritePool(const std::string& Folder, const std::string& FileName, const std::string& PoolName,
                 const char* Texture = "brick") {
    test::WriteFileBytes(Dir.path() / Folder / FileName, test::TexturePoolPackage(PoolName, {Texture}));
  }

  test::TempDir Dir;
  test::ScopedValues Values;
  TLevel Level;
};

TEST_F(LevelTexturesTest, FindsThePackageInTheTextureFoldersInOrder) {
  struct Case {
    bool InTextures;
    bool InUser;
    const char* Texture;  // nullptr: no pool
  };
  for (const Case& C : {Case{true, false, "main"}, Case{false, true, "user"},
                        Case{true, true, "main"}, Case{false, false, nullptr}}) {
    std::filesystem::remove(Dir.path() / "textures" / "walls.qtp");
    std::filesystem::remove(Dir.path() / "user" / "walls.qtp");
    if (C.InTextures) WritePool("textures", "walls.qtp", "Walls", "main");
    if (C.InUser) WritePool("user", "walls.qtp", "Walls", "user");
    // A new level for each case, since a pool opened by an earlier one would be returned without a
    // search. With the file in both folders the result has the texture main, so TexturesFolder
    // wins over UserTexturesFolder.
    TLevel Fresh;
    Fresh.PackageIndex->Assign(*Level.PackageIndex);
    TLevel_TexturePoolEntry* Pool = Fresh.FindTexturePool("Walls");
    if (C.Texture == nullptr) {
      EXPECT_EQ(Pool, nullptr);
      EXPECT_EQ(Fresh.TexturePool->Count(), 0);
      continue;
    }
    ASSERT_NE(Pool, nullptr);
    EXPECT_TRUE(Pool->HasTexture(C.Texture)) << C.Texture;
    EXPECT_EQ(Fresh.TexturePool->Count(), 1);
  }
}

TEST_F(LevelTexturesTest, OpenPoolIsReturnedWithoutTouchingTheDisk) {
  WritePool("textures", "walls.qtp", "Walls");
  TLevel_TexturePoolEntry* First = Level.FindTexturePool("Walls");
  ASSERT_NE(First, nullptr);
  // With the file gone, a second search of the folders would find nothing; the same pointer can
  // only come from the pool that is already open.
  std::filesystem::remove(Dir.path() / "textures" / "walls.qtp");
  EXPECT_EQ(Level.FindTexturePool("Walls"), First);
  EXPECT_EQ(Level.TexturePool->Count(), 1);
}

TEST_F(LevelTexturesTest, UnknownAndEmptyNamesGiveNil) {
  // This file does exist, so the nullptr for Other below shows that a package is found through the
  // index and not by looking through the folder.
  WritePool("textures", "other.qtp", "Other");
  EXPECT_EQ(Level.FindTexturePool(""), nullptr);
  EXPECT_EQ(Level.FindTexturePool("Other"), nullptr);  // not in the index
  EXPECT_EQ(Level.FindTexturePool("Walls"), nullptr);  // indexed, no file
  EXPECT_EQ(Level.TexturePool->Count(), 0);
}

TEST_F(LevelTexturesTest, CorruptPackageLeavesNoPoolBehind) {
  test::WriteFileBytes(Dir.path() / "textures" / "broken.qtp", "this is no package");
  Level.PackageIndex->Add("Broken", "broken.qtp");
  TLevelRoom* Room = Level.AddRoom();
  // Many surfaces name the one corrupt package: after the failed load its entry must be out of
  // TexturePool, and no surface may hold a pointer to it.
  for (int i = 0; i < 40; ++i) {
    TLevel_RootObject::Create<TLevel_Plane>(*Room->Geometry)->Texture1Package = "Broken";
  }
  Level.ApplyTexturePools(0);
  EXPECT_EQ(Level.TexturePool->Count(), 0);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(dynamic_cast<TLevel_SimpleObject*>(Room->Geometry->Children.ItemI(i))->Texture1Pool,
              nullptr);
  }
}

TEST_F(LevelTexturesTest, ApplyBindsSurfacesAndSmokeFromTheRoomOn) {
  WritePool("textures", "walls.qtp", "Walls");
  WritePool("user", "smoke.qtp", "Smoke");
  Level.PackageIndex->Add("Smoke", "smoke.qtp");
  test::BuildFixtureLevel(Level);
  auto* Smoke = TLevel_RootObject::Create<TSmokeGenerator>(*Level.Room_Item(1)->Positions);
  Smoke->TexturePackage = "Smoke";
  // The argument is the index of the first room to bind: with 1, room 0 keeps its package name but
  // gets no pool, while room 1 gets its wall and its smoke generator bound.
  Level.ApplyTexturePools(1);
  auto Wall = [this](int Room) {
    return dynamic_cast<TLevel_SimpleObject*>(Level.Room_Item(Room)->Geometry->Children.ItemI(1));
  };
  EXPECT_EQ(Wall(0)->Texture1Pool, nullptr);  // before FirstRoom
  EXPECT_EQ(Wall(0)->Texture1Package, test::kWallsPackage);
  ASSERT_NE(Wall(1)->Texture1Pool, nullptr);
  EXPECT_EQ(Wall(1)->Texture1Pool->PoolName, "Walls");
  ASSERT_NE(Smoke->TexturePool, nullptr);
  EXPECT_EQ(Smoke->TexturePool->PoolName, "Smoke");
  EXPECT_EQ(Level.TexturePool->Count(), 2);
}

TEST_F(LevelTexturesTest, LoadBindsSlotsAndEditorIcons) {
  WritePool("textures", "walls.qtp", "Walls");
  WritePool("user", "editor.qtp", kEditorTexturePoolName, "positionmarker");
  // The packages must be in the index before the load, because LoadFromFile itself looks up and
  // binds the pools; there is no ApplyTexturePools call here.
  Level.PackageIndex->Add(kEditorTexturePoolName, "editor.qtp");
  const std::string File = Dir.file("map.qMp");
  test::WriteFixtureMap(File);
  ASSERT_TRUE(Level.LoadFromFile(File));
  auto* Wall = dynamic_cast<TLevel_SimpleObject*>(Level.Room_Item(0)->Geometry->Children.ItemI(1));
  ASSERT_NE(Wall->Texture1Pool, nullptr);
  EXPECT_EQ(Wall->Texture1Pool->PoolName, "Walls");
  TLevel_TexturePoolEntry* Editor = Level.TexturePool->GetEntryByName(kEditorTexturePoolName);
  ASSERT_NE(Editor, nullptr);
  for (int i = 0; i < Level.PathNodes->Children.Count(); ++i) {
    EXPECT_EQ(dynamic_cast<TLevel_PathNode*>(Level.PathNodes->Children.ItemI(i))->EditorTexturePool,
              Editor);
  }
}

}  // namespace
}  // namespace qorvex
