// The mirror pass on the headless context: what a mirror's texture shows, the actors drawn into
// it, which mirrors are updated, and the state the pass leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/render_view.h"
#include "core/script_event.h"
#include "level/level_snapshot.h"
#include "level/mirror_render.h"
#include "level/plane.h"
#include "level/reflection_area.h"
#include "platform/gl_texture_support.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/portal_rooms.h"
#include "support/recording_script_target.h"
#include "support/still_smoke.h"

namespace qorvex {
namespace {

using test::Rgba;

constexpr int kWidth = 128;
constexpr int kHeight = 96;
const TVec3d kEye{0, 0, 0};
const TVec3d kAhead{0, 0, 0};
using test::kRed;
using test::kGreen;
using test::kBlue;
const Rgba kClear{0, 0, 0, 0};

// Where a world point falls in the snapshot's view from Eye along -z.
TVec3d Project(const TVec3d& Point, const TVec3d& Eye = kEye) {
  TVec3d Window{};
  EXPECT_TRUE(test::ProjectInSnapshot(Point, Eye, kAhead, kWidth, kHeight, Window));
  return Window;
}

// One room (the camera's) with a mirror 6 x 6 in z = -5 facing the camera and behind the camera
// a wall 8 x 6 in z = 5 whose half x < 0 is red and whose half x > 0 is green.
class MirrorRender : public ::testing::Test {
 protected:
  MirrorRender() : MirrorRender(kWidth, kHeight) {}
  MirrorRender(int ContextWidth, int ContextHeight) : Context(ContextWidth, ContextHeight) {}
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
 public:
  void Prepare() {
    PrepareLevelSnapshot(Level, kWidth, kHeight);
    Scripts.calls.clear();
  }
  void Frame(bool WithDisplayLists = true) {
    RenderLevelSnapshot(Level, kEye, kAhead, kWidth, kHeight, WithDisplayLists);
  }

 protected:
  int Updates() const {
    int Count = 0;
    for (const auto& Call : Scripts.calls) Count += Call.script == "Mirror.Before";
    return Count;
  }
  // Hall's walls hidden and a second room around Centre (half extent 10) with a blue wall 8 x 6
  // in z = WallZ, joined to Hall by a portal in z = DoorZ.
  TLevelRoom* AddRoomWithBlueWall(const std::string& Name, const TVec3d& Centre, double WallZ,
                                  double DoorZ, TLevel_Portal** Door = nullptr) {
    RedWall->SetIsVisible(false);
    GreenWall->SetIsVisible(false);
    TLevelRoom* Added = test::AddPortalRoom(Level, Name, Centre, 10);
    test::AddColouredQuad(*Added->Geometry, -4, -3, 4, 3, WallZ, {0, 0, 1, 1});
    TLevel_Portal* Joined = test::JoinRooms(Level, 1, 0, {0, 0, DoorZ});
    if (Door != nullptr) *Door = Joined;
    return Added;
  }
  // The fixture's mirror put out of use, and a mirror in z = -5 from x = Left to Right and y = -1
  // to 1 in its place (2 x 2 around the middle unless told): its image takes a small part of the
  // view, and so of its texture.
  void UseSmallMirror(double Left = -1, double Right = 1) {
    Mirror->ReflectionType = 0;
    Mirror->SetIsVisible(false);
    Mirror = test::AddColouredQuad(*Room->Geometry, Left, -1, Right, 1, -5, {1, 1, 1, 1});
    Mirror->ReflectionType = 2;
    Mirror->BeforeMirrorScript = "Mirror.Before";
  }

 public:
  // A room far from Hall, joined to nothing, with a mirror of its own.
  void AddFarMirror() {
    TLevelRoom* Far = test::AddPortalRoom(Level, "Far", {100, 0, 0}, 5);
    test::AddColouredQuad(*Far->Geometry, 99, -1, 101, 1, -2, {1, 1, 1, 1})->ReflectionType = 2;
  }

