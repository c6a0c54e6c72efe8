// The render_map tool on a map written by the package writer: the picture's size and a known
// surface where the view projects it, and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level/level_snapshot.h"
#include "level/map_package_writer.h"
#include "level/plane.h"
#include "level/position_marker.h"
#include "platform/picture_reader.h"
#include "support/portal_rooms.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// The centre of a red tile on the floor; a horizontal start direction gives the pitch 90 of a
// respawn, which looks down at it.
const TVec3d kFloorPoint{1, 0, -1};

// One room with a red floor tile 0.4 x 0.4 around kFloorPoint and start place 0 at the origin
// facing -z.
void WriteFloorMap(const std::string& FileName) {
  TLevel Level;
  TLevelRoom* Hall = test::AddPortalRoom(Level, "Hall", {0, 0, 0}, 20);
  TLevel_Plane* Tile = test::AddQuad(
      *Hall->Geometry, {{{0.8, 0, -1.2}, {1.2, 0, -1.2}, {1.2, 0, -0.8}, {0.8, 0, -0.8}}});
  Tile->DoTexture1 = false;
  Tile->Color = {1, 0, 0, 1};
  auto* Start = TLevel_RootObject::Create<TLevel_PositionMarker>(*Hall->Positions);
  Start->SetMarkerID(0);
  Start->SetDirection({0, 0, -1});
  ASSERT_TRUE(SaveMapPackage(Level, {}, FileName));
}

std::vector<uint8_t> ReadBytes(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

int Lines(const std::string& Text) { return int(std::count(Text.begin(), Text.end(), '\n')); }

class RenderMapTool : public ::testing::Test {
 protected:
  void SetUp() override { WriteFloorMap(Map); }
  test::TempDir Dir;
  std::string Map = Dir.file("floor.qMp");
  std::string Bmp = Dir.file("floor.bmp");
};

TEST_F(RenderMapTool, DrawsTheStartViewIntoABmpOfTheAskedSize) {
  const test::ToolResult Result = test::RunTool(
      "render_map", {Map, Bmp, "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight)},
      Dir);
  ASSERT_EQ(Result.exitCode, 0) << Result.err;
  const Picture Frame = ReadPicture(ReadBytes(Bmp));
  ASSERT_EQ(Frame.width, kWidth);
  ASSERT_EQ(Frame.height, kHeight);

  // Where the floor point falls in the view of start place 0.
  TLevel Level;
  ASSERT_TRUE(Level.LoadWithoutTextures(Map));
  TVec3d Eye, Angles;
  ASSERT_TRUE(Level.GetStartPosition(0, Eye, 1.9, Angles));
  TVec3d Window{};
  ASSERT_TRUE(test::ProjectInSnapshot(kFloorPoint, Eye, Angles, kWidth, kHeight, Window));
  const int X = int(Window.x), Row = kHeight - 1 - int(Window.y);
  ASSERT_TRUE(X >= 0 && X < kWidth && Row >= 0 && Row < kHeight) << X << ", " << Row;
  const int Channels = Frame.format == PixelFormat::Rgba8 ? 4 : 3;
  auto Colour = [&](int Column, int Line) {
    const uint8_t* Pixel =
        &Frame.pixels[(size_t(Line) * kWidth + size_t(Column)) * size_t(Channels)];
    return std::vector<int>{Pixel[0], Pixel[1], Pixel[2]};
  };
  EXPECT_EQ(Colour(X, Row), (std::vector<int>{255, 0, 0}));
  // Straight below the eye there is no tile.
  EXPECT_NE(Colour(kWidth / 2, kHeight / 2), (std::vector<int>{255, 0, 0}));
}

TEST_F(RenderMapTool, DefaultSizeIs640By480) {
  const test::ToolResult Result = test::RunTool("render_map", {Map, Bmp}, Dir);
  ASSERT_EQ(Result.exitCode, 0) << Result.err;
  const Picture Frame = ReadPicture(ReadBytes(Bmp));
  EXPECT_EQ(Frame.width, 640);
  EXPECT_EQ(Frame.height, 480);
}

TEST_F(RenderMapTool, MissingMapOrMarkerFailsWithOneLine) {
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{Dir.file("missing.qMp"), Bmp},
        std::vector<std::string>{Map, Bmp, "--marker", "7"}}) {
    const test::ToolResult Result = test::RunTool("render_map", Args, Dir);
    EXPECT_EQ(Result.exitCode, 1) << Args[0];
    EXPECT_EQ(Lines(Result.err), 1) << Result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Bmp));
}

TEST_F(RenderMapTool, WrongArgumentsGiveExitCodeTwo) {
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{Map}, std::vector<std::string>{Map, Bmp, "--size", "0x5"},
        std::vector<std::string>{Map, Bmp, "--marker"}, std::vector<std::string>{Map, Bmp, "-x"},
        std::vector<std::string>{Map, Bmp, "--size", "64x"}}) {
    EXPECT_EQ(test::RunTool("render_map", Args, Dir).exitCode, 2) << Args.back();
  }
}

}  // namespace
}  // namespace qorvex
