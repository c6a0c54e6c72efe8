/*
 * Checks TQorvexEngine_Base against a real OpenGL context: first how CheckOpenGL turns hardware
 * capabilities into error codes, a texture unit count and a shader mode, then how levels are
 * loaded and unloaded. The level tests write a small map and a texture package to temporary
 * folders, let the engine scan the package, and call LoadLevel. Results come back through the
 * OnError and OnProgress handlers, which fill lists in the fixture, and through globals such as
 * ScriptManager, iLoadedTextureMemory and EngineLightRoot. Since those globals outlive a single
 * engine, the tests save them first and the engine is destroyed before the GL fixture is torn
 * down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/texture_engine.h"
#include "core/texture_pool_entry.h"
#include "engine/engine_base.h"
#include "level/cube.h"
#include "level/level.h"
#include "level/map_message_recorder.h"
#include "level/map_package_writer.h"
#include "level/plane.h"
#include "level/sound_ermitter.h"
#include "level/surface_shader.h"
#include "platform/disk_path.h"
#include "sound/sound_engine.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_test_context.h"
#include "support/map_fixture.h"
#include "support/package_fixture.h"
#include "support/recording_script_target.h"
#include "support/scoped_capabilities.h"
#include "support/scoped_values.h"
#include "support/script_tree_entries.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

using ::testing::ElementsAre;
using Error = std::pair<int32_t, std::string>;

// ---------------------------------------------------------------------------------------------
// The OpenGL check

struct CheckCase {
  // Becomes the test's suffix through the generator lambda, so it must be unique and hold only
  // characters GoogleTest accepts in a test name.
  const char* Name;
  TextureCapabilities Capabilities;
  bool ConfigExists;
  // Expected codes in the order OnError receives them; the comparison is order-sensitive, so {3,
  // 2, 5} and {2, 3, 5} are different results.
  std::vector<int32_t> Errors;
  int32_t TextureUnits;  // iMultiTexCount afterwards
  // 1 when shaders are chosen and -1 when they are refused. The test starts from 0, so a check
  // that never decides matches neither.
  int8_t UseShaders;
};

class EngineCheckOpenGLGl : public test::GlTest, public ::testing::WithParamInterface<CheckCase> {};

// Runs the check with substituted capabilities, so one machine can play hardware from GL 1.1 to
// 3.0.
TEST_P(EngineCheckOpenGLGl, ErrorsTextureUnitsAndShaderMode) {
  const CheckCase& C = GetParam();
  test::EngineFolders Folders;
  test::ScopedValues Saved;
  Saved.Save(iMultiTexCount, EngineOptions.iUseShaders);
  // Only the existence of config.ini matters here: an empty one is enough to suppress code 5, as
  // the GL12 row shows, where shaders are refused but only 3 is reported.
  if (C.ConfigExists) test::WriteFileBytes(Folders.Config() / "config.ini", "");
  const test::ScopedCapabilities Hardware(C.Capabilities);
  TQorvexEngine_Base Engine;
  std::vector<int32_t> Codes;
  Engine.OnError = [&Codes](TObject*, int32_t Code, const std::string&, const std::string&) {
    Codes.push_back(Code);
  };
  // Neither expected outcome is 0, so the final comparison proves that CheckOpenGL wrote the value
  // itself.
  EngineOptions.iUseShaders = 0;

  Engine.CheckOpenGL();

  EXPECT_EQ(Codes, C.Errors);
  EXPECT_EQ(iMultiTexCount, C.TextureUnits);
  EXPECT_EQ(EngineOptions.iUseShaders, C.UseShaders);
}

// Sets just the four capabilities the cases vary; the others keep the defaults of
// TextureCapabilities.
constexpr TextureCapabilities Hardware(int Major, int Minor, int Units, bool GLSL) {
  TextureCapabilities Capabilities;
  Capabilities.glMajorVersion = Major;
  Capabilities.glMinorVersion = Minor;
  Capabilities.textureUnits = Units;
  Capabilities.glsl = GLSL;
  return Capabilities;
}

// The rows pin the limits from both sides. GL 1.2 gives code 3 and 1.3 does not; one unit gives
// code 2 and two do not. Shaders need GLSL and at least three units: two units with GLSL give -1,
// three give 1, and eight without GLSL give -1. Code 5 comes only when config.ini is absent and
// shaders are refused, so a first start with four units and GLSL stays silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineCheckOpenGLGl,
    ::testing::Values(
        CheckCase{"GL12", Hardware(1, 2, 4, false), true, {3}, 4, -1},
        CheckCase{"OneUnit", Hardware(2, 1, 1, true), true, {2}, 1, -1},
        CheckCase{"TwoUnits", Hardware(1, 3, 2, false), true, {}, 2, -1},
        CheckCase{"TwoUnitsWithGLSL", Hardware(2, 0, 2, true), true, {}, 2, -1},
        CheckCase{"ThreeUnitsGLSL", Hardware(2, 0, 3, true), true, {}, 3, 1},
        CheckCase{"ManyUnitsNoGLSL", Hardware(3, 0, 8, false), true, {}, 8, -1},
        CheckCase{"FirstStartWithoutShaders", Hardware(1, 5, 2, false), false, {5}, 2, -1},
        CheckCase{"FirstStartWithShaders", Hardware(2, 0, 4, true), false, {}, 4, 1},
        CheckCase{"OldAndFewOnFirstStart", Hardware(1, 1, 1, false), false, {3, 2, 5}, 1, -1}),
    [](const ::testing::TestParamInfo<CheckCase>& Info) { return std::string(Info.param.Name); });

using EngineBaseGl = test::GlTest;

TEST_F(EngineBaseGl, WithoutAContextTheCheckStopsAfterTheVersionError) {
  test::EngineFolders Folders;
  test::ScopedValues Saved;
  Saved.Save(iMultiTexCount, EngineOptions.iUseShaders);
  // 77 and the shader mode 1 are marks: if the check went past the version error and stored its
  // findings, at least one of them would be expected to change.
  iMultiTexCount = 77;
  EngineOptions.iUseShaders = 1;
  TQorvexEngine_Base Engine;
  std::vector<int32_t> Codes;
  Engine.OnError = [&Codes](TObject*, int32_t Code, const std::string&, const std::string&) {
    Codes.push_back(Code);
  };
  context().Release();
  Engine.CheckOpenGL();
  // Made current again before the expectations, so that the engine, destroyed at the end of the
  // scope, and the fixture's teardown have a context.
  context().MakeCurrent();
  EXPECT_EQ(Codes, std::vector<int32_t>{3});
  EXPECT_EQ(iMultiTexCount, 77);
  EXPECT_EQ(EngineOptions.iUseShaders, 1);
}

// Uses the context's own capabilities instead of substituted ones. No config.ini is written, so
// this counts as a first start and a refused shader mode would show up as code 5. Three units is
// the least that allows shaders in the table above.
TEST_F(EngineBaseGl, TheHeadlessContextPassesTheCheckWithShaders) {
  test::EngineFolders Folders;
  test::ScopedValues Saved;
  Saved.Save(iMultiTexCount, EngineOptions.iUseShaders);
  TQorvexEngine_Base Engine;
  int Errors = 0;
  Engine.OnError = [&Errors](TObject*, int32_t, const std::string&, const std::string&) {
    ++Errors;
  };
  Engine.CheckOpenGL();
  EXPECT_EQ(Errors, 0);
  EXPECT_GE(iMultiTexCount, 3);
  EXPECT_EQ(EngineOptions.iUseShaders, 1);
}

// ---------------------------------------------------------------------------------------------
// Level loading

constexpr char kRoomA[] = "RoomA";
constexpr char kRoomB[] = "RoomB";
constexpr char kEmitter[] = "Fountain";

TLevel_Plane* AddWall(TLevelRoom& Room, const std::string& Package, const std::string& Texture) {
  auto* Wall = TLevel_RootObject::Create<TLevel_Plane>(*Room.Geometry);
  // Room name plus texture name, for example "RoomAbrick", which later tests use to find the plane
  // with ItemN. Changing this pattern breaks those lookups.
  Wall->Name = Room.Root->Name + Texture;
  Wall->Texture1Package = Package;
  Wall->Texture1Name = Texture;
  return Wall;
}

// Two rooms whose walls use "brick" and "stone" of the pool "Walls" (RoomB twice "stone", and
// RoomA's bounds cube no texture), three lightmaps each, a sound emitter in RoomA and the
// script "Level.Start". Extra walls name (package, texture).
void WriteTwoRoomMap(const std::string& FileName,
                     const std::vector<std::pair<std::string, std::string>>& ExtraWalls = {},
                     int32_t EngineVersion = TLevel::kEngineVersion) {
  TLevel Level;
  Level.Name = "Two rooms";
  Level.EngineVersion = EngineVersion;
  TLevelRoom* A = Level.AddRoom();
  A->Root->Name = kRoomA;
  auto* Bounds = TLevel_RootObject::Create<TLevel_Cube>(*A->Geometry);
  Bounds->Name = "Bounds";
  AddWall(*A, test::kWallsPackage, "brick");
  auto* Emitter = TLevel_RootObject::Create<TLevel_SoundErmitter>(*A->Positions);
  Emitter->Name = kEmitter;
  TLevelRoom* B = Level.AddRoom();
  B->Root->Name = kRoomB;
  AddWall(*B, test::kWallsPackage, "stone");
  // Renamed because AddWall would call both walls "RoomBstone". The repeated texture must not be
  // loaded twice: the progress test expects a single "stone" step.
  AddWall(*B, test::kWallsPackage, "stone")->Name = "Second";
  for (const auto& [Package, Texture] : ExtraWalls) AddWall(*B, Package, Texture);
  test::PutScript(*Level.ScriptTree, "Level.Start", "unit Start;\r\nbegin\r\nend.\r\n");
  TMapPackageExtras Extras;
  // Lightmap packages are matched to rooms by room name, and progress reports them under pools
  // such as "RoomA.Lightmap", not under the package names "LmA" and "LmB".
  Extras.Lightmaps = {{kRoomA, test::TexturePoolPackage("LmA", {"a0", "a1", "a2"})},
                      {kRoomB, test::TexturePoolPackage("LmB", {"b0", "b1", "b2"})}};
  // A fatal assertion needs a void function and leaves only this helper. The calling test runs on
  // after a failed save, so its own ASSERT on LoadLevel still matters.
  ASSERT_TRUE(SaveMapPackage(Level, Extras, FileName));
}

// One OnProgress call. The equality operator lets ElementsAre compare whole steps, and the stream
// operator below makes a mismatch readable.
struct Progress {
  std::string Pool;
  std::string Item;
  int32_t Count;
  int32_t Total;
  bool operator==(const Progress&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const Progress& P) {
  return Out << P.Pool << "/" << P.Item << " " << P.Count << "/" << P.Total;
}

// Gives each level test an engine that already knows the "Walls" pool, with errors and progress
// recorded in order. Tests write their map to MapFile themselves, so they can choose its contents
// before loading.
class EngineLevelGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    Saved.Save(iLoadedTextureMemory, EngineLightRoot);
    // Must be on disk before ScanTexturePackages below; the scan is what lets Walls() find the
    // pool by name.
    test::WriteFileBytes(Folders.Textures() / "walls.qtp",
                         test::TexturePoolPackage(test::kWallsPackage, {"brick", "stone"}));
    Engine = std::make_unique<TQorvexEngine_Base>();
    Engine->OnError = [this](TObject*, int32_t Code, const std::string& Value, const std::string&) {
      Errors.emplace_back(Code, Value);
    };
    Engine->OnProgress = [this](TObject*, const std::string& Pool, const std::string& Item,
                                int32_t Count, int32_t Total, bool& Continue) {
      Steps.push_back({Pool, Item, Count, Total});
      // Counts start at 1, so the default StopAt of -1 never stops a load.
      if (Count == StopAt) Continue = false;
    };
    Engine->ScanTexturePackages("", false);
    // Held in the form LoadLevel takes. Code that touches the disk directly, such as the map
    // writer or chmod, converts it with DiskPath first.
    MapFile = SystemPath(Folders.Root() / "Two Rooms.qmp");
  }
  void TearDown() override {
    // Destroying the engine unloads its level and textures, which has to happen while the GL
    // context still exists. In tests that already reset the engine this does nothing.
    Engine.reset();
    test::GlTest::TearDown();
  }

  TLevel_TexturePoolEntry* Walls() const {
    return Engine->Level().TexturePool->GetEntryByName(test::kWallsPackage);
  }
  TLevel_SoundErmitter* Emitter() const {
    // Can be called at any moment of a load, even from a script event, so a level without rooms
    // gives null instead of reading room 0.
    if (Engine->Level().Room_Count() == 0) return nullptr;
    return dynamic_cast<TLevel_SoundErmitter*>(
        Engine->Level().Room_Item(0)->Positions->Children.ItemN(kEmitter));
  }

  test::ScopedValues Saved;
  test::EngineFolders Folders;
  test::EngineSingletons Singletons;
  test::RecordingScriptTarget Scripts;
  std::unique_ptr<TQorvexEngine_Base> Engine;
  std::vector<Error> Errors;
  std::vector<Progress> Steps;
  int32_t StopAt = -1;
  std::string MapFile;
};

// The total of 8 is two distinct textures plus two rooms with three lightmaps each; the bounds
// cube has no texture and the second "stone" wall adds nothing.
TEST_F(EngineLevelGl, TexturesThenLightmapsAreLoadedWithProgress) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  EXPECT_TRUE(Errors.empty());
  EXPECT_THAT(
      Steps,
      ElementsAre(Progress{"Walls", "brick", 1, 8}, Progress{"Walls", "stone", 2, 8},
                  Progress{"RoomA.Lightmap", "a0", 3, 8}, Progress{"RoomA.Lightmap", "a1", 4, 8},
                  Progress{"RoomA.Lightmap", "a2", 5, 8}, Progress{"RoomB.Lightmap", "b0", 6, 8},
                  Progress{"RoomB.Lightmap", "b1", 7, 8}, Progress{"RoomB.Lightmap", "b2", 8, 8}));
  EXPECT_EQ(Engine->ProgressCount, 8);
  EXPECT_EQ(Engine->ProgressTotal, 8);
  EXPECT_EQ(Engine->TexturePoolNames, std::set<std::string>{"Walls"});
  EXPECT_EQ(Walls()->Textures.Count(), 2);
  for (int i = 0; i < Engine->Level().Room_Count(); ++i) {
    const TLevel_TexturePoolEntry& Lightmaps = *Engine->Level().Room_Item(i)->LightmapPool;
    // Loading closes the lightmap packages but keeps the textures read from them.
    EXPECT_FALSE(Lightmaps.IsOpen) << i;
    EXPECT_EQ(Lightmaps.Textures.Count(), 3) << i;
  }
  EXPECT_TRUE(Engine->LevelIsLoaded);
}

TEST_F(EngineLevelGl, TheHeaderCountIsPartOfTheTotal) {
  {
    // The inner scope destroys this level before LoadLevel runs, so what is loaded can only come
    // from the saved package.
    TLevel Level;
    test::BuildFixtureLevel(Level);  // frame count 4; "Floors" is not installed
    ASSERT_TRUE(SaveMapPackage(Level, test::FixtureExtras(), DiskPath(MapFile).string()));
  }
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  // brick of "Walls", one lightmap of the hall, four frames. Slots whose package the level
  // could not open keep no package name.
  EXPECT_THAT(
      Steps, ElementsAre(Progress{"Walls", "brick", 1, 6}, Progress{"Hall.Lightmap", "lm0", 2, 6}));
  EXPECT_TRUE(Errors.empty());
}

// Step 3 is lightmap a0 of RoomA. Its item is still loaded, so RoomA ends with one lightmap and
// RoomB with none, while both wall textures from steps 1 and 2 stay. Stopping is not a failure:
// LoadLevel returns true and the level counts as loaded.
TEST_F(EngineLevelGl, AHandlerCanStopTheLoading) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  StopAt = 3;
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  EXPECT_EQ(Steps.size(), 3u);
  EXPECT_EQ(Walls()->Textures.Count(), 2);
  EXPECT_EQ(Engine->Level().Room_Item(0)->LightmapPool->Textures.Count(), 1);
  EXPECT_EQ(Engine->Level().Room_Item(1)->LightmapPool->Textures.Count(), 0);
  EXPECT_EQ(Engine->ProgressCount, 3);
  EXPECT_TRUE(Engine->LevelIsLoaded);
}

// "marble" names a known pool, so it is counted and reported with code 12, giving a total of 2 + 1
// + 6 = 9. It produces no progress step, so the last one reads 8 of 9. The walls with package
// "Missing" and " " are neither counted nor reported.
TEST_F(EngineLevelGl, AMissingTextureIsReportedAndLoadingGoesOn) {
  WriteTwoRoomMap(DiskPath(MapFile).string(),
                  {{"Missing", "x"}, {test::kWallsPackage, "marble"}, {" ", "y"}});
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  EXPECT_THAT(Errors, ElementsAre(Error{12, "marble"}));
  ASSERT_FALSE(Steps.empty());
  EXPECT_EQ(Steps.back(), (Progress{"RoomB.Lightmap", "b2", 8, 9}));
  EXPECT_EQ(Walls()->Textures.Count(), 2);
}

TEST_F(EngineLevelGl, APoolThatIsNotOpenIsReportedAndLoadingGoesOn) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  Walls()->Close(false, true);
  Steps.clear();
  // Counting starts afresh. The two wall textures still belong to the total of 8 but give no
  // steps, so the first lightmap is step 1. Code 11 comes once for the pool, not once per texture.
  Engine->LoadLevelTextures();
  EXPECT_THAT(Errors, ElementsAre(Error{11, "Walls"}));
  // The lightmaps still count; their packages were closed by the first load.
  EXPECT_EQ(Steps.size(), 6u);
  EXPECT_EQ(Steps.front(), (Progress{"RoomA.Lightmap", "a0", 1, 8}));
}

TEST_F(EngineLevelGl, AGoodMapRunsItsLoadedEventBeforeTheEmittersAreConnected) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  SetScriptEventTarget(&Scripts);
  // Points into the engine's level on purpose, so the null check below proves that loading clears
  // it.
  EngineLightRoot = Engine->Level().PathNodes.get();
  // Starts true so that the test also fails if the event never runs. The handler clears it only if
  // the emitter exists, has no sound engine yet and the level is not marked as loaded.
  bool ConnectedDuringEvent = true;
  Scripts.onRun = [&](std::string_view) {
    ConnectedDuringEvent =
        Emitter() == nullptr || Emitter()->SoundEngine != nullptr || Engine->LevelIsLoaded;
  };
  const bool Loaded = Engine->LoadLevel(MapFile);
  // Restored before the first ASSERT: an early return would otherwise leave the global target
  // pointing at Scripts, which dies with the fixture.
  SetScriptEventTarget(ScriptManager.get());

  ASSERT_TRUE(Loaded);
  EXPECT_THAT(Scripts.calls, ElementsAre(test::RecordingScriptTarget::Call{
                                 nullptr, "GeneralLevelScripts.Level_AfterLoaded"}));
  EXPECT_FALSE(ConnectedDuringEvent);
  ASSERT_NE(Emitter(), nullptr);
  EXPECT_EQ(Emitter()->SoundEngine, &Engine->SoundEngine().LevelLink());
  ASSERT_NE(Emitter()->Stream, nullptr);
  EXPECT_NE(Engine->SoundEngine().Streams->FindByName(std::string("SoundErmitter_") + kEmitter),
            nullptr);
  EXPECT_EQ(ScriptManager->LevelScripts, Engine->Level().ScriptTree.get());
  EXPECT_EQ(EngineLightRoot, nullptr);
  EXPECT_EQ(Engine->Level().FileName, MapFile);
  EXPECT_TRUE(Engine->LevelIsLoaded);
}

// A missing map, a map that cannot be read and a folder named like a map keep the level.
TEST_F(EngineLevelGl, AMapThatCannotBeReadKeepsTheCurrentLevel) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  const std::string Unreadable = SystemPath(Folders.Root() / "Locked.qmp");
  WriteTwoRoomMap(DiskPath(Unreadable).string());
  chmod(DiskPath(Unreadable).c_str(), 0);
  std::filesystem::create_directory(Folders.Root() / "Folder.qmp");
  std::vector<std::string> Files = {SystemPath(Folders.Root() / "Missing.qmp"),
                                    SystemPath(Folders.Root() / "Folder.qmp")};
  // Root reads every file.
  if (geteuid() != 0) Files.push_back(Unreadable);

  for (const std::string& File : Files) {
    Errors.clear();
    // These files fail before the current level is given up, so both its rooms and its textures
    // must survive each attempt.
    EXPECT_FALSE(Engine->LoadLevel(File)) << File;
    // Named as the user reads paths.
    EXPECT_THAT(Errors, ElementsAre(Error{13, DiskPath(File).string()}));
    EXPECT_TRUE(Engine->LevelIsLoaded);
    EXPECT_EQ(Engine->Level().Room_Count(), 2);
    EXPECT_EQ(Engine->Level().Name, "Two rooms");
    EXPECT_EQ(Walls()->Textures.Count(), 2);
  }
}

// Unlike an unreadable file, a map refused for its version costs the current level: the old one is
// gone and nothing replaces it. The refusal arrives as one map message, not through OnError, and
// no progress step is made.
TEST_F(EngineLevelGl, ARefusedHeaderLeavesNoLevel) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  const std::string Newer = SystemPath(Folders.Root() / "Newer.qmp");
  WriteTwoRoomMap(DiskPath(Newer).string(), {}, TLevel::kFirstUnsupportedEngineVersion);
  test::MapMessageRecorder Messages;
  Steps.clear();

  EXPECT_FALSE(Engine->LoadLevel(Newer));
  EXPECT_EQ(Messages.Take().size(), 1u);
  EXPECT_FALSE(Engine->LevelIsLoaded);
  EXPECT_EQ(Engine->Level().Room_Count(), 0);
  EXPECT_EQ(Engine->Level().FileName, "");
  EXPECT_TRUE(Steps.empty());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(EngineLevelGl, UnloadingFreesTexturesScriptsVariablesAndPlaces) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  // Taken after the scan but before the load, so equality after unloading means that exactly what
  // the level added was released.
  const int32_t MemoryBefore = iLoadedTextureMemory;
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  ASSERT_GT(iLoadedTextureMemory, MemoryBefore);
  GlobalTextures->AddEmptyTexture("MenuSurface", 4, 4);
  // A nonzero value is needed, because GetInteger gives 0 once the variable is gone.
  ScriptManager->Variables.SetInteger("Game.Settings.Round", 3);
  TQorScript_Tree_Entry* Start = Engine->Level().ScriptTree->FindByPath("Level.Start");
  ASSERT_NE(Start, nullptr);
  ScriptManager->Waiting.AddWaiting(Start, 0, 0);
  Engine->PicturePlaces.push_back(dynamic_cast<TLevel_Plane*>(
      Engine->Level().Room_Item(0)->Geometry->Children.ItemN("RoomAbrick")));

  Engine->UnloadLevel(true);

  EXPECT_EQ(iLoadedTextureMemory, MemoryBefore);
  // The pool entry itself survives and can still be found by name; only its textures are released.
  EXPECT_EQ(Walls()->Textures.Count(), 0);
  EXPECT_EQ(GlobalTextures->Count(), 0);
  EXPECT_TRUE(Engine->TexturePoolNames.empty());
  EXPECT_EQ(ScriptManager->Waiting.Count(), 0);
  EXPECT_EQ(ScriptManager->Variables.GetInteger("Game.Settings.Round"), 0);
  EXPECT_EQ(ScriptManager->LevelScripts, nullptr);
  EXPECT_EQ(Engine->Level().Room_Count(), 0);
  EXPECT_EQ(Engine->Level().FileName, "");
  EXPECT_TRUE(Engine->PicturePlaces.empty());
  EXPECT_FALSE(Engine->LevelIsLoaded);
}

TEST_F(EngineLevelGl, APicturePlaceFreedThroughTheTreeReadsNil) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  TLevel_ObjectList& Walls = Engine->Level().Room_Item(0)->Geometry->Children;
  auto* Plane = dynamic_cast<TLevel_Plane*>(Walls.ItemN("RoomAbrick"));
  ASSERT_NE(Plane, nullptr);
  Engine->PicturePlaces.push_back(Plane);
  // The same plane is listed twice, to show that deleting it clears each reference and not just
  // the first.
  Engine->PicturePlaces.push_back(Plane);

  ASSERT_TRUE(Walls.DeleteO(Plane, true));

  for (const TNodeRef<TLevel_Plane>& Place : Engine->PicturePlaces) EXPECT_EQ(Place.Get(), nullptr);
  // Unloading is tried after the flush, with the list still holding two null places, and must cope
  // with them and empty it.
  FlushFreedNodes();
  Engine->UnloadLevel(true);
  EXPECT_TRUE(Engine->PicturePlaces.empty());
}

// With false, UnloadLevel drops the level but leaves both wall textures in their pool, in contrast
// to the true used above.
TEST_F(EngineLevelGl, KeepingTexturesLeavesThePoolsLoaded) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  Engine->UnloadLevel(false);
  EXPECT_EQ(Walls()->Textures.Count(), 2);
  EXPECT_FALSE(Engine->LevelIsLoaded);
}

TEST_F(EngineLevelGl, AFailingStepLeavesTheLevelUnloadedAndDestructionDetachesItsScripts) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  // Replaces the package after SetUp has scanned it, so the pool is known but the data of "brick"
  // cannot be decoded. The exception leaves LoadLevel instead of becoming an OnError code.
  test::WriteFileBytes(Folders.Textures() / "walls.qtp",
                       test::BuildPackage({{"", "ENTRYNAME", test::kWallsPackage, ccStored},
                                           test::TextureFile("brick", "DATA", "not a picture")}));
  EXPECT_ANY_THROW(Engine->LoadLevel(MapFile));
  EXPECT_FALSE(Engine->LevelIsLoaded);
  // The scripts were attached before the failing step and stay so. Destroying the engine must
  // therefore detach them, or ScriptManager would keep a pointer to a freed tree.
  EXPECT_EQ(ScriptManager->LevelScripts, Engine->Level().ScriptTree.get());
  Engine.reset();
  EXPECT_EQ(ScriptManager->LevelScripts, nullptr);
}

// No UnloadLevel call is made here: the destructor alone must release the texture memory and clear
// the globals that could refer to the engine's objects.
TEST_F(EngineLevelGl, DestroyingTheEngineUnloadsItsLevel) {
  WriteTwoRoomMap(DiskPath(MapFile).string());
  const int32_t MemoryBefore = iLoadedTextureMemory;
  ASSERT_TRUE(Engine->LoadLevel(MapFile));
  Engine.reset();
  EXPECT_EQ(CurrentFrustum, nullptr);
  EXPECT_EQ(ScriptManager->LevelScripts, nullptr);
  EXPECT_EQ(iLoadedTextureMemory, MemoryBefore);
}

}  // namespace
}  // namespace qorvex
