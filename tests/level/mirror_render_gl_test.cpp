// The mirror pass on the headless context: what a mirror's texture shows, the actors drawn into
// it, which mirrors are updated, and the state the pass leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "level/level_snapshot.h"
#include "level/mirror_render.h"
#include "level/plane.h"
#include "platform/gl_texture_support.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/portal_rooms.h"
#include "support/recording_script_target.h"
#include "support/still_smoke.h"

namespace qorvex {
namespace {

using test::Rgba;

constexpr int kSide = 128;
const TVec3d kEye{0, 0, 0};
const TVec3d kAhead{0, 0, 0};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// Where a world point falls in the snapshot's view from kEye along -z.
TVec3d Project(const TVec3d& Point) {
  TVec3d Window{};
  EXPECT_TRUE(test::ProjectInSnapshot(Point, kEye, kAhead, kSide, kSide, Window));
  return Window;
}

// One room (the camera's) with a mirror 6 x 6 in z = -5 facing the camera and behind the camera
// a wall in z = 5 whose half x < 0 is red and whose half x > 0 is green.
class MirrorRender : public ::testing::Test {
 protected:
  MirrorRender() : Context(kSide, kSide) {}
  void SetUp() override {
    SavedOptions_ = EngineOptions;
    SavedPasses_ = RenderPassCount;
    ResetReflectionFrameCounter();
    SetScriptEventTarget(&Scripts);
    Level.UseRenderLists = 1;
    Room = test::AddPortalRoom(Level, "Hall", {0, 0, 0}, 20);
    RedWall = test::AddColouredQuad(*Room->Geometry, -4, -3, 0, 3, 5, {1, 0, 0, 1});
    GreenWall = test::AddColouredQuad(*Room->Geometry, 0, -3, 4, 3, 5, {0, 1, 0, 1});
    Mirror = test::AddColouredQuad(*Room->Geometry, -3, -3, 3, 3, -5, {1, 1, 1, 1});
    Mirror->ReflectionType = 2;
    Mirror->BeforeMirrorScript = "Mirror.Before";
  }
  void TearDown() override {
    SetScriptEventTarget(nullptr);
    FlushFreedNodes();
    EngineOptions = SavedOptions_;
    RenderPassCount = SavedPasses_;
    ResetReflectionFrameCounter();
  }
  void Prepare() {
    PrepareLevelSnapshot(Level, kSide, kSide);
    Scripts.calls.clear();
  }
  void Frame(bool WithDisplayLists = true) {
    RenderLevelSnapshot(Level, kEye, kAhead, kSide, kSide, WithDisplayLists);
  }
  int Updates() const {
    int Count = 0;
    for (const auto& Call : Scripts.calls) Count += Call.script == "Mirror.Before";
    return Count;
  }
  // The mirror's texture where the reflection of Point lands (the reflection about z = -5).
  Rgba TextureAtReflectionOf(const TVec3d& Point, uint32_t Texture) const {
    const TVec3d Window = Project({Point.x, Point.y, -10 - Point.z});
    return test::ReadTexture(Texture).At(int(Window.x), int(Window.y));
  }

  test::GlTestContext Context;
  test::RecordingScriptTarget Scripts;
  TLevel Level;
  TLevelRoom* Room = nullptr;
  TLevel_Plane* Mirror = nullptr;
  TLevel_Plane* RedWall = nullptr;
  TLevel_Plane* GreenWall = nullptr;

 private:
  TEngineOptions SavedOptions_;
  int32_t SavedPasses_ = 0;
};

TEST_F(MirrorRender, TextureShowsTheSceneBehindTheCamera) {
  Prepare();
  Frame();
  ASSERT_NE(Mirror->ReflectionTexture, 0u);
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{kSide, kSide}));
  EXPECT_EQ(TextureAtReflectionOf({-2, 0, 5}, Mirror->ReflectionTexture), kRed);
  EXPECT_EQ(TextureAtReflectionOf({2, 0, 5}, Mirror->ReflectionTexture), kGreen);
  EXPECT_EQ(Updates(), 1);
}

TEST_F(MirrorRender, SecondTextureIsDrawnFromTheOtherSide) {
  Mirror->ReflectionType = 4;
  EngineOptions.iUseShaders = 1;
  std::vector<std::pair<bool, bool>> Seen;
  Scripts.onRun = [&](std::string_view Script) {
    if (Script != "Mirror.Before") return;
    Seen.emplace_back(Mirror->DoScaleReflection, Mirror->InverseClipPlane);
  };
  Prepare();
  Seen.clear();
  Frame();
  EXPECT_EQ(Seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
  EXPECT_TRUE(Mirror->DoScaleReflection);
  EXPECT_FALSE(Mirror->InverseClipPlane);
  EXPECT_NE(Mirror->ReflectionTexture2, 0u);
}

TEST_F(MirrorRender, TexturesStayWithinTheMaximumTextureSize) {
  TextureCapabilities Small = CurrentTextureCapabilities();
  Small.maxTextureSize = 32;
  OverrideTextureCapabilities(&Small);
  Prepare();
  Frame();
  OverrideTextureCapabilities(nullptr);
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{32, 32}));
  EXPECT_EQ(test::TextureLevelParameter(Mirror->ReflectionTexture, GL_TEXTURE_WIDTH), 32);
}