 protected:
  // Every texel of Texture magenta, a colour nothing in the scene has.
  static void PaintMagenta(uint32_t Texture, const TReflectionTextureSize& Size) {
    std::vector<uint8_t> Magenta(size_t(Size.Width) * size_t(Size.Height) * 4, 0);
    for (size_t i = 0; i < Magenta.size(); i += 4) {
      Magenta[i] = 255;
      Magenta[i + 2] = 255;
      Magenta[i + 3] = 255;
    }
    glBindTexture(GL_TEXTURE_2D, Texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Size.Width, Size.Height, GL_RGBA, GL_UNSIGNED_BYTE, Magenta.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // The small mirror (UseSmallMirror) made and updated once whole by the preparation, its
  // texture painted magenta, and a frame drawn.
  void DrawSmallMirrorOverMagenta(double Left = -1, double Right = 1) {
    UseSmallMirror(Left, Right);
    Prepare();
    PaintMagenta(Mirror->ReflectionTexture, Mirror->ReflectionTexSize);
    Frame();
  }
  // The texels of the mirror's texture that the frames' view samples.
  std::optional<TTexelArea> SampledInFrame() const {
    TRenderView View;
    View.Matrix = CameraViewMatrix(kEye, kAhead);
    View.FieldOfView = kSnapshotFieldOfView;
    View.Aspect = kSnapshotAspect;
    View.Near = kSnapshotNear;
    View.Far = kSnapshotFar;
    return SampledReflectionArea(*Mirror, View, Mirror->ReflectionTexSize);
  }
  static int MagentaTexels(const test::TextureImage& Image) {
    int Count = 0;
    for (int Y = 0; Y < Image.height; ++Y) {
      for (int X = 0; X < Image.width; ++X) Count += Image.At(X, Y) == kMagenta;
    }
    return Count;
  }
  static std::vector<Rgba> FramePixels() {
    std::vector<Rgba> Pixels;
    for (int Y = 0; Y < kHeight; ++Y) {
      for (int X = 0; X < kWidth; ++X) Pixels.push_back(test::ReadFramePixel(X, Y));
    }
    return Pixels;
  }
  static constexpr Rgba kMagenta{255, 0, 255, 255};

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

// A rectangle of window pixels and the colours of a picture of the wall in it: red left of
// Middle, green right of it, the clear colour around; none within a pixel of an edge.
struct TWallPicture {
  TVec3d Low, High;
  double Middle;
  std::optional<Rgba> At(int X, int Y) const {
    const double CX = X + 0.5, CY = Y + 0.5;
    auto Near = [](double A, double B) { return std::abs(A - B) <= 1; };
    if (Near(CX, Low.x) || Near(CX, High.x) || Near(CY, Low.y) || Near(CY, High.y) || Near(CX, Middle))
      return std::nullopt;
    if (CX < Low.x || CX > High.x || CY < Low.y || CY > High.y) return kClear;
    return CX < Middle ? kRed : kGreen;
  }
};

// A frame size and the projection's ratio: the mirror's image lands in place whether the ratio
// is the viewport's or not (a snapshot keeps its 4 : 3 in a 16 : 9 viewport).
struct TMirrorAspectCase {
  int Width;
  int Height;
  double Aspect;
};

class MirrorAtAspect : public MirrorRender, public ::testing::WithParamInterface<TMirrorAspectCase> {
 protected:
  MirrorAtAspect() : MirrorRender(kLargestWidth, kLargestHeight) {}
  static constexpr int kLargestWidth = 160;
  static constexpr int kLargestHeight = 96;
};

TEST_P(MirrorAtAspect, MirrorShowsTheWallBehindTheCameraWithItsHalvesSwapped) {
  const int Width = GetParam().Width;
  const int Height = GetParam().Height;
  const double Aspect = GetParam().Aspect;
  auto Project = [&](const TVec3d& Point) {
    TVec3d Window{};
    EXPECT_TRUE(test::ProjectInSnapshot(Point, kEye, kAhead, Width, Height, Window, Aspect));
    return Window;
  };
  PrepareLevelSnapshot(Level, Width, Height);
  // Seen directly, the wall's red half is on the right.
  RenderLevelSnapshot(Level, kEye, {0, 180, 0}, Width, Height, true, Aspect);
  EXPECT_EQ(test::ReadFramePixel(Width / 2 - 8, Height / 2), kGreen);
  EXPECT_EQ(test::ReadFramePixel(Width / 2 + 8, Height / 2), kRed);
  Scripts.calls.clear();

  RenderLevelSnapshot(Level, kEye, kAhead, Width, Height, true, Aspect);
  EXPECT_EQ(Updates(), 1);
  ASSERT_NE(Mirror->ReflectionTexture, 0u);
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{Width, Height}));
  const test::TextureImage Texture = test::ReadTexture(Mirror->ReflectionTexture);
  ASSERT_EQ(Texture.width, Width);
  ASSERT_EQ(Texture.height, Height);
  // The wall's reflection about z = -5 lies in z = -15, red on the left, where the camera would
  // see it; the texture holds the camera's whole view of the reflection.
  const TWallPicture Reflection{Project({-4, -3, -15}), Project({4, 3, -15}), Project({0, 0, -15}).x};
  int Wrong = 0, Red = 0;
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) {
      const std::optional<Rgba> Expected = Reflection.At(X, Y);
      Wrong += Expected && !(Texture.At(X, Y) == *Expected);
      Red += Texture.At(X, Y) == kRed;
    }
  }
  EXPECT_EQ(Wrong, 0) << "texels that are not the wall's reflection";
  EXPECT_GT(Red, 100);

