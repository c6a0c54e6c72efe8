// The render_map tool on a map written by the package writer: the picture's size and a known
// surface where the view projects it, and its errors; on the shipped demo map with a generated
// gallery of quartered pictures hung, facing each picture place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/gallery_writer.h"
#include "core/memory_stream.h"
#include "level/level_snapshot.h"
#include "level/map_package_writer.h"
#include "level/plane.h"
#include "level/position_marker.h"
#include "platform/picture_reader.h"
#include "support/damaged_files.h"
#include "support/portal_rooms.h"
#include "support/quartered_gallery.h"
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

TEST_F(RenderMapTool, EveryDamagedCopyOfTheMapFailsWithOneLineNamingIt) {
  for (const test::DamagedCopy& Copy : test::DamagedCopies(test::ReadFileBytes(Map), "mapdata\\DATA", "mapdata\\DATA")) {
    const std::string CopyFile = Dir.file(Copy.name + ".qMp");
    test::WriteFileBytes(CopyFile, Copy.bytes);
    const test::ToolResult Result = test::RunTool("render_map", {CopyFile, Bmp}, Dir);
    EXPECT_EQ(Result.exitCode, 1) << Copy.name;
    EXPECT_EQ(Lines(Result.err), 1) << Result.err;
    EXPECT_NE(Result.err.find("render_map: cannot load the map " + CopyFile + ": "), std::string::npos) << Result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Bmp));
}

TEST_F(RenderMapTool, WrongArgumentsGiveExitCodeTwoWithTheUsageLine) {
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{Map}, std::vector<std::string>{Map, Bmp, "--size", "0x5"},
        std::vector<std::string>{Map, Bmp, "--marker"}, std::vector<std::string>{Map, Bmp, "-x"},
        std::vector<std::string>{Map, Bmp, "--size", "64x"}, std::vector<std::string>{Map, Bmp, "--gallery"},
        std::vector<std::string>{Map, Bmp, "--gallery", ""}, std::vector<std::string>{Map, Bmp, "--facing-picture"},
        std::vector<std::string>{Map, Bmp, "--facing-picture", "-1"},
        std::vector<std::string>{Map, Bmp, "--facing-picture", "two"}}) {
    const test::ToolResult Result = test::RunTool("render_map", Args, Dir);
    EXPECT_EQ(Result.exitCode, 2) << Args.back();
    EXPECT_EQ(Result.err,
              "usage: render_map MAP PICTURE [--size WxH] [--marker N] [--gallery FILE.qtp] [--facing-picture N]\n")
        << Args.back();
  }
  EXPECT_FALSE(std::filesystem::exists(Bmp));
}

// The shipped demo map with a gallery of quartered pictures, one of each size.
class RenderDemoMapTool : public ::testing::Test {
 protected:
  static constexpr int kPlaces = 8;
  void SetUp() override { test::WriteQuarteredGallery(Gallery, "Quarters", kSizes); }
  test::ToolResult Render(const std::vector<std::string>& Extra, int Width = kWidth, int Height = kHeight) {
    std::vector<std::string> Args = {test::ShippedPath("Data/Maps/DemoMap.qMp"), Bmp, "--size",
                                      std::to_string(Width) + "x" + std::to_string(Height)};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    return test::RunTool("render_map", Args, Dir);
  }

  const std::vector<test::PictureSize> kSizes = {{400, 300}, {300, 400}, {320, 180}, {200, 200},
                                                 {150, 450}, {512, 256}, {256, 512}, {480, 360}};
  test::TempDir Dir;
  std::string Gallery = Dir.file("quarters.qtp");
  std::string Bmp = Dir.file("place.bmp");
};

TEST_F(RenderDemoMapTool, FacingEachPictureShowsItUprightWholeAndCentred) {
  for (int Place = 0; Place < kPlaces; ++Place) {
    const test::ToolResult Result = Render({"--gallery", Gallery, "--facing-picture", std::to_string(Place)});
    ASSERT_EQ(Result.exitCode, 0) << Result.err;
    const test::QuarterRegions Found = test::FindQuartersInPicture(ReadPicture(ReadBytes(Bmp)));
    // Half the frame's height, centred; as wide as the picture's proportions make it, which
    // must be those of one of the gallery's pictures.
    ASSERT_GT(Found[0].count, 0) << Place;
    ASSERT_GT(Found[3].count, 0) << Place;
    const double Seen = double(Found[3].right - Found[0].left) / (Found[3].bottom - Found[0].top);
    double Aspect = 0;
    for (const test::PictureSize& Size : kSizes) {
      const double Each = double(Size.width) / Size.height;
      if (std::abs(Each - Seen) < std::abs(Aspect - Seen)) Aspect = Each;
    }
    EXPECT_NEAR(Seen, Aspect, 0.06) << Place;
    const double HalfHeight = kHeight / 4.0, HalfWidth = HalfHeight * Aspect;
    EXPECT_TRUE(test::ShowsQuarteredPicture(
        Found, {kWidth / 2.0 - HalfWidth, kHeight / 2.0 - HalfHeight, kWidth / 2.0 + HalfWidth, kHeight / 2.0 + HalfHeight},
        2.5))
        << "picture place " << Place;
  }
}

