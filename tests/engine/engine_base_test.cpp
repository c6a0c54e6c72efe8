/*
 * Checks the engine's base layer in four areas: how an error code becomes a text and reaches the
 * handler, what the constructor publishes in globals, how the global files are loaded, and how
 * texture packages are indexed. Errors are observed through a recorder that installs itself as the
 * engine's handler. The file tests share a fixture that supplies folders and singletons, write
 * small files there, call the engine and then compare the recorded errors, pools and index
 * entries.
 */
#include "engine/engine_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "core/texture_pool_entry.h"
#include "engine/shader_package_writer.h"
#include "level/level.h"
#include "platform/disk_path.h"
#include "script/global_scripts.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/map_fixture.h"
#include "support/scoped_values.h"
#include "support/script_tree_entries.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using ::testing::ElementsAre;
using Error = std::tuple<int32_t, std::string, std::string>;

// An engine whose errors are recorded as (code, value, text).
struct RecordingEngine {
  // The handler captures this, so it writes into the recorder it was created in; a copied or moved
  // recorder would still report to the old one.
  RecordingEngine() {
    Engine.OnError = [this](TObject* Sender, int32_t Code, const std::string& Value,
                            const std::string& Text) {
      EXPECT_EQ(Sender, &Engine);
      Errors.emplace_back(Code, Value, Text);
    };
  }
  TQorvexEngine_Base Engine;
  std::vector<Error> Errors;
};

// Text starts as "unchanged" so that a lookup which writes nothing can be told from one which sets
// an empty text.
std::string ErrorText(TQorvexEngine_Base& Engine, int32_t Code) {
  std::string Text = "unchanged";
  Engine.GetErrorText(Code, "30", Text);
  return Text;
}

TEST(EngineBaseTest, ErrorTextsOfThisLayer) {
  TQorvexEngine_Base Engine;
  // The table holds pointers to the text variables, so each comparison reads their current value.
  // Codes such as 9, 15 and 99 have no text of their own in this layer and get the general one,
  // and so does 0; kNone, checked separately, gives an empty text.
  const std::vector<std::pair<int32_t, const std::string*>> Cases = {
      {2, &Qor_Text_Errors_NoMultiTexturing},        {3, &Qor_Text_Errors_TooOldOpenGLVersion},
      {4, &Qor_Text_Errors_ScriptFileNotFound},      {5, &Qor_Text_Errors_NoShaders},
      {11, &Qor_Text_Errors_TexturePackageNotFound}, {12, &Qor_Text_Errors_TextureNotFound},
      {13, &Qor_Text_Errors_LevelFileNotFound},      {14, &Qor_Text_Errors_ShaderFileNotFound},
      {9, &Qor_Text_Errors_UnknownErrorHasOccured},  {15, &Qor_Text_Errors_UnknownErrorHasOccured},
      {17, &Qor_Text_Errors_UnknownErrorHasOccured}, {36, &Qor_Text_Errors_UnknownErrorHasOccured},
      {99, &Qor_Text_Errors_UnknownErrorHasOccured}, {0, &Qor_Text_Errors_UnknownErrorHasOccured}};
  for (const auto& [Code, Expected] : Cases) EXPECT_EQ(ErrorText(Engine, Code), *Expected) << Code;
  EXPECT_EQ(ErrorText(Engine, EngineErrorCode::kNone), "");
}

TEST(EngineBaseTest, ErrorTextsAreReadWhenTheErrorHappens) {
  test::TempDir Dir;
  test::WriteFileBytes(Dir.path() / "German.lng",
                       "[Translation]\r\nQor_Text_Errors_LevelFileNotFound=Level fehlt\r\n");
  RecordingEngine Recorder;
  LoadLanguageFile(SystemPath(Dir.path() / "German.lng"));
  Recorder.Engine.DoError(EngineErrorCode::kLevelFileNotFound, "a.qmp");
  // The first error was recorded with its text already resolved, so it keeps "Level fehlt" after
  // the reset. The second has the same code 13 but gets the built-in text, which a text cached at
  // the first lookup would fail to show.
  ResetLanguageTexts();
  Recorder.Engine.DoError(EngineErrorCode::kLevelFileNotFound, "b.qmp");
  EXPECT_THAT(Recorder.Errors,
              ElementsAre(Error{13, "a.qmp", "Level fehlt"},
                          Error{13, "b.qmp", "Could not find the requested level file."}));
}

