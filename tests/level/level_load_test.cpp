// Loading map packages: the round trip through SaveMapPackage, absent and damaged entries, the
// refused header, the in-game menu event, lightmaps, the load without textures and the preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "core/file_stream.h"
#include "gras_fixtures.h"
#include "level/gras_object.h"
#include "level/level.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "map_message_recorder.h"
#include "support/damaged_files.h"
#include "support/log_recorder.h"
#include "support/map_fixture.h"
#include "support/open_descriptors.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::kGalleryRoom;
using test::kHallRoom;
using test::OpenDescriptorCount;

// Gives the second object of a room's geometry, or null if it is of another type. The callers use
// the result without a check, so they depend on the order in which the fixture map creates its
// objects.
TLevel_SimpleObject* Wall(const TLevelRoom& Room) {
  return dynamic_cast<TLevel_SimpleObject*>(Room.Geometry->Children.ItemI(1));
}

// Overwrites the stored bytes of Folder\DATA with bytes no zlib stream starts with.
void DamageEntry(const std::string& FileName, const std::string& Folder) {
  int64_t Offset = 0;
  int64_t Size = 0;
  {
    // The inner scope ends the package's life before the same file is opened for writing below;
    // only the offset and the size are carried out of it.
    TFileEngine Package;
    ASSERT_TRUE(Package.OpenPackageFile(FileName));
    const TFolderListEntry* Found = Package.FindFolderByPath(Folder);
    ASSERT_NE(Found, nullptr);
    const TFileListEntry* File = Found->FindFile("DATA");
    ASSERT_NE(File, nullptr);
    // The damage works only on a compressed entry. In one stored as it is, the new bytes would
    // simply be other content and nothing would fail to inflate.
    ASSERT_TRUE(File->IsCompressed());
    Offset = File->DataOffset;
    Size = File->StoredSize;
  }
  TFileStream Stream(FileName, TFileMode::fmOpenReadWrite);
  Stream.SetPosition(Offset);
  // Exactly as long as the stored bytes, so the entries behind it and the offsets in the directory
  // stay valid and just this entry is damaged.
  const std::string Garbage(static_cast<size_t>(Size), '\xFF');
  Stream.WriteBuffer(Garbage.data(), Size);
}

// No room, portal, path node or level script of a map is in Level.
void ExpectNothingOfTheMap(const TLevel& Level) {
  // The containers exist in a level without a map too, so it is their contents that are counted.
  // Header fields are not checked, since a refused header may already have filled them.
  EXPECT_EQ(Level.Room_Count(), 0);
  EXPECT_EQ(Level.Portals->Count(), 0);
  EXPECT_EQ(Level.PathNodes->Children.Count(), 0);
  EXPECT_EQ(Level.ScriptTree->FindByPath("Level.Start"), nullptr);
}

// Gives each test a freshly written sound map, which the test may then damage, replace or strip of
// entries without affecting the others.
class LevelLoadTest : public ::testing::Test {
 protected:
  LevelLoadTest() : File(Dir.file("fixture.qMp")) { test::WriteFixtureMap(File); }

  // Loads File into Level, recording the in-game menu events.
  bool Load() {
    // Set before the load, because the event is raised during it. The stream must arrive at its
    // start, and its bytes are copied into Menus so that a test can compare them, and count the
    // events, afterwards.
    Level.OnIngameMenus = [this](TLevel* Sender, TStream& Stream) {
      EXPECT_EQ(Sender, &Level);
      EXPECT_EQ(Stream.Position(), 0);
      std::string Bytes(static_cast<size_t>(Stream.Size()), '\0');
      Stream.ReadBuffer(Bytes.data(), Stream.Size());
      Menus.push_back(Bytes);
    };
    return Level.LoadFromFile(File);
  }

  // Declared before File, because the constructor builds the path of File from it and members are
  // initialised in the order of their declaration.
  test::TempDir Dir;
  std::string File;
  test::MapMessageRecorder Messages;
  TLevel Level;
  std::vector<std::string> Menus;
};