TEST_F(MirrorRender, ActorsAreDrawnIntoTheReflectionOnly) {
  std::vector<std::tuple<TLevelRoom*, bool, bool>> Calls;
  Level.OnRender = [&](TObject*, TLevelRoom* EventRoom, double, double, bool Mirrored) {
    Calls.emplace_back(EventRoom, Mirrored, RenderingMirror);
    if (EventRoom == nullptr) return;
    // A stand-in for the player, behind the camera.
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 1, 1);
    glBegin(GL_QUADS);
    glVertex3d(-0.5, 1, 3);
    glVertex3d(0.5, 1, 3);
    glVertex3d(0.5, 2, 3);
    glVertex3d(-0.5, 2, 3);
    glEnd();
  };
  Prepare();
  Calls.clear();
  Frame();
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0], std::make_tuple(Room, true, true));
  EXPECT_EQ(Calls[1], std::make_tuple(static_cast<TLevelRoom*>(nullptr), false, false));
  EXPECT_EQ(TextureAtReflectionOf({0, 1.5, 3}, Mirror->ReflectionTexture), kBlue);
}

TEST_F(MirrorRender, PassLeavesTheFramesStateAsItWas) {
  Prepare();
  const int32_t Passes = RenderPassCount;
  Frame();
  std::array<GLint, 4> Viewport{};
  glGetIntegerv(GL_VIEWPORT, Viewport.data());
  EXPECT_EQ(Viewport, (std::array<GLint, 4>{0, 0, kSide, kSide}));
  GLint Cull = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &Cull);
  EXPECT_EQ(Cull, GL_BACK);
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  EXPECT_EQ(RenderPassCount, Passes + 1);
  EXPECT_EQ(Room->LevelRoomState, 2);
  EXPECT_FALSE(RenderingMirror);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct TUpdateCase {
  std::string Name;
  std::function<void(MirrorRender&, TLevel_Plane&, TLevel&)> Arrange;
  int Frames;
  int ExpectedUpdates;
};

class MirrorUpdates : public MirrorRender, public ::testing::WithParamInterface<TUpdateCase> {
 public:
  static void MirrorsOff(MirrorRender&, TLevel_Plane&, TLevel& L) { L.MirrorsEnabled = 0; }
};

TEST_P(MirrorUpdates, UpdatesOnlyTheMirrorsThatAreDue) {
  const TUpdateCase& Case = GetParam();
  Prepare();
  Case.Arrange(*this, *Mirror, Level);
  for (int i = 0; i < Case.Frames; ++i) Frame();
  EXPECT_EQ(Updates(), Case.ExpectedUpdates);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorUpdates,
    ::testing::Values(
        TUpdateCase{"EveryFrame", [](MirrorRender&, TLevel_Plane&, TLevel&) {}, 4, 4},
        TUpdateCase{"MirrorsDisabled", &MirrorUpdates::MirrorsOff, 2, 0},
        // Draw, skip, skip, draw.
        TUpdateCase{"EveryThirdCall",
                    [](MirrorRender&, TLevel_Plane&, TLevel&) {
                      EngineOptions.iReflectUpdateCount = 2;
                      ReflectionFrameCounter = 2;  // as after two calls that drew nothing
                    },
                    4, 2},
        TUpdateCase{"SeenFromBehindWithCulling",
                    [](MirrorRender&, TLevel_Plane& M, TLevel&) {
                      M.Normal = Vec3dScale(M.Normal, -1);
                      M.HesseDeterminate = -M.HesseDeterminate;
                      M.DoCullFace = true;
                    },
                    2, 0},
        TUpdateCase{"TypeFourWithShaders",
                    [](MirrorRender&, TLevel_Plane& M, TLevel&) {
                      M.ReflectionType = 4;
                      EngineOptions.iUseShaders = 1;
                    },
                    1, 2},
        TUpdateCase{"TypeFourWithoutShaders",
                    [](MirrorRender&, TLevel_Plane& M, TLevel&) {
                      M.ReflectionType = 4;
                      EngineOptions.iUseShaders = 0;
                    },
                    1, 1}),
    [](const ::testing::TestParamInfo<TUpdateCase>& Info) { return Info.param.Name; });

TEST_F(MirrorRender, DisabledMirrorsKeepTheirTexture) {
  Prepare();
  Frame();
  const test::TextureImage Before = test::ReadTexture(Mirror->ReflectionTexture);
  Level.MirrorsEnabled = 0;
  // Something new behind the camera that an update would show.
  test::AddColouredQuad(*Room->Positions, -4, -3, 4, 3, 4, {0, 0, 1, 1});
  Scripts.calls.clear();
  Frame(false);
  EXPECT_EQ(test::ReadTexture(Mirror->ReflectionTexture).rgba, Before.rgba);
  EXPECT_EQ(Updates(), 0);
}