TEST(EngineBaseTest, WithoutAnErrorHandlerNothingIsAsked) {
  // Overriding the text lookup with a counter shows whether DoError asks for a text at all; with
  // OnError left unset the count has to stay 0.
  struct CountingEngine : TQorvexEngine_Base {
    void GetErrorText(int32_t, const std::string&, std::string&) override { ++Asked; }
    int Asked = 0;
  } Engine;
  Engine.DoError(3);
  EXPECT_EQ(Engine.Asked, 0);
}

TEST(EngineBaseTest, TheConstructorPublishesTheFrustumAndMakesARenderingLevel) {
  test::ScopedValues Saved;
  Saved.Save(EditorMode, DrawingPathNodeOverlay);
  // Both flags are raised beforehand, so the false values seen below can only come from
  // constructing the engine.
  EditorMode = true;
  DrawingPathNodeOverlay = true;
  {
    TQorvexEngine_Base Engine;
    EXPECT_FALSE(EditorMode);
    EXPECT_FALSE(DrawingPathNodeOverlay);
    // The global points into the engine itself, so it is valid only during the engine's lifetime;
    // the inner block ends that lifetime to show that the pointer is then reset to null.
    EXPECT_EQ(CurrentFrustum, &Engine.Frustum());
    EXPECT_EQ(Engine.Level().UseRenderLists, 1);
    EXPECT_FALSE(Engine.LevelIsLoaded);
    EXPECT_EQ(Engine.PostEffectPool(), nullptr);
  }
  EXPECT_EQ(CurrentFrustum, nullptr);
}

// Member order matters here: folders and singletons are built before the recorder's engine and
// destroyed after it, and the Engine reference needs Recorder to be declared first.
class EngineGlobalFilesTest : public ::testing::Test {
 protected:
  // The path is joined as plain text at each call, so ShadersFolder has to be set by then and end
  // with a separator.
  std::string ShaderFile() const { return ShadersFolder + "Shaders.qSh"; }
  std::string ScriptFile() const { return ShadersFolder + "GlobalScripts.qSc"; }

  test::EngineFolders Folders;
  test::EngineSingletons Singletons;
  RecordingEngine Recorder;
  TQorvexEngine_Base& Engine = Recorder.Engine;
};

TEST_F(EngineGlobalFilesTest, MissingScriptAndShaderFilesAreReportedAndLoadingGoesOn) {
  // The playlist is the only global file present. Finding it in the pool afterwards proves that
  // the two errors did not end the loading.
  test::WriteFileBytes(Folders.Sounds() / "Music.qPl", "");
  Engine.LoadGlobalFiles();
  EXPECT_THAT(Recorder.Errors,
              ElementsAre(Error{4, DiskPath(ScriptFile()).string(), Qor_Text_Errors_ScriptFileNotFound},
                          Error{14, DiskPath(ShaderFile()).string(), Qor_Text_Errors_ShaderFileNotFound}));
  EXPECT_EQ(PlaylistPool->Count(), 1);
  // Without a package the pool object still exists but stays closed, so callers have to look at
  // IsOpen as well as at the pointer.
  ASSERT_NE(Engine.PostEffectPool(), nullptr);
  EXPECT_FALSE(Engine.PostEffectPool()->IsOpen);
}

TEST_F(EngineGlobalFilesTest, PresentFilesAreLoaded) {
  TQorScript_GlobalScripts Scripts;
  test::PutScript(Scripts.Tree, "Library.Tools", "unit Tools; interface implementation end.");
  ASSERT_TRUE(Scripts.SaveToFile(ScriptFile(), 2));
  SaveShaderPackage(ShaderFile(), {{"Glow", "void main() {}", "void main() {}"}});
  test::WriteFileBytes(Folders.Sounds() / "Music.qPl", "");
  // The upper-case extension has to match too, while Notes.txt has to be passed over, which leaves
  // two playlists.
  test::WriteFileBytes(Folders.Sounds() / "Ambient.QPL", "");
  test::WriteFileBytes(Folders.Sounds() / "Notes.txt", "");

  Engine.LoadGlobalFiles();

  EXPECT_TRUE(Recorder.Errors.empty());
  EXPECT_NE(ScriptManager->GlobalScripts.Tree.FindByPath("Library.Tools"), nullptr);
  EXPECT_GE(ShaderList->IndexOfName("Glow"), 0);
  ASSERT_EQ(PlaylistPool->Count(), 2);
  // Ambient was written after Music but is expected first, so the pool's order does not follow the
  // order of writing.
  EXPECT_EQ(PlaylistPool->Get(0)->FileName, SoundsFolder + "Ambient.QPL");
  EXPECT_EQ(PlaylistPool->Get(1)->FileName, SoundsFolder + "Music.qPl");
}