TEST_F(LevelLoadTest, GivesBackEveryPartOfTheMap) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(Level.FileName, File);
  EXPECT_EQ(Level.Name, "Fixture Hall");
  EXPECT_EQ(Level.Description, "Two rooms and a door");
  EXPECT_EQ(Level.LevelParams[2], 4);

  ASSERT_EQ(Level.Room_Count(), 2);
  const TLevelRoom& Hall = *Level.Room_Item(0);
  const TLevelRoom& Gallery = *Level.Room_Item(1);
  EXPECT_EQ(Hall.Root->Name, kHallRoom);
  EXPECT_EQ(Gallery.Root->Name, kGalleryRoom);
  EXPECT_EQ(Hall.PortalNames, std::vector<std::string>{"Door"});
  EXPECT_EQ(Gallery.PortalNames, (std::vector<std::string>{"Door", "Window"}));
  EXPECT_EQ(Hall.Positions->Children.Count(), 2);
  EXPECT_EQ(Gallery.Positions->Children.Count(), 1);

  ASSERT_EQ(Level.Portals->Count(), 2);
  EXPECT_EQ(Level.Portals->GetByIndex(0)->Name, "Door");
  EXPECT_EQ(Level.Portals->GetByIndex(0)->BeforeVisibleCheck, "DoorCheck");
  // "Garden" is not one of the two rooms of the map. The portal keeps the name as stored even
  // though there is no such room to connect to.
  EXPECT_EQ(Level.Portals->GetByIndex(1)->RoomBName, "Garden");

  ASSERT_EQ(Level.PathNodes->Children.Count(), test::kFixturePathNodeCount);
  EXPECT_EQ(Level.PathNodes->Name, "PathNodes");
  std::vector<TLevel_PathNode*> Nodes;
  for (int i = 0; i < test::kFixturePathNodeCount; ++i) {
    Nodes.push_back(dynamic_cast<TLevel_PathNode*>(Level.PathNodes->Children.ItemI(i)));
    // Stops the test at a node of another type, because the checks below dereference the nodes.
    ASSERT_NE(Nodes.back(), nullptr);
  }
  EXPECT_EQ(Nodes[5]->Links.Count(), 3);
  // The link must point to the loaded node object itself, not to a copy. Node 6 has no links of
  // its own, so the connection from node 5 leads one way.
  EXPECT_EQ(Nodes[5]->Links.Item(2), Nodes[6]);
  EXPECT_EQ(Nodes[6]->Links.Count(), 0);
  EXPECT_EQ(Level.PathNodeTable->Items.size(), static_cast<size_t>(test::kFixturePathNodeCount));
  TLevel_PathNodeList Route;
  // Asks with the nodes just loaded, so the table must be tied to these objects and not merely
  // have the right number of items.
  ASSERT_TRUE(Level.PathNodeTable->FindRoute(Nodes[0], Nodes[6], Route));
  EXPECT_EQ(Route.Item(Route.Count() - 1), Nodes[6]);

  const TQorScript_Tree_Entry* Script = Level.ScriptTree->FindByPath("Level.Start");
  ASSERT_NE(Script, nullptr);
  EXPECT_EQ(Script->Source, "procedure Main; begin end;");

  // Comparing the whole list checks two things: the event came exactly once, and it carried the
  // stored bytes unchanged.
  EXPECT_EQ(Menus, std::vector<std::string>{*test::FixtureExtras().IngameMenus});

  ASSERT_NE(Hall.LightmapPool, nullptr);
  EXPECT_EQ(Hall.LightmapPool->TextureCount(), 1);
  EXPECT_EQ(Wall(Hall)->LightmapPool, Hall.LightmapPool.get());
  EXPECT_EQ(Hall.Geometry->Children.ItemI(0)->Name, "HallBounds");
  // A room without lightmaps still gets a pool in the full load, but an empty one, and its wall is
  // not bound to it. Code that wants to know whether a room has lightmaps has to look at the
  // texture count, not for null.
  ASSERT_NE(Gallery.LightmapPool, nullptr);
  EXPECT_EQ(Gallery.LightmapPool->TextureCount(), 0);
  EXPECT_EQ(Wall(Gallery)->LightmapPool, nullptr);

  EXPECT_EQ(Level.Preview->TextureCount(), 0);  // only LoadPreview reads it
  Level.LoadPreview(File);
  EXPECT_EQ(Level.Preview->TextureCount(), 2);

  EXPECT_EQ(Level.FileCRC, TLevel::GetFileCRC(File));
  // This value is what an unreadable file gives, so equal checksums above would prove nothing if
  // both were this one.
  EXPECT_NE(Level.FileCRC, 0xFFFFFFFFu);
}

