// A round room on the headless context: a map holding an inward cylinder, written by the package
// writer and loaded back, shows its walls, floor and ceiling from inside with back faces culled;
// an outward column beside it shows its side from outside only.
#include <gtest/gtest.h>

#include <string>

#include "level/circle.h"
#include "level/cylinder.h"
#include "level/level_snapshot.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/portal_rooms.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::Rgba;

constexpr int kRoundRoomSide = 64;
const Rgba kRoundWall{0, 255, 0, 255};
const Rgba kRoundCeiling{0, 0, 255, 255};
const Rgba kRoundFloor{255, 0, 0, 255};
const Rgba kRoundColumn{255, 255, 0, 255};

// Untextured, in Colour, drawn from its front only.
void PaintCulled(TLevel_SimpleObject& Surface, const TVec4d& Colour) {
  Surface.DoTexture1 = false;
  Surface.DoCullFace = true;
  Surface.Color = Colour;
}

// Paints a cylinder's caps and sides; the caps' colours are given top first.
void PaintCylinder(TLevel_Cylinder& Cylinder, const TVec4d& Side, const TVec4d& Top,
                   const TVec4d& Bottom) {
  PaintCulled(*dynamic_cast<TLevel_Circle*>(Cylinder.Children.ItemI(0))->GetPolygon(), Top);
  PaintCulled(*dynamic_cast<TLevel_Circle*>(Cylinder.Children.ItemI(1))->GetPolygon(), Bottom);
  for (int E = 1; E <= Cylinder.Segments; ++E) {
    PaintCulled(*dynamic_cast<TLevel_Plane*>(Cylinder.Children.ItemI(E + 1)), Side);
  }
}

// Room "Round": an inward cylinder of radius 6 and half height 3 around the origin (green walls,
// blue ceiling, red floor), and at x = 20 an outward yellow column of radius 1.
void WriteRoundRoomMap(const std::string& FileName) {
  TLevel Level;
  TLevelRoom* Room = test::AddPortalRoom(Level, "Round", {0, 0, 0}, 60);
  auto* Walls = TLevel_RootObject::Create<TLevel_Cylinder>(*Room->Geometry);
  Walls->FacesOutward = false;
  Walls->Radius = 6;
  Walls->HalfHeight = 3;
  Walls->ApplyPosition();
  PaintCylinder(*Walls, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1});
  auto* Column = TLevel_RootObject::Create<TLevel_Cylinder>(*Room->Geometry);
  Column->SetPosition({20, 0, 0});
  PaintCylinder(*Column, {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1});
  ASSERT_TRUE(SaveMapPackage(Level, {}, FileName));
}

class RoundRoomGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRoundRoomMap(Map);
    Level.UseRenderLists = 1;
    ASSERT_TRUE(Level.LoadWithoutTextures(Map));
    Level.Fog->Enabled = 0;
    PrepareLevelSnapshot(Level, kRoundRoomSide, kRoundRoomSide);
  }
  void TearDown() override { FlushFreedNodes(); }

  Rgba CentreSeenFrom(const TVec3d& Eye, const TVec3d& Angles) {
    RenderLevelSnapshot(Level, Eye, Angles, kRoundRoomSide, kRoundRoomSide);
    return test::ReadFramePixel(kRoundRoomSide / 2, kRoundRoomSide / 2);
  }

  test::TempDir Dir;
  std::string Map = Dir.file("round.qMp");
  test::GlTestContext Context{kRoundRoomSide, kRoundRoomSide};
  TLevel Level;
};

TEST_F(RoundRoomGlTest, WallsShowFromInsideInEveryDirection) {
  for (double Yaw = 0; Yaw < 360; Yaw += 45) {
    SCOPED_TRACE(Yaw);
    EXPECT_EQ(CentreSeenFrom({0, 0, 0}, {0, Yaw, 0}), kRoundWall);
    // Off the axis, looking along the wall's nearer part.
    EXPECT_EQ(CentreSeenFrom({3, 0, 2}, {0, Yaw, 0}), kRoundWall);
  }
}

TEST_F(RoundRoomGlTest, CeilingAndFloorShowFromInside) {
  // A positive pitch looks down.
  EXPECT_EQ(CentreSeenFrom({1, 0, 1}, {-90, 0, 0}), kRoundCeiling);
  EXPECT_EQ(CentreSeenFrom({1, 0, 1}, {90, 0, 0}), kRoundFloor);
}

TEST_F(RoundRoomGlTest, AnOutwardColumnShowsItsSideFromOutsideOnly) {
  // From the room's wall side and from beyond the column, both looking at it.
  EXPECT_EQ(CentreSeenFrom({20, 0, 5}, {0, 0, 0}), kRoundColumn);
  EXPECT_EQ(CentreSeenFrom({20, 0, -5}, {0, 180, 0}), kRoundColumn);
  // From its axis every side faces away.
  for (double Yaw : {0, 90, 180, 270}) EXPECT_NE(CentreSeenFrom({20, 0, 0}, {0, Yaw, 0}), kRoundColumn) << Yaw;
}

}  // namespace
}  // namespace qorvex
