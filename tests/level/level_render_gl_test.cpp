// The level's frame on the headless context: pass order, blending order, rooms left undrawn,
// display lists against surface-by-surface drawing, and the skybox switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "level/level_object.h"
#include "level/level_snapshot.h"
#include "level/plane.h"
#include "level/smoke_generator.h"
#include "support/portal_rooms.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/recording_script_target.h"
#include "support/still_smoke.h"

namespace qorvex {
namespace {

using test::Rgba;

constexpr int kSide = 128;
const TVec3d kEye{0, 0, 0};
const TVec3d kAhead{0, 0, 0};
const Rgba kFarRed{255, 0, 0, 255};
const Rgba kNearGreen{0, 255, 0, 255};

// A plain-coloured plane across z at depth Z from (X0, Y0) to (X1, Y1).
TLevel_Plane* AddPlane(TLevel_RootObject& Parent, double X0, double Y0, double X1, double Y1,
                       double Z, const TVec4d& Color, const std::string& Script) {
  TLevel_Plane* Plane = test::AddColouredQuad(Parent, X0, Y0, X1, Y1, Z, Color);
  Plane->DoBlending = Color.w < 1;
  Plane->AfterRenderScript = Script;  // fired only when the plane is drawn
  return Plane;
}

// A blended plane under an object placed at its centre, so that it sorts by its distance.
TLevel_Plane* AddGlass(TLevel_RootObject& Parent, double X0, double X1, double Z,
                       const TVec4d& Color, const std::string& Script) {
  auto* Holder = TLevel_RootObject::Create<TLevel_Object>(Parent);
  Holder->Position = {(X0 + X1) / 2, 0, Z};
  return AddPlane(*Holder, X0, -1, X1, 1, Z, Color, Script);
}

// Rooms "Near" (camera room, centre 0) and "Far" (centre z = -10) joined by a 2 x 2 portal at
// z = -5: a red wall in Far seen through the portal, a green wall at the right of Near, and at
// its left two overlapping translucent planes, the nearer one first in the tree; a blue
// translucent plane in Far; a smoke generator among Near's positions.
class LevelRender : public ::testing::Test {
 protected:
  LevelRender() : Context(kSide, kSide) {}
  void SetUp() override {
    SavedEditorMode_ = EditorMode;
    SavedOverlay_ = DrawingPathNodeOverlay;
    SetScriptEventTarget(&Scripts);
    Level.UseRenderLists = 1;
    TLevelRoom* Near = test::AddPortalRoom(Level, "Near", {0, 0, 0}, 10);
    TLevelRoom* Far = test::AddPortalRoom(Level, "Far", {0, 0, -10}, 10);
    Portal = test::JoinRooms(Level, 0, 1, {0, 0, -5});
    FarWall = AddPlane(*Far->Geometry, -3, -3, 3, 3, -12, {1, 0, 0, 1}, "Far.Wall");
    AddPlane(*Near->Geometry, 1.5, -1, 3.5, 1, -4.5, {0, 1, 0, 1}, "Near.Wall");
    AddGlass(*Near->Geometry, -3.5, -1.5, -3, {0, 1, 0, 0.5}, "Near.GlassNear");
    AddGlass(*Near->Geometry, -3.5, -1.5, -4, {0, 0, 1, 0.5}, "Near.GlassFar");
    AddGlass(*Far->Geometry, -1, 1, -14, {0, 0, 1, 0.5}, "Far.Glass");
    Smoke = TLevel_RootObject::Create<TSmokeGenerator>(*Near->Positions);
    Smoke->SetPosition({0, 3, -3});
    Smoke->AfterRenderScript = "Smoke.After";
    Level.OnRender = [this](TObject*, TLevelRoom* Room, double, double, bool Mirrored) {
      EXPECT_EQ(Room, nullptr);
      EXPECT_FALSE(Mirrored);
      Scripts.calls.push_back({nullptr, "OnRender"});
    };
    SkyFace(0)->DoTexture1 = false;
  }
  void TearDown() override {
    SetScriptEventTarget(nullptr);
    FlushFreedNodes();
    EditorMode = SavedEditorMode_;
    DrawingPathNodeOverlay = SavedOverlay_;
  }

  TLevel_SimpleObject* SkyFace(int Index) const {
    return dynamic_cast<TLevel_SimpleObject*>(Level.SkyBox->Children.ItemI(Index));
  }
  void Prepare() {
    PrepareLevelSnapshot(Level, kSide, kSide);
    Scripts.calls.clear();
  }
  void Frame(bool WithDisplayLists = true) {
    RenderLevelSnapshot(Level, kEye, kAhead, kSide, kSide, WithDisplayLists);
  }
  // The window pixel of a world point in the snapshot's view from kEye along -z.
  static Rgba PixelAt(const TVec3d& Point) {
    TVec3d Window{};
    EXPECT_TRUE(test::ProjectInSnapshot(Point, kEye, kAhead, kSide, kSide, Window));
    return test::ReadFramePixel(int(Window.x), int(Window.y));
  }
  // The recorded calls among Names, in order.
  std::vector<std::string> CallsOf(const std::set<std::string>& Names) const {
    std::vector<std::string> Result;
    for (const auto& Call : Scripts.calls) {
      if (Names.count(Call.script) != 0) Result.push_back(Call.script);
    }
    return Result;
  }