  // The frame: the mirror shows the texture in place (white times the texture), and nothing of
  // the reflection lies outside the mirror.
  const TVec3d MirrorLow = Project({-3, -3, -5});
  const TVec3d MirrorHigh = Project({3, 3, -5});
  Wrong = 0;
  int InMirrorRed = 0;
  for (int Y = 0; Y < Height; ++Y) {
    for (int X = 0; X < Width; ++X) {
      const std::optional<Rgba> Expected = Reflection.At(X, Y);
      const bool InMirror = X > MirrorLow.x && X + 1 < MirrorHigh.x && Y > MirrorLow.y && Y + 1 < MirrorHigh.y;
      const Rgba Pixel = test::ReadFramePixel(X, Y);
      if (InMirror) {
        Wrong += Expected && !(Pixel == *Expected);
        InMirrorRed += Pixel == kRed;
      } else {
        Wrong += Pixel == kRed || Pixel == kGreen;
      }
    }
  }
  EXPECT_EQ(Wrong, 0) << "frame pixels that do not show the mirror with its reflection";
  EXPECT_GT(InMirrorRed, 100);
}

INSTANTIATE_TEST_SUITE_P(Ratios, MirrorAtAspect,
                         ::testing::Values(TMirrorAspectCase{128, 96, kSnapshotAspect},
                                           TMirrorAspectCase{160, 90, 16.0 / 9.0},
                                           TMirrorAspectCase{160, 90, kSnapshotAspect},
                                           TMirrorAspectCase{128, 96, 16.0 / 9.0}));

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
  // Without the mirror transform the handler is told so.
  Mirror->DoScaleReflection = false;
  Calls.clear();
  Frame();
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0], std::make_tuple(Room, false, true));
}

TEST_F(MirrorRender, PassLeavesTheFramesStateAsItWas) {
  Prepare();
  const int32_t Passes = RenderPassCount;
  Frame();
  std::array<GLint, 4> Viewport{};
  glGetIntegerv(GL_VIEWPORT, Viewport.data());
  EXPECT_EQ(Viewport, (std::array<GLint, 4>{0, 0, kWidth, kHeight}));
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
  const int32_t Passes = RenderPassCount;
  for (int i = 0; i < Case.Frames; ++i) Frame();
  EXPECT_EQ(Updates(), Case.ExpectedUpdates);
  EXPECT_EQ(RenderPassCount - Passes, Case.ExpectedUpdates);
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
  // The mirror is still drawn, with the reflection it had.
  for (const auto& [Point, Colour] : {std::pair{TVec3d{-2, 0, -15}, kRed}, {TVec3d{2, 0, -15}, kGreen}}) {
    const TVec3d Window = Project(Point);
    EXPECT_EQ(test::ReadFramePixel(int(Window.x), int(Window.y)), Colour);
  }
}

TEST_F(MirrorRender, MirrorOutOfViewOrInAHiddenRoomIsNotUpdated) {
  Prepare();
  Frame();
  Scripts.calls.clear();
  Mirror->ReflectionVisible = 0;
  Level.RenderReflections(*Room, true, 0, 1);
  EXPECT_EQ(Updates(), 0);
  // Looking away: the traversal leaves the mirror unmarked.
  RenderLevelSnapshot(Level, kEye, {0, 180, 0}, kWidth, kHeight);
  EXPECT_EQ(Updates(), 0);
  // A room at state 0 has no mirror pass.
  Room->LevelRoomState = 0;
  Level.Render(PublishedRenderView(), true, 0, 1);
  EXPECT_EQ(Updates(), 0);
}

