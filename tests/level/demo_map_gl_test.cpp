// The shipped demo map drawn headlessly at 128 x 128 from start marker 0, fog switched off so
// colours compare exactly: room B's far wall seen through the doorway, the clear colour there
// with the portal closed, a picture place beside the doorway showing "Frame", and the mirror's
// reflection texture filled by the frame; render_map draws the map.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/texture_pool_entry.h"
#include "level/level_snapshot.h"
#include "level/polygon.h"
#include "platform/picture.h"
#include "platform/picture_reader.h"
#include "shipped_demo_map.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

constexpr int kSide = 128;
// The viewer's start-up projection: vertical field of view 65 degrees, width to height 4 / 3.
constexpr double kHalfFieldOfView = 32.5, kAspect = 4.0 / 3.0;
constexpr int kTolerance = 2;

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180; }

// The frame pixel (GL order, row 0 at the bottom) where Point appears, seen from Eye with the
// camera's yaw (degrees; it looks along (sin yaw, 0, -cos yaw)); the start views are level, so
// the pitch is left out (marker 0's 0.057 degrees move a point by a tenth of a pixel).
void Project(const TVec3d& Eye, double Yaw, const TVec3d& Point, int& X, int& Y) {
  const TVec3d D{Point.x - Eye.x, Point.y - Eye.y, Point.z - Eye.z};
  const double Forward = D.x * std::sin(Radians(Yaw)) - D.z * std::cos(Radians(Yaw));
  const double Right = D.x * std::cos(Radians(Yaw)) + D.z * std::sin(Radians(Yaw));
  const double Tangent = std::tan(Radians(kHalfFieldOfView));
  X = static_cast<int>((Right / Forward / (Tangent * kAspect) + 1) / 2 * kSide);
  Y = static_cast<int>((D.y / Forward / Tangent + 1) / 2 * kSide);
}

// The colour of a flat texture of the shipped "DemoTextures" package.
test::Rgba TextureColour(const std::string& Name) {
  TLevel_TexturePoolEntry Pool;
  EXPECT_TRUE(Pool.OpenFile(test::ShippedPath("Data/Textures/DemoTextures.qtp")));
  Picture Texture;
  Pool.LoadPicture(Texture, Name);
  const uint8_t* Pixel = Texture.pixels.data();
  return {Pixel[0], Pixel[1], Pixel[2], 255};
}

class DemoMapGlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Map.Loaded);
    Map.Level.Fog->Enabled = 0;
    PrepareLevelSnapshot(Map.Level, kSide, kSide);
    ASSERT_TRUE(Map.Level.GetStartPosition(0, Eye, 1.9, Angles));
  }
  test::Rgba PixelOf(const TVec3d& Point) {
    RenderLevelSnapshot(Map.Level, Eye, Angles, kSide, kSide);
    int X = 0, Y = 0;
    Project(Eye, Angles.y, Point, X, Y);
    return test::ReadFramePixel(X, Y);
  }

  test::GlTestContext Context{kSide, kSide};
  test::ShippedDemoMap Map{"DemoMap.qMp"};
  TVec3d Eye, Angles;
};

// Room B's far wall beside the mirror (the mirror covers |z| < 1; the doorway shows |z| < 2.2).
const TVec3d kFarWallBesideMirror{10, 1.9, 1.6};

TEST_F(DemoMapGlTest, FarWallOfRoomBShowsThroughTheDoorway) {
  EXPECT_TRUE(test::NearRgba(PixelOf(kFarWallBesideMirror), TextureColour("WallB"), kTolerance));
}

TEST_F(DemoMapGlTest, ClosedPortalLeavesTheClearColourBehindTheDoorway) {
  Map.Level.Portals->GetByName("Portal1")->Visible = 0;
  EXPECT_EQ(PixelOf(kFarWallBesideMirror), (test::Rgba{0, 0, 0, 0}));
}

TEST_F(DemoMapGlTest, PicturePlaceBesideTheDoorwayShowsTheFrame) {
  EXPECT_TRUE(test::NearRgba(PixelOf({-0.12, 1.7, 3}), TextureColour("Frame"), kTolerance));
}

TEST_F(DemoMapGlTest, MirrorReflectionTextureHoldsTheReflectedRoom) {
  PixelOf(kFarWallBesideMirror);
  TLevelRoom& RoomB = *Map.Level.Room_Item(1);
  auto* Mirror = dynamic_cast<TLevel_Polygon*>(RoomB.ReflectElements->Children.ItemI(0));
  ASSERT_NE(Mirror, nullptr);
  ASSERT_NE(Mirror->ReflectionTexture, 0u);
  const test::TextureImage Reflection = test::ReadTexture(Mirror->ReflectionTexture);
  int Drawn = 0;
  for (int Y = 0; Y < Reflection.height; ++Y) {
    for (int X = 0; X < Reflection.width; ++X) {
      if (!(Reflection.At(X, Y) == test::Rgba{0, 0, 0, 0})) ++Drawn;
    }
  }
  EXPECT_GT(Drawn, 0);
}

TEST(DemoMapRenderTool, RendersTheDemoMap) {
  test::TempDir Scratch;
  const std::string Output = Scratch.file("demo.bmp");
  const test::ToolResult Result =
      test::RunTool("render_map", {test::ShippedPath("Data/Maps/DemoMap.qMp"), Output, "--size", "128x128"}, Scratch);
  ASSERT_EQ(Result.exitCode, 0) << Result.err;
  const std::string Bytes = test::ReadFileBytes(Output);
  const Picture Frame = ReadPicture({reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()});
  EXPECT_EQ(Frame.width, 128);
  EXPECT_EQ(Frame.height, 128);
}

}  // namespace
}  // namespace qorvex