  test::GlTestContext Context;
  test::RecordingScriptTarget Scripts;
  TLevel Level;
  TLevel_Portal* Portal = nullptr;
  TLevel_Plane* FarWall = nullptr;
  TSmokeGenerator* Smoke = nullptr;

 private:
  bool SavedEditorMode_ = false;
  bool SavedOverlay_ = false;
};

TEST_F(LevelRender, PassesRunInTheirFixedOrder) {
  SkyFace(0)->SetIsVisible(true);
  SkyFace(0)->BeforeRenderScript = "Sky.Back";
  const TVec3d Eye{0.5, 0.25, 1};
  const TVec3d Angles{4, 5, 3};
  Prepare();
  Scripts.onRun = [&](std::string_view Script) {
    if (Script != "Sky.Back") return;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    TMatrix4f ModelView{};
    glGetFloatv(GL_MODELVIEW_MATRIX, ModelView.data());
    const TMatrix4f Rotation = CameraViewMatrix({0, 0, 0}, Angles);
    for (size_t i = 0; i < ModelView.size(); ++i) EXPECT_NEAR(ModelView[i], Rotation[i], 1e-5);
  };
  // Surface by surface: a display list runs no scripts.
  RenderLevelSnapshot(Level, Eye, Angles, kSide, kSide, false);
  EXPECT_EQ(CallsOf({"Sky.Back", "Near.Wall", "Far.Wall", "OnRender", "Near.GlassNear",
                     "Near.GlassFar", "Far.Glass"}),
            (std::vector<std::string>{"Sky.Back", "Near.Wall", "Far.Wall", "OnRender",
                                      "Near.GlassFar", "Near.GlassNear", "Far.Glass"}));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(LevelRender, TranslucentPlanesBlendFarThenNear) {
  Prepare();
  Frame();
  // Blue at half over the cleared black, then green at half: (0, 127, 63).
  EXPECT_TRUE(test::NearRgba(PixelAt({-2.5, 0, -4}), Rgba{0, 128, 64, 96}, 3))
      << PixelAt({-2.5, 0, -4});
  EXPECT_EQ(PixelAt({0, 0, -12}).r, 255);
  EXPECT_EQ(PixelAt({2.5, 0, -4.5}), kNearGreen);
}

TEST_F(LevelRender, RoomAtStateZeroShowsTheFogColour) {
  Level.Fog->Enabled = 1;
  Level.Fog->FogColor = {0.25f, 0.5f, 0.75f, 1.0f};
  Level.Fog->FogMode = 0;
  Level.Fog->FogStart = 100;
  Level.Fog->FogEnd = 200;
  Prepare();
  Frame();
  EXPECT_EQ(PixelAt({0, 0, -12}), kFarRed);
  Portal->Visible = 0;
  Scripts.calls.clear();
  Frame();
  EXPECT_EQ(Level.Rooms[1]->LevelRoomState, 0);
  EXPECT_TRUE(test::NearRgba(PixelAt({0, 0, -12}), Rgba{64, 128, 191, 255}, 1))
      << PixelAt({0, 0, -12});
  EXPECT_TRUE(CallsOf({"Far.Wall", "Far.Glass"}).empty());
}

TEST_F(LevelRender, DisplayListsDrawTheSameFrame) {
  Prepare();
  Frame(true);
  std::vector<uint8_t> WithLists(kSide * kSide * 4);
  glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, WithLists.data());
  Frame(false);
  std::vector<uint8_t> WithoutLists(kSide * kSide * 4);
  glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, WithoutLists.data());
  EXPECT_TRUE(WithLists == WithoutLists);
  EXPECT_EQ(PixelAt({0, 0, -12}).r, 255);
}

TEST_F(LevelRender, HiddenSkyBoxDrawsNothing) {
  SkyFace(1)->BeforeRenderScript = "Sky.Right";
  Prepare();
  Frame();
  EXPECT_TRUE(CallsOf({"Sky.Right"}).empty());
  SkyFace(0)->SetIsVisible(true);
  Frame();
  EXPECT_EQ(CallsOf({"Sky.Right"}).size(), 1u);
}

TEST_F(LevelRender, SmokeIsDrawnOncePerFrame) {
  test::HoldSmokeStill(*Smoke, 0.5);
  Prepare();
  for (bool WithLists : {true, false}) {
    Scripts.calls.clear();
    Frame(WithLists);
    EXPECT_EQ(CallsOf({"Smoke.After"}).size(), 1u) << "display lists " << WithLists;
  }
}

}  // namespace
}  // namespace qorvex