// The viewer's game view takes the window's shape: in a wide and in a tall picture each hung
// picture keeps the proportions it shows at 4:3 (where the test above measures them), half the
// frame's height, centred. A picture wider than a tall frame is cut by its sides, as in the viewer.
// The wide frame shows the neighbouring pictures too: only the columns around the centred one
// are looked at.
TEST_F(RenderDemoMapTool, AnyPictureSizeKeepsThePicturesShape) {
  struct Size {
    int Width, Height;
  };
  int Checked[2] = {0, 0};
  for (int Place = 0; Place < kPlaces; ++Place) {
    const std::vector<std::string> Facing = {"--gallery", Gallery, "--facing-picture", std::to_string(Place)};
    ASSERT_EQ(Render(Facing).exitCode, 0);
    const test::QuarterRegions AtFourThirds = test::FindQuartersInPicture(ReadPicture(ReadBytes(Bmp)));
    ASSERT_GT(AtFourThirds[0].count, 0) << Place;
    ASSERT_GT(AtFourThirds[3].count, 0) << Place;
    const double Aspect = double(AtFourThirds[3].right - AtFourThirds[0].left) /
                          (AtFourThirds[3].bottom - AtFourThirds[0].top);
    const Size Sizes[] = {{330, 100}, {100, 150}};
    for (size_t Index = 0; Index < std::size(Sizes); ++Index) {
      const int Width = Sizes[Index].Width, Height = Sizes[Index].Height;
      const double HalfHeight = Height / 4.0, HalfWidth = HalfHeight * Aspect;
      if (2 * HalfWidth > Width - 4) continue;
      const test::ToolResult Result = Render(Facing, Width, Height);
      ASSERT_EQ(Result.exitCode, 0) << Result.err;
      const Picture Frame = ReadPicture(ReadBytes(Bmp));
      ASSERT_EQ(Frame.width, Width);
      ASSERT_EQ(Frame.height, Height);
      const int Left = std::max(0, int(Width / 2.0 - HalfWidth) - 6);
      const int Right = std::min(Width, int(Width / 2.0 + HalfWidth) + 7);
      const size_t Channels = FormatUnitBytes(Frame.format);
      const test::QuarterRegions Found = test::FindQuarters(Right - Left, Height, [&](int X, int Row) {
        const uint8_t* Pixel = &Frame.pixels[(size_t(Row) * size_t(Width) + size_t(Left + X)) * Channels];
        return test::Rgba{Pixel[0], Pixel[1], Pixel[2], 255};
      });
      EXPECT_TRUE(test::ShowsQuarteredPicture(Found,
                                              {Width / 2.0 - HalfWidth - Left, Height / 2.0 - HalfHeight,
                                               Width / 2.0 + HalfWidth - Left, Height / 2.0 + HalfHeight},
                                              2.5))
          << "picture place " << Place << " in " << Width << "x" << Height;
      ++Checked[Index];
    }
  }
  EXPECT_EQ(Checked[0], kPlaces);
  EXPECT_GT(Checked[1], 0);
}

TEST_F(RenderDemoMapTool, AMissingOrDamagedGalleryOrAPlaceTheMapLacksFailsWithOneLine) {
  const std::string Missing = Dir.file("missing.qtp");
  const std::string NotAPackage = Dir.file("text.qtp");
  std::ofstream(NotAPackage) << "not a gallery";
  // A package whose picture is not a picture.
  const std::string Broken = Dir.file("broken.qtp");
  {
    TGalleryWriter Writer;
    ASSERT_TRUE(Writer.CreatePool(Broken));
    TMemoryStream Junk;
    Junk.WriteBuffer("junk", 4);
    Junk.SetPosition(0);
    ASSERT_TRUE(Writer.AddTexture(&Junk, "Image1", true, ".jpg"));
  }
  for (const auto& [File, Text] : {std::pair{Missing, "does not exist"}, {NotAPackage, "cannot be hung: it is not a package"},
                                   {Broken, "is damaged"}}) {
    const test::ToolResult Result = Render({"--gallery", File, "--facing-picture", "0"});
    EXPECT_EQ(Result.exitCode, 1) << File;
    EXPECT_EQ(Lines(Result.err), 1) << Result.err;
    EXPECT_NE(Result.err.find(File + " " + Text), std::string::npos) << Result.err;
  }
  // Copies of the gallery as a user ends up with them: a cut one and one whose picture does not
  // inflate are damaged, random bytes no package.
  for (const test::DamagedCopy& Copy : test::DamagedCopies(test::ReadFileBytes(Gallery), "textures\\Image8\\DATA",
                                                            "textures\\Image2\\DATA")) {
    if (Copy.name != "last100Missing" && Copy.name != "corruptCompressed" && Copy.name != "random") continue;
    const std::string File = Dir.file(Copy.name + ".qtp");
    test::WriteFileBytes(File, Copy.bytes);
    const test::ToolResult Result = Render({"--gallery", File, "--facing-picture", "0"});
    EXPECT_EQ(Result.exitCode, 1) << Copy.name;
    EXPECT_EQ(Lines(Result.err), 1) << Result.err;
    EXPECT_NE(Result.err.find("the gallery " + File + (Copy.name == "random" ? " cannot be hung" : " ")), std::string::npos)
        << Result.err;
  }
  const test::ToolResult Result = Render({"--gallery", Gallery, "--facing-picture", std::to_string(kPlaces)});
  EXPECT_EQ(Result.exitCode, 1);
  EXPECT_EQ(Result.err, "render_map: the map has no picture place 8\n");
  EXPECT_FALSE(std::filesystem::exists(Bmp));
}

}  // namespace
}  // namespace qorvex
