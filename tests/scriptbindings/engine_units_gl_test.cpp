// "Qor_EngineControl" and "Qor_Level_Camera" on a live context: the view matrix DrawCamera loads,
// and the engine's level and display-list flags around loading and preparing the fixture map.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/vector_math.h"
#include "engine/camera.h"
#include "engine/engine_multiplayer_game.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "platform/disk_path.h"
#include "scriptbindings/binding_roots.h"
#include "support/binding_harness.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_test_context.h"
#include "support/map_fixture.h"
#include "support/recording_viewer.h"

namespace qorvex::test {
namespace {

// Calls the script routines against a real GL context and compares what they leave behind. The
// camera tests read the modelview matrix back through this helper after DrawCamera, with and
// without a current context. The engine tests install roots that lead to a running engine, then
// ask its flags before loading, after loading and after preparing a level.
std::array<float, 16> ModelView() {
  std::array<float, 16> Matrix{};
  glGetFloatv(GL_MODELVIEW_MATRIX, Matrix.data());
  return Matrix;
}

class CameraUnitGl : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    Camera.SetPosition({1.5, 2, -3});
    Camera.SetRotation({12, 200, 5});
    glMatrixMode(GL_MODELVIEW);
    // Starting from identity makes both outcomes visible: a loaded view matrix differs from it,
    // and an untouched matrix still equals it.
    glLoadIdentity();
  }
  TDGL_Framework_Camera Camera;
};

TEST_F(CameraUnitGl, DrawCameraLoadsTheViewMatrixOfThePositionAndAngles) {
  ASSERT_FALSE(CallRoutine("TQor_Level_Camera.DrawCamera", {int64_t{Camera.ScriptHandle()}}).Error);
  const TMatrix4f Expected = CameraViewMatrix(Camera.Position, Camera.Angle);
  const std::array<float, 16> Got = ModelView();
  for (size_t i = 0; i < Got.size(); ++i) EXPECT_FLOAT_EQ(Got[i], Expected.data()[i]) << i;
}

TEST_F(CameraUnitGl, DrawCameraWithoutACurrentContextLeavesTheMatrix) {
  context().Release();
  ASSERT_FALSE(CallRoutine("TQor_Level_Camera.DrawCamera", {int64_t{Camera.ScriptHandle()}}).Error);
  // Reading the matrix needs a current context again, so it is restored before ModelView is
  // called.
  context().MakeCurrent();
  const std::array<float, 16> Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(ModelView(), Identity);
}

// Holds a reference and owns nothing, so the engine must outlive it.
struct EngineRoots : TScriptBindingRoots {
  explicit EngineRoots(TQorvexEngine_Base& Running) : Running_(Running) {}
  TQorvexEngine_Base* Engine() const override { return &Running_; }
  TQorvexEngine_Base& Running_;
};

class EngineUnitGl : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    SetScriptBindingRoots(&Roots);
    Engine.SetHost(&Host);
  }
  void TearDown() override {
    // Host and roots are detached here, while the fixture's members still exist and before the
    // base class tears down.
    Engine.SetHost(nullptr);
    SetScriptBindingRoots(nullptr);
    GlTest::TearDown();
  }
  bool Flag(const char* Name) {
    const TCallOutcome Got = CallRoutine(Name, {int64_t{Engine.ScriptHandle()}});
    EXPECT_FALSE(Got.Error) << *Got.Error;
    return TScriptHostCell(Got.Result.Get(), -1).Integer() != 0;
  }

  // Members are destroyed in reverse order, so the engine goes before the host, singletons and
  // folders declared ahead of it.
  EngineFolders Folders;
  EngineSingletons Singletons;
  RecordingHost Host{64, 60};
  TQorvexEngine_MultiPlayerGame Engine;
  EngineRoots Roots{Engine};
};

TEST_F(EngineUnitGl, TheLevelAndDisplayListFlagsFollowLoadingAndPreparing) {
  EXPECT_FALSE(Flag("TQor_Engine.GetLevelIsLoaded"));
  EXPECT_FALSE(Flag("TQor_Engine.GetDisplayListsAvailable"));
  const std::string MapFile = SystemPath(Folders.Root() / "Fixture Hall.qmp");
  // The map is built in a separate level and saved, so the engine gets it through the file alone.
  TLevel Written;
  BuildFixtureLevel(Written);
  ASSERT_TRUE(SaveMapPackage(Written, {}, DiskPath(MapFile).string()));
  ASSERT_TRUE(Engine.LoadLevel(MapFile));
  EXPECT_TRUE(Flag("TQor_Engine.GetLevelIsLoaded"));
  // Loading sets just the level flag; the display lists come with PrepareLevel.
  EXPECT_FALSE(Flag("TQor_Engine.GetDisplayListsAvailable"));
  Engine.PrepareLevel();
  EXPECT_TRUE(Flag("TQor_Engine.GetLevelIsLoaded"));
  EXPECT_TRUE(Flag("TQor_Engine.GetDisplayListsAvailable"));
}

}  // namespace
}  // namespace qorvex::test