// Where the post-effect package lies decides where it is opened from.
TEST_F(EngineGlobalFilesTest, ThePostEffectPoolOpensFromTheProgramThenTheUserFolder) {
  const std::string Package = test::TexturePoolPackage("PostEffectTextures", {"glow"});
  struct Case {
    bool InProgram;
    bool InUser;
  };
  for (const Case& C :
       {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << C.InProgram << C.InUser);
    // One engine and one pair of folders serve all cases, so earlier packages must go first.
    // Otherwise the second case, user folder only, would still find the program's file from the
    // first. Removing a file that does not exist is no error.
    std::filesystem::remove(Folders.Textures() / "effects.qtp");
    std::filesystem::remove(Folders.UserTextures() / "effects.qtp");
    if (C.InProgram) test::WriteFileBytes(Folders.Textures() / "effects.qtp", Package);
    if (C.InUser) test::WriteFileBytes(Folders.UserTextures() / "effects.qtp", Package);
    // The scan comes after the files have changed and before the load, so the index matches the
    // folders when the pool is opened.
    Engine.ScanTexturePackages("", true);
    Engine.LoadGlobalFiles();
    TLevel_TexturePoolEntry* Pool = Engine.PostEffectPool();
    ASSERT_NE(Pool, nullptr);
    EXPECT_EQ(Pool->IsOpen, C.InProgram || C.InUser);
    if (!Pool->IsOpen) continue;
    EXPECT_EQ(Pool->PoolName, "PostEffectTextures");
    // The program folder wins when both hold the package: {true, true} expects the program's path,
    // {false, true} the user's.
    const std::filesystem::path From = C.InProgram ? Folders.Textures() : Folders.UserTextures();
    EXPECT_EQ(Pool->FileName, (From / "effects.qtp").string());
  }
}

TEST_F(EngineGlobalFilesTest, ScanningListsTheProgramFolderFirstAndAlwaysStartsAfresh) {
  // The same pool name goes into two files, one in each folder, to show how duplicates are listed
  // and resolved.
  const std::string Walls = test::TexturePoolPackage("Walls", {"brick"});
  test::WriteFileBytes(Folders.Textures() / "walls.qtp", Walls);
  test::WriteFileBytes(Folders.UserTextures() / "mywalls.qtp", Walls);
  test::WriteFileBytes(Folders.UserTextures() / "floors.qtp",
                       test::TexturePoolPackage("Floors", {"oak"}));
  // The reference is taken once and read after both scans, so it relies on scanning to refill this
  // list object and not replace it.
  TPackageFileNameList& Index = *Engine.Level().PackageIndex;
  auto Listed = [&Index] {
    std::vector<std::pair<std::string, std::string>> Entries;
    for (int i = 0; i < Index.Count(); ++i)
      Entries.emplace_back(Index.GetItem(i)->EntryName, Index.GetItem(i)->FileName);
    return Entries;
  };
  using Entry = std::pair<std::string, std::string>;

  // This stale entry has to be gone after the scan; if scanning only appended, "Old" would head
  // the list.
  Index.Add("Old", "old.qtp");
  Engine.ScanTexturePackages("", false);
  EXPECT_THAT(Listed(), ElementsAre(Entry{"Walls", "walls.qtp"}, Entry{"Floors", "floors.qtp"},
                                    Entry{"Walls", "mywalls.qtp"}));
  // Both "Walls" entries stay in the list, and a lookup by name returns the earlier one, so the
  // program's walls.qtp hides mywalls.qtp.
  EXPECT_EQ(Index.GetFileName("Walls"), "walls.qtp");

  test::TempDir Other;
  test::WriteFileBytes(Other.path() / "stone.qtp", test::TexturePoolPackage("Stone", {"grey"}));
  // A given folder takes the place of the program folder: walls.qtp drops out and stone.qtp leads,
  // while the user folder's two entries still follow.
  Engine.ScanTexturePackages(SystemPath(Other.path()) + "\\", true);
  EXPECT_THAT(Listed(), ElementsAre(Entry{"Stone", "stone.qtp"}, Entry{"Floors", "floors.qtp"},
                                    Entry{"Walls", "mywalls.qtp"}));
}

}  // namespace
}  // namespace qorvex