TEST_F(LevelLoadTest, UnreadableFileHasTheStartCRCAndCannotBeLoaded) {
  EXPECT_EQ(TLevel::GetFileCRC(Dir.file("missing.qMp")), 0xFFFFFFFFu);
  // A directory cannot be read as a file and gives the same value as a missing file.
  EXPECT_EQ(TLevel::GetFileCRC(Dir.path().string()), 0xFFFFFFFFu);
  // A missing file is reported by an exception here, whereas a file that exists but is no valid
  // map makes the load return false.
  EXPECT_THROW(Level.LoadFromFile(Dir.file("missing.qMp")), EStreamError);
}

// One row of the table below: the entry to remove and the check of what its absence does. In each
// row the load must still succeed without a message, because an absent entry is not damage.
struct AbsentCase {
  const char* Folder;
  const char* File;  // "" removes the folder
  std::function<void(const TLevel&, const std::vector<std::string>& Menus)> Expect;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one that LevelLoadTest already has.
class AbsentEntryTest : public LevelLoadTest, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(AbsentEntryTest, HasItsEffect) {
  test::RemoveMapEntry(File, GetParam().Folder, GetParam().File);
  ASSERT_TRUE(Load());
  // Runs for each row, although only the levelpreview row depends on it, because the load itself
  // leaves the preview unread.
  Level.LoadPreview(File);
  GetParam().Expect(Level, Menus);
  EXPECT_TRUE(Messages.Take().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AbsentEntryTest,
    ::testing::Values(
        AbsentCase{"mapdata", "",
                   [](const TLevel& L, auto&) {
                     EXPECT_EQ(L.Room_Count(), 0);
                     EXPECT_EQ(L.Portals->Count(), 2);
                   }},
        AbsentCase{"pathnodes", "",
                   [](const TLevel& L, auto&) {
                     EXPECT_EQ(L.PathNodes->Children.Count(), 0);
                     EXPECT_TRUE(L.PathNodeTable->Items.empty());
                     EXPECT_EQ(L.Room_Count(), 2);
                   }},
        AbsentCase{"pathnodes", "DATA",
                   [](const TLevel& L, auto&) {
                     // "Table" is still in the package here, yet the table stays empty: without
                     // the nodes there is nothing its items could refer to.
                     EXPECT_EQ(L.PathNodes->Children.Count(), 0);
                     EXPECT_TRUE(L.PathNodeTable->Items.empty());
                   }},
        AbsentCase{"pathnodes", "Table",
                   [](const TLevel& L, auto&) {
                     // The reverse case: the nodes do not need the table and are loaded without
                     // it.
                     EXPECT_EQ(L.PathNodes->Children.Count(), test::kFixturePathNodeCount);
                     EXPECT_TRUE(L.PathNodeTable->Items.empty());
                   }},
        AbsentCase{"portals", "",
                   [](const TLevel& L, auto&) {
                     EXPECT_EQ(L.Portals->Count(), 0);
                     EXPECT_NE(L.ScriptTree->FindByPath("Level.Start"), nullptr);
                   }},
        AbsentCase{"scripttree", "",
                   [](const TLevel& L, auto&) {
                     EXPECT_EQ(L.ScriptTree->FindByPath("Level.Start"), nullptr);
                     EXPECT_EQ(L.Portals->Count(), 2);
                   }},
        AbsentCase{"ingamemenus", "", [](const TLevel&, auto& M) { EXPECT_TRUE(M.empty()); }},
        AbsentCase{"LIGHTMAPS\\Hall", "",
                   [](const TLevel& L, auto&) {
                     // The pool exists and is empty, as for a room that was saved without
                     // lightmaps.
                     EXPECT_EQ(L.Room_Item(0)->LightmapPool->TextureCount(), 0);
                     EXPECT_EQ(Wall(*L.Room_Item(0))->LightmapPool, nullptr);
                   }},
        AbsentCase{"levelpreview", "",
                   [](const TLevel& L, auto&) {
                     EXPECT_EQ(L.Preview->TextureCount(), 0);
                     EXPECT_EQ(L.Room_Count(), 2);
                   }}));

TEST_F(LevelLoadTest, RefusedHeaderStopsAndClosesTheFile) {
  {
    TLevel Newer;
    test::BuildFixtureLevel(Newer);
    // The lowest engine version that is refused; the map is otherwise complete, so nothing else
    // can cause the refusal.
    Newer.EngineVersion = TLevel::kFirstUnsupportedEngineVersion;
    ASSERT_TRUE(SaveMapPackage(Newer, test::FixtureExtras(), File));
  }
  // Counted after the map is written and just before the load, so a file left open by the refusal
  // shows as a difference.
  const int Before = OpenDescriptorCount();
  EXPECT_FALSE(Load());
  EXPECT_EQ(OpenDescriptorCount(), Before);
  EXPECT_EQ(Messages.Take(), std::vector<test::TMapMessage>{test::Naming(test::kNewerVersionMessage, File)});
  ExpectNothingOfTheMap(Level);
  EXPECT_TRUE(Menus.empty());
}

TEST_F(LevelLoadTest, FileThatIsNoPackageIsRefused) {
  test::WriteFileBytes(File, "not a package at all");
  EXPECT_FALSE(Load());
  // The message is the one for an invalid header, not the one for a damaged map, since the file
  // has no package header at all.
  EXPECT_EQ(Messages.Take(), std::vector<test::TMapMessage>{test::Naming(test::kInvalidHeaderMessage, File)});
}

// An entry whose stored bytes do not inflate makes the package damaged: the map is refused
// whole, with the unreadable map's message naming the file, whichever entry it is.
TEST_F(LevelLoadTest, ADamagedEntryRefusesTheWholeMap) {
  for (const char* Entry : {"mapdata", "portals", "scripttree"}) {
    SCOPED_TRACE(Entry);
    // Written anew in each round; otherwise the damage of the round before would still be in the
    // file and could be the one reported.
    test::WriteFixtureMap(File);
    DamageEntry(File, Entry);
    const int Before = OpenDescriptorCount();
    EXPECT_FALSE(Load());
    EXPECT_EQ(OpenDescriptorCount(), Before);
    // The damage text must name the entry in quotes with its folder, for example "portals\DATA",
    // so it is clear which part is unreadable.
    EXPECT_NE(Level.HeaderDamage.find(std::string("\"") + Entry + "\\DATA\""), std::string::npos) << Level.HeaderDamage;
    EXPECT_EQ(Messages.Take(), std::vector<test::TMapMessage>{test::DamagedMapMessage(Level.HeaderDamage, File)});
    // When the script tree is the damaged entry, the rooms and portals are intact, and still none
    // of them may be left in the level.
    ExpectNothingOfTheMap(Level);
    EXPECT_TRUE(Menus.empty());
  }
}

// Copies of the map as a user ends up with them: each is refused whole, with the unreadable
// map's message naming that file, and leaves no part of it in the level; the sound map beside
// them loads as before.
TEST_F(LevelLoadTest, EveryDamagedCopyIsRefusedNamingItsFile) {
  for (const test::DamagedCopy& Copy : test::DamagedCopies(test::ReadFileBytes(File), "mapdata\\DATA", "portals\\DATA")) {
    SCOPED_TRACE(Copy.name);
    const std::string CopyFile = Dir.file(Copy.name + ".qMp");
    test::WriteFileBytes(CopyFile, Copy.bytes);
    TLevel Damaged;
    EXPECT_FALSE(Damaged.LoadFromFile(CopyFile));
    // A copy without a package's header is no map at all; every other copy names its damage.
    const bool NoPackage = Copy.name == "random" || Copy.name == "empty";
    // HeaderDamage tells the two kinds of refusal apart: it is empty for a file that is no package
    // and holds the reason for a damaged one.
    EXPECT_EQ(Damaged.HeaderDamage.empty(), NoPackage) << Damaged.HeaderDamage;
    const test::TMapMessage Expected = NoPackage
                                           ? test::Naming(test::kInvalidHeaderMessage, CopyFile)
                                           : test::DamagedMapMessage(Damaged.HeaderDamage, CopyFile);
    EXPECT_EQ(Messages.Take(), std::vector<test::TMapMessage>{Expected});
    ExpectNothingOfTheMap(Damaged);
  }
  EXPECT_TRUE(Load());
  EXPECT_TRUE(Messages.Take().empty());
  EXPECT_EQ(Level.Room_Count(), 2);
  EXPECT_EQ(Level.PathNodes->Children.Count(), test::kFixturePathNodeCount);
}

TEST_F(LevelLoadTest, RoomWithAnUnknownNodeEndsTheRoomList) {
  {
    TLevel Odd;
    test::BuildFixtureLevel(Odd);
    // An object with a type the loader does not know, placed in the first room, so that a second
    // room follows the point where reading fails.
    TLevel_RootObject::Create<TLevel_RootObject>(*Odd.Room_Item(0)->Positions)->TypeID = 4242;
    ASSERT_TRUE(SaveMapPackage(Odd, test::FixtureExtras(), File));
  }
  EXPECT_TRUE(Load());
  // The first room stays, including its name, and the second is lost. The load still succeeds, and
  // what lies in other entries is read as usual.
  ASSERT_EQ(Level.Room_Count(), 1);
  EXPECT_EQ(Level.Room_Item(0)->Root->Name, kHallRoom);
  EXPECT_EQ(Level.Portals->Count(), 2);
  EXPECT_EQ(Level.PathNodes->Children.Count(), test::kFixturePathNodeCount);
  EXPECT_NE(Level.ScriptTree->FindByPath("Level.Start"), nullptr);
  EXPECT_EQ(Menus.size(), 1u);
}

TEST_F(LevelLoadTest, RoomCountBeyondTheBytesReadsOnlyThePresentRooms) {
  {
    TFileEngine Package;
    ASSERT_TRUE(Package.OpenPackageFile(File));
    std::string List;
    ASSERT_TRUE(Package.FindFolderByPath("mapdata")->ReadFileAsString("DATA", List));
    List[3] = '\x7F';  // count 2 becomes 2^31 - 254
    // The list goes back with its length unchanged, so just the count disagrees with the content.
    ASSERT_TRUE(AddDataFile(Package.FindFolderByPath("mapdata"), "DATA", true,
                            static_cast<int64_t>(List.size()), List.data()));
    ASSERT_TRUE(Package.Compact());
  }
  EXPECT_TRUE(Load());
  // The count is no promise: reading ends with the bytes, keeps both rooms that are there and
  // treats this neither as damage nor as a failure.
  EXPECT_EQ(Level.Room_Count(), 2);
  EXPECT_EQ(Level.Portals->Count(), 2);
}

TEST_F(LevelLoadTest, WithoutTexturesReadsTheStructureOnly) {
  // Set here because Load would run the full load. The handler leaves a mark, so an empty Menus at
  // the end proves that the event was not raised.
  Level.OnIngameMenus = [this](TLevel*, TStream&) { Menus.push_back("raised"); };
  ASSERT_TRUE(Level.LoadWithoutTextures(File));
  EXPECT_EQ(Level.Room_Count(), 2);
  EXPECT_EQ(Level.Portals->Count(), 2);
  EXPECT_EQ(Level.PathNodes->Children.Count(), test::kFixturePathNodeCount);
  EXPECT_EQ(Level.PathNodeTable->Items.size(), static_cast<size_t>(test::kFixturePathNodeCount));
  EXPECT_NE(Level.ScriptTree->FindByPath("Level.Start"), nullptr);
  EXPECT_TRUE(Menus.empty());
  // Null, not an empty pool as after the full load: this load creates no pools, so callers have to
  // check the pointer.
  EXPECT_EQ(Level.Room_Item(0)->LightmapPool, nullptr);
  EXPECT_EQ(Wall(*Level.Room_Item(0))->LightmapPool, nullptr);
  // Slots keep their package names: nothing was bound.
  EXPECT_EQ(Wall(*Level.Room_Item(0))->Texture1Package, test::kWallsPackage);
}

// A grass field on a floor of the Hall, written with the map; it grows only in the full load.
class LevelGrassTest : public LevelLoadTest {
 protected:
  // The base constructor has already written the plain fixture map to File; saving here replaces
  // it with the map that has grass.
  LevelGrassTest() {
    TLevel Grassy;
    test::BuildFixtureLevel(Grassy);
    TLevelRoom& Hall = *Grassy.Room_Item(0);
    auto* Floor = TLevel_RootObject::Create<TLevel_Plane>(*Hall.Geometry);
    Floor->Name = "Floor";
    test::MakeFloor(*Floor, 4, 0, nullptr, "lm0");
    auto* Field = TLevel_RootObject::Create<TLevel_GrasObject>(*Hall.Geometry);
    Field->SetPosition({2, 0, 2});
    Field->GetGras()->Area = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    // The path consists of the room, its geometry and the object's name, so its last part must
    // match the name given to the floor above.
    Field->GroundPath = "Hall->Geometry->Floor";
    // EXPECT_TRUE, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(SaveMapPackage(Grassy, test::FixtureExtras(), File));
  }
  const TLevel_Gras& Grass() {
    // Index 3 follows from the order of creation: the bounds and the wall of the fixture, then the
    // floor, then the field. The cast to a reference throws if another type is found there. Valid
    // only after a load.
    return *dynamic_cast<TLevel_GrasObject&>(*Level.Room_Item(0)->Geometry->Children.ItemI(3))
                .GetGras();
  }

