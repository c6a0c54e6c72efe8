// The render layer's frame on the headless context: the two level script events around the
// drawing, the visibility pass from the camera, the path-node overlay, level preparation and the
// post filter.
#include "engine/engine_render.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "core/script_event.h"
#include "engine/engine_host.h"
#include "engine/post_filter.h"
#include "engine/shader_list.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "level/level.h"
#include "level/level_snapshot.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "platform/gl_projection.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/portal_rooms.h"
#include "support/recording_script_target.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

using ::testing::ElementsAre;
using test::Rgba;

constexpr int kSide = 64;  // the fixture context's side
using test::kRed;
const Rgba kCyan{0, 255, 255, 255};
const Rgba kClearBlue{0, 0, 255, 255};
constexpr char kBefore[] = "GeneralLevelScripts.Level_BeforeRendered";
constexpr char kAfter[] = "GeneralLevelScripts.Level_AfterRendered";
constexpr char kActors[] = "RenderActors";

// The main window's part: the snapshot's projection for the asked size (-1: the context's), and
// a record of every call.
class FakeHost : public TEngineHost {
 public:
  void SetupProjection(int32_t Width, int32_t Height) override {
    Projections.emplace_back(Width, Height);
    glViewport(0, 0, Width == -1 ? kSide : Width, Height == -1 ? kSide : Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    MultiplyPerspective(kSnapshotFieldOfView, kSnapshotAspect, kSnapshotNear, kSnapshotFar);
    glMatrixMode(GL_MODELVIEW);
  }
  double GetFieldOfView() override { return kSnapshotFieldOfView; }
  void SetFieldOfView(double) override { Calls.push_back("SetFieldOfView"); }
  void ResetTimer() override { Calls.push_back("ResetTimer"); }
  void RenderOneFrame() override { Calls.push_back("RenderOneFrame"); }
  void ProcessMessages() override { Calls.push_back("ProcessMessages"); }
  void SetRenderMode(int32_t) override { Calls.push_back("SetRenderMode"); }
  int32_t GetRenderMode() override { return 4; }
  void CloseMainWindow() override { Calls.push_back("CloseMainWindow"); }
  TPoint GetCursorPos() override { return {}; }
  void SetCursorPos(const TPoint&) override { Calls.push_back("SetCursorPos"); }
  std::optional<double> FixedProjectionRatio() override { return FixedRatio; }

  std::optional<double> FixedRatio;
  std::vector<std::pair<int32_t, int32_t>> Projections;
  std::vector<std::string> Calls;
};

// Records its actor drawing among the scripts, so the order of the frame's steps shows.
class RecordingEngine : public TQorvexEngine_Render {
 public:
  explicit RecordingEngine(test::RecordingScriptTarget& Scripts) : Scripts_(Scripts) {}
  void RenderActors(TObject*, TLevelRoom*, double, double, bool) override {
    Scripts_.calls.push_back({nullptr, kActors});
    if (WhileActors) WhileActors();
  }
  std::function<void()> WhileActors;

