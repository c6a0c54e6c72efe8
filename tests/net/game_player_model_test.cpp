// Finding another player's model package, and what LoadModel asks of the installed model.
#include "net/game_player_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/folders.h"
#include "net/game_player.h"
#include "support/recording_player_model.h"
#include "support/engine_folders.h"

namespace qorvex {
namespace {

// One byte of content is enough, because the tests look at which name is found and a recording
// model stands in for real loading.
void WriteModelFile(const std::filesystem::path& File) { std::ofstream(File) << "x"; }

class ModelPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Monkey lies in both folders, so the path found tells which one is searched first. Own lies
    // in the user folder alone and shows that the search goes on there.
    WriteModelFile(Folders.Models() / "Monkey.qMd");
    WriteModelFile(Folders.UserModels() / "Monkey.qMd");
    WriteModelFile(Folders.UserModels() / "Own.qMd");
    // Reachable only through a folder part.
    WriteModelFile(Folders.Models().parent_path() / "x.qMd");
    WriteModelFile(Folders.Root() / "x.qMd");
    std::filesystem::create_directories(Folders.Models() / "a");
    WriteModelFile(Folders.Models() / "a" / "b.qMd");
    // f.qMd and Dir.qMd exist but are not regular files: one is a pipe, which can block whoever
    // opens it for reading, the other a folder. Both must be refused, although a plain test for
    // existence would find them.
    ASSERT_EQ(::mkfifo((Folders.Models() / "f.qMd").c_str(), 0600), 0);
    std::filesystem::create_directories(Folders.Models() / "Dir.qMd");
  }

  test::EngineFolders Folders;
};

TEST_F(ModelPackageTest, DataFolderFirstThenUserFolder) {
  EXPECT_EQ(FindModelPackage("Monkey"), ModelsFolder + "Monkey.qMd");
  EXPECT_EQ(FindModelPackage("Own"), UserModelsFolder + "Own.qMd");
  for (const char* Refused : {"", "Missing", "..\\x", "../x", "a/b", "a\\b", "c:x", "f", "Dir",
                              "Monkey\t"}) {
    EXPECT_EQ(FindModelPackage(Refused), "") << Refused;
  }
  WriteModelFile(Folders.Models() / (std::string(251, 'n') + ".qMd"));  // 255 bytes in all
  EXPECT_EQ(FindModelPackage(std::string(251, 'n')), ModelsFolder + std::string(251, 'n') + ".qMd");
}

TEST_F(ModelPackageTest, LoadModelLoadsTheFoundPackageIdleWithoutWeapon) {
  test::ScopedRecordingModels Models;
  TQorvexGamePlayer Player;
  ASSERT_NE(Player.Model, nullptr);
  const TGamePlayerModel* First = Player.Model.get();
  Player.ModelName = "Monkey";
  Player.LoadModel();
  ASSERT_NE(Player.Model, nullptr);
  EXPECT_NE(Player.Model.get(), First);  // a new model
  EXPECT_EQ(Models.Log, (std::vector<std::string>{"load " + ModelsFolder + "Monkey.qMd default",
                                                  "animation 22", "no weapon"}));

  // The log is emptied so that any entry after this comes from a refused name. It stays empty:
  // such a name leads to no load, animation or weapon call, though LoadModel still succeeds in
  // making a model.
  Models.Log.clear();
  for (const char* Name : {"", "Missing", "..\\x"}) {
    Player.ModelName = Name;
    Player.LoadModel();
    EXPECT_NE(Player.Model, nullptr) << Name;  // a new, empty model
  }
  EXPECT_TRUE(Models.Log.empty());
}

}  // namespace
}  // namespace qorvex