TEST_F(MirrorRender, MirrorOutOfViewOrInAHiddenRoomIsNotUpdated) {
  Prepare();
  Frame();
  Scripts.calls.clear();
  Mirror->ReflectionVisible = 0;
  Level.RenderReflections(*Room, true, 0, 1);
  EXPECT_EQ(Updates(), 0);
  // Looking away: the traversal leaves the mirror unmarked.
  RenderLevelSnapshot(Level, kEye, {0, 180, 0}, kSide, kSide);
  EXPECT_EQ(Updates(), 0);
  // A room at state 0 has no mirror pass.
  Room->LevelRoomState = 0;
  Level.Render(true, 0, 1);
  EXPECT_EQ(Updates(), 0);
}

// Room "Behind" lies behind the camera, through a portal in z = 5, with a blue wall in z = 12;
// Hall's own walls are hidden.
TEST_F(MirrorRender, ReflectionLooksThroughPortalsOnlyWithDisplayLists) {
  RedWall->SetIsVisible(false);
  GreenWall->SetIsVisible(false);
  TLevelRoom* Behind = test::AddPortalRoom(Level, "Behind", {0, 0, 10}, 10);
  test::AddColouredQuad(*Behind->Geometry, -4, -3, 4, 3, 12, {0, 0, 1, 1});
  test::JoinRooms(Level, 1, 0, {0, 0, 5});
  Prepare();
  Frame(true);
  EXPECT_EQ(Behind->LevelRoomState, 0);
  EXPECT_EQ(TextureAtReflectionOf({0, 0, 12}, Mirror->ReflectionTexture), kBlue);
  Frame(false);
  EXPECT_NE(TextureAtReflectionOf({0, 0, 12}, Mirror->ReflectionTexture), kBlue);
}

TEST_F(MirrorRender, SmokeReachesTheReflectionOnceAndOnlyWhenAsked) {
  auto* Smoke = TLevel_RootObject::Create<TSmokeGenerator>(*Room->Positions);
  test::HoldSmokeStill(*Smoke, 0.5);
  Smoke->SetPosition({0, 0, 3});
  Smoke->AfterRenderScript = "Smoke.After";
  int InMirror = 0;
  Scripts.onRun = [&InMirror](std::string_view Script) {
    if (Script == "Smoke.After" && RenderingMirror) ++InMirror;
  };
  Prepare();
  for (const bool Reflect : {true, false}) {
    EngineOptions.bReflectSmoke = Reflect;
    InMirror = 0;
    Frame();
    EXPECT_EQ(InMirror, Reflect ? 1 : 0) << "bReflectSmoke " << Reflect;
  }
}

TEST_F(MirrorRender, TexturesFollowTheViewportAndStayWithinIt) {
  Mirror->ReflectionTexWidth = 32767;
  Mirror->ReflectionTexHeight = 32767;
  Prepare();
  const int32_t Memory = iLoadedTextureMemory;
  Frame();
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{kSide, kSide}));
  EXPECT_EQ(iLoadedTextureMemory, Memory);  // made while preparing, at the same size
  RenderLevelSnapshot(Level, kEye, kAhead, kSide / 2, kSide / 2);
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{kSide / 2, kSide / 2}));
  EXPECT_EQ(test::TextureLevelParameter(Mirror->ReflectionTexture, GL_TEXTURE_WIDTH), kSide / 2);
  EXPECT_EQ(iLoadedTextureMemory, Memory - kSide * kSide * 3 + kSide * kSide * 3 / 4);
  Frame();
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{kSide, kSide}));
  EXPECT_EQ(Mirror->ReflectionTexWidth, 32767);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  Level.Clear();
  FlushFreedNodes();
  EXPECT_EQ(iLoadedTextureMemory, Memory - kSide * kSide * 3);
}

TEST_F(MirrorRender, PacingCountsCallsForAnyRoomAndStopsAtItsMaximum) {
  TLevelRoom* Other = test::AddPortalRoom(Level, "Other");
  Prepare();
  Frame();
  ASSERT_EQ(ReflectionFrameCounter, 0);
  EngineOptions.iReflectUpdateCount = 2;
  Scripts.calls.clear();
  Level.RenderReflections(*Other, true, 0, 1);
  Level.RenderReflections(*Room, true, 0, 1);
  EXPECT_EQ(Updates(), 0);
  Level.RenderReflections(*Room, true, 0, 1);
  EXPECT_EQ(Updates(), 1);
  EXPECT_EQ(ReflectionFrameCounter, 0);
  ReflectionFrameCounter = std::numeric_limits<int32_t>::max();
  Level.RenderReflections(*Other, true, 0, 1);
  EXPECT_EQ(ReflectionFrameCounter, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace qorvex