// Room "Behind" lies behind the camera, through a portal in z = 5, with a blue wall in z = 12;
// Hall's own walls are hidden.
TEST_F(MirrorRender, ReflectionLooksThroughPortalsOnlyWithDisplayLists) {
  TLevel_Portal* Door = nullptr;
  TLevelRoom* Behind = AddRoomWithBlueWall("Behind", {0, 0, 10}, 12, 5, &Door);
  Prepare();
  Frame(true);
  EXPECT_EQ(Behind->LevelRoomState, 0);
  EXPECT_EQ(Door->Visited, 1);  // passed by the reflection's walk, which does not restore it
  EXPECT_EQ(TextureAtReflectionOf({0, 0, 12}, Mirror->ReflectionTexture), kBlue);
  Frame(false);
  EXPECT_NE(TextureAtReflectionOf({0, 0, 12}, Mirror->ReflectionTexture), kBlue);
}

// The camera in room "Front" (z 22 to 42) looks through a wide portal in z = 21 at the mirror;
// Front has a blue wall in z = 40 behind the camera, which the mirror shows.
TEST_F(MirrorRender, MirrorSeenThroughAPortalShowsTheCamerasRoom) {
  TLevel_Portal* Door = nullptr;
  AddRoomWithBlueWall("Front", {0, 0, 32}, 40, 21, &Door);
  Door->SizeY = 8;
  Door->SizeZ = 8;
  Door->ComputeCorners();
  Door->BuildPlanes();
  Prepare();
  const TVec3d Eye{0, 0, 30};
  RenderLevelSnapshot(Level, Eye, kAhead, kWidth, kHeight);
  EXPECT_EQ(Updates(), 1);
  EXPECT_EQ(Room->LevelRoomState, 2);
  const TVec3d Window = Project({0, 0, -50}, Eye);  // the wall's reflection about z = -5
  EXPECT_EQ(test::ReadTexture(Mirror->ReflectionTexture).At(int(Window.x), int(Window.y)), kBlue);
  EXPECT_EQ(test::ReadFramePixel(int(Window.x), int(Window.y)), kBlue);
}

// The same rooms drawn by a mirror pass outside the engine's frame, without its frustum: the
// reflection shows the mirror's room alone, with its actors, and leaves the room states alone.
TEST_F(MirrorRender, WithoutAnEngineFrustumTheReflectionShowsTheMirrorsRoomAlone) {
  TLevelRoom* Behind = AddRoomWithBlueWall("Behind", {0, 0, 10}, 12, 5);
  std::vector<std::pair<TLevelRoom*, bool>> Actors;
  Level.OnRender = [&](TObject*, TLevelRoom* EventRoom, double, double, bool) {
    Actors.emplace_back(EventRoom, RenderingMirror);
  };
  Prepare();
  Frame(true);
  ASSERT_EQ(TextureAtReflectionOf({0, 0, 12}, Mirror->ReflectionTexture), kBlue);

  TRenderView View = PublishedRenderView();
  View.Frustum = nullptr;
  View.Matrix = CameraViewMatrix(kEye, kAhead);
  View.Position = kEye;
  View.Angles = kAhead;
  View.ViewportWidth = kWidth;
  View.ViewportHeight = kHeight;
  View.Aspect = static_cast<double>(kWidth) / kHeight;
  const TDrawingViewScope Drawing(View);
  Scripts.calls.clear();
  Actors.clear();
  Level.RenderReflections(*Room, true, 0, 1);
  EXPECT_EQ(Updates(), 1);
  EXPECT_NE(TextureAtReflectionOf({0, 0, 12}, Mirror->ReflectionTexture), kBlue);
  EXPECT_EQ(Actors, (std::vector<std::pair<TLevelRoom*, bool>>{{Room, true}}));
  EXPECT_EQ(Room->LevelRoomState, 2);
  EXPECT_EQ(Behind->LevelRoomState, 0);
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
  const int32_t Start = iLoadedTextureMemory;
  constexpr int32_t Full = kWidth * kHeight * 3;
  Prepare();
  EXPECT_EQ(iLoadedTextureMemory, Start + Full);  // made while preparing
  Frame();
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{kWidth, kHeight}));
  EXPECT_EQ(iLoadedTextureMemory, Start + Full);
  RenderLevelSnapshot(Level, kEye, kAhead, kWidth / 2, kHeight / 2);
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{kWidth / 2, kHeight / 2}));
  EXPECT_EQ(test::TextureLevelParameter(Mirror->ReflectionTexture, GL_TEXTURE_WIDTH), kWidth / 2);
  EXPECT_EQ(iLoadedTextureMemory, Start + Full / 4);
  Frame();
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{kWidth, kHeight}));
  EXPECT_EQ(test::TextureLevelParameter(Mirror->ReflectionTexture, GL_TEXTURE_WIDTH), kWidth);
  EXPECT_EQ(iLoadedTextureMemory, Start + Full);
  EXPECT_EQ(Mirror->ReflectionTexWidth, 32767);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  Level.Clear();
  FlushFreedNodes();
  EXPECT_EQ(iLoadedTextureMemory, Start);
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