  test::GrasEngineState Engine;
};

TEST_F(LevelGrassTest, FullLoadGrowsTheGrass) {
  ASSERT_TRUE(Load());
  EXPECT_FALSE(Grass().Blades.empty());
}

TEST_F(LevelGrassTest, LoadWithoutTexturesGrowsNone) {
  ASSERT_TRUE(Level.LoadWithoutTextures(File));
  EXPECT_TRUE(Grass().Blades.empty());
}

// The probe that lets a running visit stay when a change is refused: it refuses exactly what the
// load refuses, with the same message, and passes the sound map without a word.
TEST_F(LevelLoadTest, AProbeRefusesWhatTheLoadRefusesWithTheSameMessage) {
  // Taken while File is still sound. Each copy holds its bytes in memory, so File can be rewritten
  // and damaged below without changing them.
  std::vector<test::DamagedCopy> Copies = test::DamagedCopies(test::ReadFileBytes(File), "mapdata\\DATA", "portals\\DATA");
  {
    TLevel Newer;
    test::BuildFixtureLevel(Newer);
    Newer.EngineVersion = TLevel::kFirstUnsupportedEngineVersion;
    const std::string NewerFile = Dir.file("newer.qMp");
    ASSERT_TRUE(SaveMapPackage(Newer, test::FixtureExtras(), NewerFile));
    Copies.push_back({"newer", test::ReadFileBytes(NewerFile)});
  }
  test::WriteFixtureMap(File);
  DamageEntry(File, "scripttree");
  Copies.push_back({"scripttreeDamaged", test::ReadFileBytes(File)});
  for (const test::DamagedCopy& Copy : Copies) {
    SCOPED_TRACE(Copy.name);
    const std::string CopyFile = Dir.file(Copy.name + ".qMp");
    test::WriteFileBytes(CopyFile, Copy.bytes);
    TLevel Loaded;
    EXPECT_FALSE(Loaded.LoadFromFile(CopyFile));
    const std::vector<test::TMapMessage> LoadMessages = Messages.Take();
    // Makes sure there is a message to compare; two empty lists would be equal as well.
    ASSERT_EQ(LoadMessages.size(), 1u);
    // A level of its own, so nothing the load left behind can influence the probe.
    TLevel Probe;
    EXPECT_FALSE(Probe.ProbeFile(CopyFile));
    EXPECT_EQ(Messages.Take(), LoadMessages);
    EXPECT_EQ(Probe.HeaderDamage, Loaded.HeaderDamage);
  }
  test::WriteFixtureMap(File);
  TLevel Probe;
  EXPECT_TRUE(Probe.ProbeFile(File));
  EXPECT_TRUE(Messages.Take().empty());
  // A successful probe leaves the header fields filled, so the name of the map is known without a
  // load.
  EXPECT_EQ(Probe.Name, "Fixture Hall");
}

TEST_F(LevelLoadTest, WithoutTexturesLetsDamageThrough) {
  DamageEntry(File, "portals");
  // This load does not turn a damaged entry into a message and a false result as the full load
  // does. The stream error reaches the caller, who has to catch it.
  EXPECT_THROW(Level.LoadWithoutTextures(File), EStreamError);
}

TEST_F(LevelLoadTest, WithoutTexturesRefusesADamagedDirectoryNamingTheFile) {
  const std::string Bytes = test::ReadFileBytes(File);
  // One missing byte at the end damages the package as a whole, not a single entry. That is found
  // on opening, so here even the load without textures returns false and reports the file.
  test::WriteFileBytes(File, Bytes.substr(0, Bytes.size() - 1));
  EXPECT_FALSE(Level.LoadWithoutTextures(File));
  ASSERT_FALSE(Level.HeaderDamage.empty());
  EXPECT_EQ(Messages.Take(), std::vector<test::TMapMessage>{test::DamagedMapMessage(Level.HeaderDamage, File)});
  EXPECT_EQ(Level.Room_Count(), 0);
}

TEST_F(LevelLoadTest, MissingLightmapsAndPreviewLeaveALogLineNamingThePiece) {
  test::RemoveMapEntry(File, "levelpreview");
  // Must exist before the load, because the line about the lightmaps is written during it.
  test::LogRecorder Log;
  ASSERT_TRUE(Load());
  Level.LoadPreview(File);
  EXPECT_EQ(Level.Preview->TextureCount(), 0);
  // The fixture's room "Gallery" has no lightmaps; "Hall" has.
  EXPECT_TRUE(Log.Has({File, "\"Gallery\" has no lightmaps"}));
  EXPECT_FALSE(Log.Has({"\"Hall\" has no lightmaps"}));
  EXPECT_TRUE(Log.Has({File, "has no preview"}));
  // Missing lightmaps or a missing preview go to the log alone; the user gets no message, since
  // the map remains usable.
  EXPECT_TRUE(Messages.Take().empty());
}

TEST_F(LevelLoadTest, PreviewOfAMissingFileKeepsThePreview) {
  Level.LoadPreview(File);
  TLevel_GalleryTexturePoolEntry* Loaded = Level.Preview.get();
  Level.LoadPreview(Dir.file("missing.qMp"));
  // The same object, not merely an equal one: a file that cannot be read must not replace or empty
  // the preview already loaded.
  EXPECT_EQ(Level.Preview.get(), Loaded);
  EXPECT_EQ(Level.Preview->TextureCount(), 2);
}

}  // namespace
}  // namespace qorvex