 private:
  test::RecordingScriptTarget& Scripts_;
};

// Counts the look-ups of post-filter shaders.
class CountingShaderList : public TEngine_ShaderList {
 public:
  TEngine_Shader* FindShader(std::string_view Name) const override {
    Lookups.emplace_back(Name);
    return TEngine_ShaderList::FindShader(Name);
  }
  mutable std::vector<std::string> Lookups;
};

// A node of the path-node tree whose drawing fails.
class FailingNode : public TLevel_RootObject {
 public:
  void DoRender(double, double) override {
    OverlayWhileDrawing = DrawingPathNodeOverlay;
    throw std::runtime_error("drawing failed");
  }
  static inline bool OverlayWhileDrawing = false;
};

// Rooms "Near" (the camera's, centre 0) and "Far" (centre z = -10) joined by a 2 x 2 portal at
// z = -5, a red wall in Far at z = -12 behind it; the level marked loaded and the camera at the
// origin looking along -z.
class EngineRenderGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    ASSERT_EQ(context().width(), kSide);
    Saved.Save(iViewPortWidth, iViewPortHeight, CameraMatrix, vCameraPosition, vCameraView,
               EngineOptions.bPathEditorMode, EngineOptions.iUseShaders, DrawingPathNodeOverlay,
               EditorMode, SolidDrawing, DebugGrid, RenderTimeMs, iMultiTexCount);
    iMultiTexCount = 4;  // as CheckOpenGL counts the units of a context with four or more
    SetScriptEventTarget(&Scripts);
    Engine = std::make_unique<RecordingEngine>(Scripts);
    Engine->SetHost(&Host);
    Engine->SetRenderWidth(kSide);
    Engine->SetRenderHeight(kSide);
    TLevel& Level = Engine->Level();
    test::AddPortalRoom(Level, "Near", {0, 0, 0}, 10);
    TLevelRoom* Far = test::AddPortalRoom(Level, "Far", {0, 0, -10}, 10);
    Portal = test::JoinRooms(Level, 0, 1, {0, 0, -5});
    test::AddColouredQuad(*Far->Geometry, -3, -3, 3, 3, -12, {1, 0, 0, 1});
    Level.BuildRenderLists();
    Engine->LevelIsLoaded = true;
    Engine->PrepareLevel();
    Look({0, 0, 0}, {0, 0, 0});
    Host.SetupProjection(-1, -1);
    Host.Projections.clear();
    ClearTo(kClearBlue);
  }
  void TearDown() override {
    if (Engine) Engine->LevelIsLoaded = false;
    Engine.reset();
    SetScriptEventTarget(nullptr);
    FlushFreedNodes();
    test::GlTest::TearDown();
  }

  // The camera values the player layer sets before each frame.
  static void Look(const TVec3d& Eye, const TVec3d& Angles) {
    vCameraPosition = Eye;
    vCameraView = Angles;
    CameraMatrix = CameraViewMatrix(Eye, Angles);
  }
  static void ClearTo(const Rgba& Color) {
    glClearColor(Color.r / 255.0f, Color.g / 255.0f, Color.b / 255.0f, Color.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  static Rgba Centre() { return test::ReadFramePixel(kSide / 2, kSide / 2); }
  std::vector<std::string> Calls() const {
    std::vector<std::string> Names;
    for (const auto& Call : Scripts.calls) Names.push_back(Call.script);
    return Names;
  }
  TLevelRoom& Room(int Index) const { return *Engine->Level().Rooms[static_cast<size_t>(Index)]; }

  test::ScopedValues Saved;
  test::EngineSingletons Singletons;
  test::RecordingScriptTarget Scripts;
  FakeHost Host;
  std::unique_ptr<RecordingEngine> Engine;
  TLevel_Portal* Portal = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(EngineRenderGl, AnEnabledFrameDrawsTheLevelBetweenTheTwoScriptEvents) {
  std::vector<Rgba> CentreAtEvent;
  Scripts.onRun = [&](std::string_view) { CentreAtEvent.push_back(Centre()); };
  Scripts.calls.clear();
  const double TimeBefore = RenderTimeMs;
  const auto Start = std::chrono::steady_clock::now();

  Engine->RenderFrame(0.05, 7.0);

  const double Elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  EXPECT_THAT(Calls(), ElementsAre(kBefore, kActors, kAfter));
  for (const auto& Call : Scripts.calls) EXPECT_EQ(Call.eventObject, nullptr);
  EXPECT_THAT(CentreAtEvent, ElementsAre(kClearBlue, kRed));
  EXPECT_EQ(Centre(), kRed);
  EXPECT_EQ(Engine->DeltaTime, 0.05);
  EXPECT_EQ(Engine->TotalTime, 7.0);
  EXPECT_EQ(ScriptManager->LevelScripts, Engine->Level().ScriptTree.get());
  EXPECT_THAT(Host.Projections, ElementsAre(std::make_pair(-1, -1)));
  EXPECT_GT(RenderTimeMs, TimeBefore);
  EXPECT_LE(RenderTimeMs - TimeBefore, Elapsed);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// The level draws at the projection's ratio: the host's fixed one (the menus' 4 : 3 over the
// square viewport) or, without one, the viewport's; mirrors and lens flares project with it.
TEST_F(EngineRenderGl, TheFramesViewHasTheProjectionsRatio) {
  const struct {
    std::optional<double> FixedRatio;
    double Aspect;
  } Cases[] = {{std::nullopt, 1.0}, {kSnapshotAspect, kSnapshotAspect}, {16.0 / 9.0, 16.0 / 9.0}};
  for (const auto& Case : Cases) {
    Host.FixedRatio = Case.FixedRatio;
    std::vector<TRenderView> Views;
    Engine->WhileActors = [&Views] { Views.push_back(DrawingView()); };
    Engine->RenderFrame(0.05, 7.0);
    ASSERT_EQ(Views.size(), 1u);
    EXPECT_EQ(Views[0].Aspect, Case.Aspect);
    EXPECT_EQ(Views[0].ViewportWidth, kSide);
    EXPECT_EQ(Views[0].Position, vCameraPosition);
  }
}

// A surface sets up its texture units before it draws and leaves them so; the menu surfaces, HUD
// and menus drawn after the level would be modulated by whatever the last one left on.
TEST_F(EngineRenderGl, TheFrameLeavesNoTextureUnitOnForWhatIsDrawnAfterIt) {
  GLuint Texture = 0;
  glGenTextures(1, &Texture);
  Engine->WhileActors = [Texture] {
    for (const GLenum Unit : {GL_TEXTURE1, GL_TEXTURE0}) {
      glActiveTexture(Unit);
      glBindTexture(GL_TEXTURE_2D, Texture);
      glEnable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE1);  // as a surface with a light map on unit 1 leaves it
  };

  Engine->RenderFrame(0.05, 7.0);

  GLint Active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &Active);
  EXPECT_EQ(Active, GL_TEXTURE0);
  for (const GLenum Unit : {GL_TEXTURE1, GL_TEXTURE0}) {
    glActiveTexture(Unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << Unit - GL_TEXTURE0;
    GLint Bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
    EXPECT_EQ(Bound, 0) << Unit - GL_TEXTURE0;
  }
  glDeleteTextures(1, &Texture);
}

TEST_F(EngineRenderGl, ADisabledOrEmptyEngineDrawsNothing) {
  for (const bool Loaded : {true, false}) {
    SCOPED_TRACE(Loaded ? "disabled" : "no level");
    Engine->RenderIsEnabled = !Loaded;
    Engine->LevelIsLoaded = Loaded;
    Scripts.calls.clear();
    Engine->RenderFrame(0.05, 7.0);
    EXPECT_TRUE(Scripts.calls.empty());
    EXPECT_EQ(Centre(), kClearBlue);
    EXPECT_TRUE(Host.Projections.empty());
  }
}

TEST_F(EngineRenderGl, TheVisibilityPassLooksFromTheCamera) {
  const struct {
    TVec3d Angles;
    uint8_t FarState;
  } Cases[] = {{{0, 0, 0}, 2}, {{0, 180, 0}, 0}, {{10, 20, 0}, 2}, {{0, 90, 0}, 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << C.Angles.y << " pitch " << C.Angles.x);
    Look({0, 0.5, 1}, C.Angles);
    Engine->RenderFrame(0.05, 7.0);
    const TFrustum Expected = test::ViewFrustum({0, 0.5, 1}, C.Angles);
    for (size_t Plane = 0; Plane < Expected.Planes.size(); ++Plane) {
      const TVec4f& A = Engine->Frustum().Planes[Plane];
      const TVec4f& B = Expected.Planes[Plane];
      EXPECT_NEAR(A.x, B.x, 1e-4);
      EXPECT_NEAR(A.y, B.y, 1e-4);
      EXPECT_NEAR(A.z, B.z, 1e-4);
      EXPECT_NEAR(A.w, B.w, 1e-4);
    }
    EXPECT_EQ(Room(0).LevelRoomState, 2);
    EXPECT_EQ(Room(1).LevelRoomState, C.FarState);
    EXPECT_EQ(Engine->Level().CurrentRoom, &Room(0));
  }
}

TEST_F(EngineRenderGl, ThePathNodeOverlayDrawsTheNodesAndIsSwitchedOffAfterwards) {
  // A two-way link drawn in green across the view, in front of the near room's empty side.
  TLevel_PathNode* First = TLevel_PathNode::Create(*Engine->Level().PathNodes);
  First->SetPosition({-6, 0.4, -3});
  First->CreateConnectedNode({6, 0.4, -3}, true, true);
  TVec3d Window{};
  ASSERT_TRUE(test::ProjectInSnapshot({1.5, 0.4, -3}, {0, 0, 0}, {0, 0, 0}, kSide, kSide, Window));
  auto GreenNearLine = [&] {
    for (int Row = int(Window.y) - 2; Row <= int(Window.y) + 2; ++Row) {
      if (test::ReadFramePixel(int(Window.x), Row) == Rgba{0, 255, 0, 255}) return true;
    }
    return false;
  };

  Engine->RenderFrame(0.05, 7.0);
  EXPECT_FALSE(GreenNearLine());

  EngineOptions.bPathEditorMode = true;
  Engine->RenderFrame(0.05, 7.0);
  EXPECT_TRUE(GreenNearLine());
  EXPECT_FALSE(DrawingPathNodeOverlay);

  // A drawing that fails leaves the overlay switch off too.
  TLevel_RootObject::Create<FailingNode>(*Engine->Level().PathNodes);
  FailingNode::OverlayWhileDrawing = false;
  Scripts.calls.clear();
  EXPECT_THROW(Engine->RenderFrame(0.05, 7.0), std::runtime_error);
  EXPECT_TRUE(FailingNode::OverlayWhileDrawing);
  EXPECT_FALSE(DrawingPathNodeOverlay);
  EXPECT_THAT(Calls(), ElementsAre(kBefore, kActors));
}

// ---------------------------------------------------------------------------------------------
// Preparing and unloading

TEST_F(EngineRenderGl, PrepareLevelBuildsTheDisplayListsAndUnloadForgetsThem) {
  Engine->UnloadLevel(false);
  EXPECT_FALSE(Engine->DisplayListsAvailable);

  TLevel& Level = Engine->Level();
  test::AddPortalRoom(Level, "Only", {0, 0, 0}, 10);
  test::AddQuad(*Level.Rooms[0]->Geometry, {{{-1, -1, -3}, {1, -1, -3}, {1, 1, -3}, {-1, 1, -3}}});
  Level.BuildRenderLists();
  Level.Rooms[0]->LevelRoomState = 0;
  SolidDrawing = false;
  DebugGrid = true;
  ScriptManager->AttachLevelScripts(nullptr);
  Host.Projections.clear();
  Engine->PrepareLevel();

  EXPECT_TRUE(Engine->DisplayListsAvailable);
  EXPECT_NE(Level.Rooms[0]->DisplayList, 0u);
  EXPECT_EQ(Level.Rooms[0]->LevelRoomState, 2);
  EXPECT_TRUE(SolidDrawing);
  EXPECT_FALSE(DebugGrid);
  EXPECT_EQ(ScriptManager->LevelScripts, Level.ScriptTree.get());
  EXPECT_THAT(Host.Projections, ElementsAre(std::make_pair(-1, -1)));

  Engine->LevelIsLoaded = true;
  Engine->UnloadLevel(true);
  EXPECT_FALSE(Engine->DisplayListsAvailable);
  EXPECT_FALSE(Engine->LevelIsLoaded);
}

// ---------------------------------------------------------------------------------------------
// The post filter

TEST_F(EngineRenderGl, TheFilterIsMadeByTheChecksAndEachTypeChange) {
  test::EngineFolders Folders;
  Engine->OnError = [](TObject*, int32_t, const std::string&, const std::string&) {};
  Engine->LoadGlobalFiles();  // makes the post-effect pool, closed without its package
  ASSERT_NE(Engine->PostEffectPool(), nullptr);
  EXPECT_EQ(Engine->PostFilter(), nullptr);

  // Filters made anew come with the default clear colour; a kept one shows the mark.
  const TVec4f Mark{0.5f, 0.25f, 0.125f, 1};
  auto MarkFilter = [&] {
    ASSERT_NE(Engine->PostFilter(), nullptr);
    Engine->PostFilter()->ClearColor = Mark;
  };
  Engine->CheckOpenGL();
  MarkFilter();
  Engine->ApplyLevelSettings();
  ASSERT_NE(Engine->PostFilter(), nullptr);
  EXPECT_NE(Engine->PostFilter()->ClearColor, Mark);
  MarkFilter();
  Engine->SetPostFilter(0);
  EXPECT_EQ(Engine->PostFilter()->ClearColor, Mark);

  Engine->SetPostFilter(3);
  TQorvex_Render_PostFilter* Filter = Engine->PostFilter();
  ASSERT_NE(Filter, nullptr);
  EXPECT_NE(Filter->ClearColor, Mark);
  EXPECT_EQ(Filter->Type, 3);
  EXPECT_EQ(Filter->TexturePool, Engine->PostEffectPool());
  ASSERT_TRUE(Filter->OnRender && Filter->OnRestoreView);
  Scripts.calls.clear();
  Filter->OnRender();
  EXPECT_THAT(Calls(), ElementsAre(kActors));  // the level's frame with its actors
  Engine->SetRenderWidth(40);
  Engine->SetRenderHeight(30);
  Filter->OnRestoreView(true);
  Filter->OnRestoreView(false);
  EXPECT_THAT(Host.Projections, ElementsAre(std::make_pair(40, 30), std::make_pair(-1, -1)));

  Engine->SetHost(nullptr);
  Filter->OnRestoreView(false);  // without a host: nothing
  EXPECT_EQ(Host.Projections.size(), 2u);
}

TEST_F(EngineRenderGl, AFilterTypeLooksItsShaderUpEachFrameUntilOneIsFound) {
  auto Shaders = std::make_unique<CountingShaderList>();
  CountingShaderList& Lookups = *Shaders;
  ShaderList = std::move(Shaders);
  EngineOptions.iUseShaders = 0;  // the CPU filter, which inverts without a shader
  Engine->SetPostFilter(2);
  ASSERT_NE(Engine->PostFilter(), nullptr);

  Engine->RenderFrame(0.05, 7.0);
  Engine->RenderFrame(0.05, 7.0);
  EXPECT_EQ(Centre(), kCyan);  // the negative of the red wall
  EXPECT_THAT(Lookups.Lookups,
              ElementsAre("PostFilter_NegativeShader", "PostFilter_NegativeShader"));
  EXPECT_EQ(Engine->PostFilter()->Shader, nullptr);

  TEngine_Shader* Negative = Lookups.Add();
  Negative->Name = "PostFilter_NegativeShader";
  Engine->RenderFrame(0.05, 7.0);
  EXPECT_EQ(Engine->PostFilter()->Shader, Negative);
  Engine->RenderFrame(0.05, 7.0);
  EXPECT_EQ(Lookups.Lookups.size(), 3u);
}

TEST_F(EngineRenderGl, ATypeAboveSixDrawsTheLevelDirectly) {
  auto Shaders = std::make_unique<CountingShaderList>();
  CountingShaderList& Lookups = *Shaders;
  ShaderList = std::move(Shaders);
  EngineOptions.iUseShaders = 0;
  Engine->SetPostFilter(7);
  EXPECT_EQ(Engine->PostFilterType(), 7);
  ASSERT_NE(Engine->PostFilter(), nullptr);
  EXPECT_EQ(Engine->PostFilter()->Type, 0);
  Scripts.calls.clear();
  Engine->RenderFrame(0.05, 7.0);
  EXPECT_EQ(Centre(), kRed);
  EXPECT_THAT(Calls(), ElementsAre(kBefore, kActors, kAfter));
  EXPECT_THAT(Lookups.Lookups, ElementsAre());
}

}  // namespace
}  // namespace qorvex