// A still mirror that takes a small part of the view: an update draws only the texels the
// mirror samples, and the frame is the same, pixel for pixel, as with the whole texture drawn.
TEST_F(MirrorRender, AnUpdateDrawsOnlyWhereTheMirrorSamplesAndShowsTheSameFrame) {
  DrawSmallMirrorOverMagenta();
  EXPECT_EQ(Updates(), 1);
  const std::optional<TTexelArea> Part = SampledInFrame();
  ASSERT_TRUE(Part.has_value());
  const test::TextureImage Texture = test::ReadTexture(Mirror->ReflectionTexture);
  ASSERT_LT(Part->Width * Part->Height, Texture.width * Texture.height / 4);
  // Outside the part the texture keeps what it held; inside it holds the wall's reflection.
  EXPECT_EQ(MagentaTexels(Texture), Texture.width * Texture.height - Part->Width * Part->Height);
  EXPECT_EQ(TextureAtReflectionOf({-0.5, 0, 5}, Mirror->ReflectionTexture), kRed);
  EXPECT_EQ(TextureAtReflectionOf({0.5, 0, 5}, Mirror->ReflectionTexture), kGreen);
  // The mirror shows the reflection, red on the left, and nothing it samples is left over.
  const TVec3d Left = Project({-0.5, 0, -5}), Right = Project({0.5, 0, -5});
  EXPECT_EQ(test::ReadFramePixel(int(Left.x), int(Left.y)), kRed);
  EXPECT_EQ(test::ReadFramePixel(int(Right.x), int(Right.y)), kGreen);
  const std::vector<Rgba> InPart = FramePixels();
  EXPECT_EQ(std::count(InPart.begin(), InPart.end(), kMagenta), 0);

  // Another mirror with a pass (in a room far away, out of every view): the whole texture, and
  // the same frame.
  AddFarMirror();
  Prepare();
  PaintMagenta(Mirror->ReflectionTexture, Mirror->ReflectionTexSize);
  Frame();
  EXPECT_EQ(Updates(), 1);
  EXPECT_EQ(MagentaTexels(test::ReadTexture(Mirror->ReflectionTexture)), 0);
  EXPECT_EQ(FramePixels(), InPart);
}

// A small mirror right of the view's middle: the part of its texture drawn lies right of the
// texture's middle, and its update looks through that part alone, where the green half of the
// wall is reflected. The red half moved apart from it, so that the room's list draws the halves
// apart and the update can leave out what it cannot see.
TEST_F(MirrorRender, AnOffCentreMirrorUpdatedInPartShowsWhatItReflects) {
  RedWall->SetIsVisible(false);
  test::AddColouredQuad(*Room->Geometry, -4, -3, -1, 3, 5, {1, 0, 0, 1});
  DrawSmallMirrorOverMagenta(0.5, 1.5);
  ASSERT_GT(Room->DisplayListParts.size(), 1u);
  EXPECT_EQ(Updates(), 1);
  ASSERT_GT(MagentaTexels(test::ReadTexture(Mirror->ReflectionTexture)), 0);
  const TVec3d Centre = Project({1, 0, -5});
  EXPECT_EQ(test::ReadFramePixel(int(Centre.x), int(Centre.y)), kGreen);
  EXPECT_EQ(TextureAtReflectionOf({3, 0, 5}, Mirror->ReflectionTexture), kGreen);
}

struct TWholeUpdateCase {
  std::string Name;
  // Run after a frame that updated the small mirror in part; may draw frames of its own.
  std::function<void(MirrorRender&, TLevel_Plane&)> Arrange;
  bool Whole;
};

