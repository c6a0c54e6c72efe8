// The viewer's model of a network player on the headless context: the demo model "Monkey"
// loaded as LoadModel loads another player's model, and a missing package.
#include "engine/q3_game_player_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/engine_options.h"
#include "net/game_player.h"
#include "net/net_reader.h"
#include "model_fixture.h"
#include "support/engine_folders.h"
#include "support/gl_test_context.h"
#include "support/hex_bytes.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

class GamePlayerModelGl : public test::GlTest {
 protected:
  // The context comes first, since loading a model needs it. The option is saved before it is
  // changed, and the package and the factory must be in place before a test calls LoadModel.
  void SetUp() override {
    test::GlTest::SetUp();
    Saved.Save(EngineOptions.sModelTextureScale);
    EngineOptions.sModelTextureScale = 0.5f;
    std::filesystem::copy_file(test::DemoModelPath(), Folders.UserModels() / "Monkey.qMd");
    InstallGamePlayerModelFactory();
  }
  void TearDown() override {
    // The factory is shared by the whole process, so it is removed here to keep later tests from
    // using it. Players are locals of the test bodies and are gone by now, while the context still
    // exists.
    SetGamePlayerModelFactory(nullptr);
    test::GlTest::TearDown();
  }

  // Gives null both for a player without a model and for a model of another class, so tests assert
  // on it before taking a reference.
  static TQ3Player* ViewerModel(TQorvexGamePlayer& Player) {
    auto* Model = dynamic_cast<TQ3GamePlayerModel*>(Player.Model.get());
    return Model != nullptr ? &Model->Player() : nullptr;
  }

  test::ScopedValues Saved;
  test::EngineFolders Folders;
};

TEST_F(GamePlayerModelGl, MonkeyStandsIdleWithNothingOnItsWeaponTag) {
  TQorvexGamePlayer Player;
  Player.ModelName = "Monkey";
  Player.LoadModel();
  ASSERT_NE(ViewerModel(Player), nullptr);
  TQ3Player& Model = *ViewerModel(Player);
  EXPECT_EQ(Model.TextureQuality, 0.5f);
  for (const TMD3Model* Part : {Model.Lower.get(), Model.Upper.get(), Model.Head.get()}) {
    EXPECT_FALSE(Part->IsEmpty());
  }
  EXPECT_EQ(Model.LegsAnimation, kAnimLegsIdle);
  bool HasWeaponTag = false;
  // Looks the tag up by name, as its index depends on the package; Attached uses the same index.
  for (int Tag = 0; Tag < Model.Upper->TagCount(); ++Tag) {
    if (Model.Upper->Tags[static_cast<size_t>(Tag)].Name != "tag_weapon") continue;
    HasWeaponTag = true;
    EXPECT_EQ(Model.Upper->Attached[static_cast<size_t>(Tag)], nullptr);
  }
  EXPECT_TRUE(HasWeaponTag);

  // Another player's animation message switches the model.
  const std::string Walk = test::HexBytes("0E00");
  TNetReader Reader(Walk);
  ASSERT_TRUE(Player.ReadMessage(Reader, 18, nullptr));
  // Read through the reference taken before the message: the animation changes on the same model
  // object.
  EXPECT_EQ(Model.LegsAnimation, kAnimLegsWalk);
}

// Loading still creates a viewer model whose three parts exist but are empty, so code that walks
// them meets no null part.
TEST_F(GamePlayerModelGl, MissingPackageGivesAnEmptyModel) {
  TQorvexGamePlayer Player;
  Player.ModelName = "Nobody";
  Player.LoadModel();
  ASSERT_NE(ViewerModel(Player), nullptr);
  TQ3Player& Model = *ViewerModel(Player);
  for (const TMD3Model* Part : {Model.Lower.get(), Model.Upper.get(), Model.Head.get()}) {
    EXPECT_TRUE(Part->IsEmpty());
  }
}

}  // namespace
}  // namespace qorvex