class MirrorUpdateArea : public MirrorRender, public ::testing::WithParamInterface<TWholeUpdateCase> {};

// Which updates draw the whole texture: any whose next drawing might not follow an update in the
// same view, or whose texels the mirror's drawing does not tell.
TEST_P(MirrorUpdateArea, DrawsTheWholeTextureUnlessOnlyTheViewRightAfterShowsIt) {
  DrawSmallMirrorOverMagenta();
  GetParam().Arrange(*this, *Mirror);
  PaintMagenta(Mirror->ReflectionTexture, Mirror->ReflectionTexSize);
  ReflectionFrameCounter = 1;  // due with an update count of 1 too
  Scripts.calls.clear();
  Frame();
  EXPECT_EQ(Updates(), 1);
  EXPECT_EQ(MagentaTexels(test::ReadTexture(Mirror->ReflectionTexture)) == 0, GetParam().Whole);
  // Either way the view shows the reflection and nothing left over.
  const std::vector<Rgba> Pixels = FramePixels();
  EXPECT_EQ(std::count(Pixels.begin(), Pixels.end(), kMagenta), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorUpdateArea,
    ::testing::Values(
        TWholeUpdateCase{"StillMirror", [](MirrorRender&, TLevel_Plane&) {}, false},
        TWholeUpdateCase{"AnotherMirrorHasAPass",
                         [](MirrorRender& T, TLevel_Plane&) {
                           T.AddFarMirror();
                           T.Prepare();
                         },
                         true},
        TWholeUpdateCase{"GeneratedCoordinates", [](MirrorRender&, TLevel_Plane& M) { M.ReflectGenFlags = 0x03; },
                         true},
        TWholeUpdateCase{"UpdatedEverySecondCall",
                         [](MirrorRender&, TLevel_Plane&) { EngineOptions.iReflectUpdateCount = 1; }, true},
        // A call with a count of 1, which left the mirror without an update, then 0 again.
        TWholeUpdateCase{"UpdateCountChangedSinceTheLastCall",
                         [](MirrorRender& T, TLevel_Plane&) {
                           EngineOptions.iReflectUpdateCount = 1;
                           T.Frame();
                           EngineOptions.iReflectUpdateCount = 0;
                         },
                         true},
        TWholeUpdateCase{"MovedSinceItsLastUpdate",
                         [](MirrorRender&, TLevel_Plane& M) {
                           for (TVec3d& V : M.Vertices) V.x += 0.25;
                         },
                         true},
        TWholeUpdateCase{"NewTexture", [](MirrorRender&, TLevel_Plane& M) { M.CreateReflectionTextures(); }, true},
        TWholeUpdateCase{"MirrorAroundTheEye",
                         [](MirrorRender&, TLevel_Plane& M) {
                           for (TVec3d& V : M.Vertices) V.z = V.x < 0 ? -5 : 5;
                         },
                         true}),
    [](const ::testing::TestParamInfo<TWholeUpdateCase>& Info) { return Info.param.Name; });

// The developer key's state: with mirrors switched off a texture drawn in part is kept as it is,
// without a pass or a script, wherever the camera goes; beside the part drawn last it holds an
// older picture (here the magenta it was painted).
TEST_F(MirrorRender, WithMirrorsOffATextureDrawnInPartIsKeptAsItIs) {
  DrawSmallMirrorOverMagenta();
  const test::TextureImage Drawn = test::ReadTexture(Mirror->ReflectionTexture);
  ASSERT_GT(MagentaTexels(Drawn), 0);
  Level.MirrorsEnabled = 0;
  Scripts.calls.clear();
  for (const TVec3d& Eye : {kEye, TVec3d{1.5, 0.5, 0}, TVec3d{-1.5, -0.5, 0}}) {
    RenderLevelSnapshot(Level, Eye, kAhead, kWidth, kHeight, true);
    EXPECT_EQ(Updates(), 0);
    EXPECT_TRUE(Scripts.calls.empty());
    EXPECT_EQ(test::ReadTexture(Mirror->ReflectionTexture).rgba, Drawn.rgba);
  }
  // From the last place the mirror samples texels beside the part: the older picture shows.
  const std::vector<Rgba> Pixels = FramePixels();
  EXPECT_GT(std::count(Pixels.begin(), Pixels.end(), kMagenta), 0);
}

}  // namespace
}  // namespace qorvex
