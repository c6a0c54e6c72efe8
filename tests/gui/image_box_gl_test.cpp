// The image list's sizes and ownership, and the image box's slide show drawn on a live context
// with the menus' alpha blending: timing of the cross-fade, both layout modes, the zoom, the
// scrolling texture and Reset.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "gui/gui_gl_fixture.h"
#include "gui/image_box.h"
#include "support/picture_patterns.h"

namespace qorvex {
namespace {

using test::PixelBox;
using test::Rgba;

using test::kRed;
using test::kBlue;

// An uploaded texture of Width x Height pixels, nearest filtering, counted in
// iLoadedTextureMemory.
std::unique_ptr<TglBitmap2D> Texture(Picture Pixels) {
  // The texture keeps the address of the global counter, which the ownership tests read to see
  // what has been freed.
  auto Made = std::make_unique<TglBitmap2D>(&iLoadedTextureMemory);
  Made->SetFilter(GL_NEAREST, GL_NEAREST);
  Made->SetPicture(std::move(Pixels));
  Made->Upload();
  return Made;
}

// Nearest filtering on a single colour keeps the drawn pixels exact, so the tests can compare them
// with kRed and kBlue directly.
std::unique_ptr<TglBitmap2D> Solid(uint8_t R, uint8_t G, uint8_t B, int Width = 8, int Height = 8) {
  return Texture(test::SolidPicture(Width, Height, PixelFormat::Rgba8, R, G, B));
}

class ImageListGl : public test::GuiGlTest {};

TEST_F(ImageListGl, SizesFromTheTextureOrDefault) {
  TDGL_Framework_ImageList List;
  auto Wide = Solid(255, 0, 0, 8, 4);
  TglBitmap2D Empty;  // no picture: size 0
  struct SizeCase {
    TglBitmap2D* texture;
    int32_t width, height;
    int32_t expectedWidth, expectedHeight;
  };
  // Width and height are settled separately. -1 takes the texture's own size, and any other value
  // below 1 gives 256, as does -1 on a texture of size 0. So -2 x 1 becomes 256 x 1.
  const SizeCase Cases[] = {
      {Wide.get(), -1, -1, 8, 4}, {Wide.get(), 0, -5, 256, 256}, {Wide.get(), 20, 30, 20, 30},
      {&Empty, -1, -1, 256, 256}, {Wide.get(), -2, 1, 256, 1},
  };
  for (const SizeCase& Case : Cases) {
    const int32_t Index = List.Add(*Case.texture, Case.width, Case.height);
    const TDGL_Framework_ImageListEntry* Entry = List.GetEntry(Index);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Width, Case.expectedWidth) << Case.width;
    EXPECT_EQ(Entry->Height, Case.expectedHeight) << Case.height;
    EXPECT_FALSE(Entry->Owned);
    EXPECT_EQ(Entry->Texture, Case.texture);
  }
  EXPECT_EQ(List.Count(), 5);
  // Indexes run from 0 to 4 here. One past the end, as well as anything negative, gives null.
  for (const int32_t Index : {-1, 5, INT32_MIN}) EXPECT_EQ(List.GetEntry(Index), nullptr) << Index;
  // A null texture is refused with -1 and leaves no entry behind, so the count stays at 5.
  EXPECT_EQ(List.Add(std::unique_ptr<TglBitmap2D>(), -1, -1), -1);
  EXPECT_EQ(List.Count(), 5);
}

// Add takes a texture either by unique_ptr, which hands it to the list, or by reference, which
// leaves it with the caller. The memory counter shows which of the two Clear has freed.
TEST_F(ImageListGl, ClearFreesOnlyOwnedTextures) {
  const int32_t Before = iLoadedTextureMemory;
  auto Borrowed = Solid(0, 0, 255);
  const int32_t WithBorrowed = iLoadedTextureMemory;
  {
    TDGL_Framework_ImageList List;
    EXPECT_EQ(List.Add(Solid(255, 0, 0, 16, 16), -1, -1), 0);
    EXPECT_EQ(List.Add(*Borrowed, -1, -1), 1);
    EXPECT_TRUE(List.GetEntry(0)->Owned);
    // 16 x 16 pixels at 4 bytes each, 1024 bytes on top of the borrowed texture.
    EXPECT_EQ(iLoadedTextureMemory, WithBorrowed + 16 * 16 * 4);
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(iLoadedTextureMemory, WithBorrowed);
    EXPECT_TRUE(glIsTexture(Borrowed->ID()));
    List.Add(Solid(255, 0, 0), -1, -1);
  }  // the list's end frees what it owns too
  EXPECT_EQ(iLoadedTextureMemory, WithBorrowed);
  Borrowed.reset();
  EXPECT_EQ(iLoadedTextureMemory, Before);
}

class ImageBoxGl : public test::GuiGlTest {
 protected:
  // The blending is set by hand because the cross-fade depends on it. The black opaque box colour
  // gives the mixed colours a known background.
  void SetUp() override {
    GuiGlTest::SetUp();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    box = test::PlaceControl<TDGL_Framework_ImageBox>(*root, 0, 0, 64, 64);
    box->Color = {0, 0, 0, 1};
  }
  // The controls go before the base fixture is torn down, as their textures need a live GL context
  // to be deleted. The box pointer is not valid after the reset.
  void TearDown() override {
    root.reset();
    FlushFreedGuiObjects();
    GuiGlTest::TearDown();
  }
  // Takes the total time first, the other way round from Render, because most tests vary only that
  // one.
  void Frame(double TotalTime, double DeltaTime = 0.02) {
    glClear(GL_COLOR_BUFFER_BIT);
    root->Render(DeltaTime, TotalTime);
  }
  void AddRedAndBlue(int32_t Width = -1, int32_t Height = -1) {
    box->Images.Add(Solid(255, 0, 0), Width, Height);
    box->Images.Add(Solid(0, 0, 255), Width, Height);
  }

  TDGL_Framework_ImageBox* box = nullptr;
};

// Each picture stands for 5 s, and the next one fades in over the last second. NextSwitch stays at
// -1 until the first frame sets it to that frame's time plus 5.
TEST_F(ImageBoxGl, SlideShowCrossFadesDuringTheLastSecond) {
  EXPECT_EQ(box->NextSwitch, -1);
  AddRedAndBlue();
  Frame(0);
  EXPECT_EQ(box->NextSwitch, 5);
  EXPECT_EQ(At(32, 32), kRed);
  Frame(4);
  EXPECT_EQ(At(32, 32), kRed);
  Frame(4.5);
  const Rgba Mixed = At(32, 32);  // red at 0.5 over black, then blue at 0.5 over that
  EXPECT_TRUE(test::NearRgba(Mixed, {64, 0, 128, Mixed.a}, 2)) << Mixed;
  Frame(5);
  // At exactly 5 the next picture is already at full alpha, but CurrentImage moves on only in a
  // frame after NextSwitch.
  EXPECT_EQ(At(32, 32), kBlue);
  EXPECT_EQ(box->CurrentImage, 0);
  Frame(5.5);
  EXPECT_EQ(At(32, 32), kBlue);
  EXPECT_EQ(box->CurrentImage, 1);
  // The next switch counts from the frame that made the change, 5.5 + 5, and not from the time
  // that was due.
  EXPECT_EQ(box->NextSwitch, 10.5);
  Frame(9.5);
  EXPECT_EQ(At(32, 32), kBlue);
  Frame(10.5);
  EXPECT_EQ(At(32, 32), kRed);  // wrapped to picture 0
}

// With one picture there is nothing to fade to, so Zoom must change nothing. 34 pixels centred in
// 64 start at (64 - 34) / 2 = 15 and end at 48.
TEST_F(ImageBoxGl, SinglePictureIsOpaqueAndUnzoomed) {
  box->Mode = 1;
  box->Images.Add(Solid(255, 0, 0), 40, 40);  // fits: 34 x 34, centred
  for (const bool Zoom : {false, true}) {
    box->Zoom = Zoom;
    Frame(3);
    const PixelBox Red = BoxOf(kRed);
    EXPECT_EQ(Red.left, 15) << Zoom;
    EXPECT_EQ(Red.top, 15) << Zoom;
    EXPECT_EQ(Red.right, 48) << Zoom;
    EXPECT_EQ(Red.bottom, 48) << Zoom;
  }
}

// The stretched picture begins one border in, but its far edge lies two borders in, so it covers
// 49 pixels, 5 to 53, each way.
TEST_F(ImageBoxGl, StretchLeavesOneBorderTopLeftAndTwoBottomRight) {
  box->Border = 5;
  box->Images.Add(Solid(255, 0, 0), -1, -1);
  Frame(0);
  const PixelBox Red = BoxOf(kRed);
  EXPECT_EQ(Red.left, 5);
  EXPECT_EQ(Red.top, 5);
  EXPECT_EQ(Red.right, 53);  // 64 - 2 x 5, exclusive
  EXPECT_EQ(Red.bottom, 53);
}

TEST_F(ImageBoxGl, AspectModeCentresThePicture) {
  box->Mode = 1;
  box->Border = 2;  // 60 x 60 inside the border
  struct AspectCase {
    int32_t width, height;
    PixelBox expected;
  };
  // The expected boxes include their last pixel. 20 x 10 less 4 each way is 16 x 6: left (64 - 16)
  // / 2 = 24, right 24 + 15 = 39, top 29, bottom 34.
  const AspectCase Cases[] = {
      {20, 10, {24, 29, 39, 34}},   // fits: less twice the border
      {120, 60, {2, 17, 61, 46}},   // wider: 60 x 30
      {30, 90, {22, 2, 41, 61}},    // taller: 20 x 60
  };
  for (const AspectCase& Case : Cases) {
    // Drops the previous case's picture, which would otherwise be the one drawn, and restarts the
    // timing.
    box->Reset();
    box->Images.Add(Solid(255, 0, 0), Case.width, Case.height);
    Frame(0);
    const PixelBox Red = BoxOf(kRed);
    EXPECT_EQ(Red.left, Case.expected.left) << Case.width << "x" << Case.height;
    EXPECT_EQ(Red.top, Case.expected.top) << Case.width << "x" << Case.height;
    EXPECT_EQ(Red.right, Case.expected.right) << Case.width << "x" << Case.height;
    EXPECT_EQ(Red.bottom, Case.expected.bottom) << Case.width << "x" << Case.height;
  }
  // A box taller than wide fits the width first.
  box->Width = 40;
  // The inside is now 36 x 60, so 100 x 50 is scaled to 36 wide and 18 high.
  box->Reset();
  box->Images.Add(Solid(255, 0, 0), 100, 50);
  Frame(0);
  const PixelBox Red = BoxOf(kRed);
  EXPECT_EQ(Red.right - Red.left + 1, 36);
  EXPECT_EQ(Red.bottom - Red.top + 1, 18);
}

TEST_F(ImageBoxGl, ZoomGrowsOddPicturesFromTopLeftAndEvenFromBottomRight) {
  box->Zoom = true;
  box->Border = 0;
  AddRedAndBlue();
  Frame(0);
  // 0.917 of 64 is about 58.7 pixels, so pixel 61 is outside the incoming picture and shows only
  // the fading red.
  Frame(4.5);  // picture 1 comes in at alpha 0.5, 0.5^(1/8) = 0.917 of its size, from the top left
  EXPECT_GT(At(2, 2).b, 100);
  EXPECT_EQ(At(61, 61).b, 0);
  EXPECT_GT(At(61, 61).r, 100);
  // Makes picture 1 current and sets the next switch to 10.5, which puts the frame at 10 halfway
  // through the next fade.
  Frame(5.5);
  Frame(10);  // picture 0 comes in from the bottom right
  EXPECT_GT(At(61, 61).r, 100);
  EXPECT_EQ(At(2, 2).r, 0);
  EXPECT_GT(At(2, 2).b, 100);
}

TEST_F(ImageBoxGl, ScrollTextureShiftsBySpeedTimesTime) {
  box->Border = 0;
  // Two texels: red on the left, blue on the right, repeated sideways.
  Picture Pixels = test::SolidPicture(2, 1, PixelFormat::Rgba8, 255, 0, 0);
  // Bytes 4 to 7 are the second RGBA texel. Clearing its red and filling its blue turns it blue,
  // with its alpha unchanged.
  Pixels.pixels[4] = 0;
  Pixels.pixels[6] = 255;
  auto Striped = Texture(std::move(Pixels));
  // Scrolling takes the coordinates outside 0 to 1, so without repeating the edge texel would
  // smear across the box.
  Striped->SetWrap(GL_REPEAT, GL_REPEAT, GL_REPEAT);
  box->Images.Add(std::move(Striped), -1, -1);
  const auto Stripes = [] {
    std::vector<bool> RedColumns;
    for (int X = 0; X < 64; ++X) RedColumns.push_back(At(X, 32) == kRed);
    return RedColumns;
  };
  // Builds the row from the columns where blue and red begin. If blue begins first, red wraps
  // round both ends: (16, 48) is red in 0 to 15 and 48 to 63. Otherwise red is one run.
  const auto Expected = [](int FirstBlue, int FirstRed) {
    std::vector<bool> RedColumns;
    for (int X = 0; X < 64; ++X) RedColumns.push_back(FirstBlue < FirstRed ? X < FirstBlue || X >= FirstRed
                                                                           : X >= FirstRed && X < FirstBlue);
    return RedColumns;
  };
  Frame(0, 1);  // not scrolling: offset 1
  EXPECT_EQ(box->ScrollOffset, 1);
  EXPECT_EQ(Stripes(), Expected(32, 64));
  box->ScrollTexture = true;
  box->ScrollSpeed = 0.25f;
  box->ScrollOffset = 0;
  Frame(1, 1);  // offset 0.25: s from -0.75 to 0.25
  EXPECT_EQ(box->ScrollOffset, 0.25);
  EXPECT_EQ(Stripes(), Expected(16, 48));
  Frame(2, 1);  // offset 0.5
  EXPECT_EQ(Stripes(), Expected(0, 32));
  // A step is speed times frame time, 0.25 x 3 = 0.75. These values are exact in binary, so the
  // offsets can be compared with EXPECT_EQ.
  Frame(3, 3);  // 0.5 + 0.75 goes past 1 and comes back to 0.25
  EXPECT_EQ(box->ScrollOffset, 0.25);
}

// The list owned both 8 x 8 textures, so Reset must bring the counter down by 512 bytes. With
// NextSwitch back at -1, the frame at 100 starts a new 5 s period with the first picture instead
// of finding a switch long overdue.
TEST_F(ImageBoxGl, ResetEmptiesTheListAndRestartsTheShow) {
  AddRedAndBlue();
  Frame(0);
  Frame(5.5);
  EXPECT_EQ(box->CurrentImage, 1);
  const int32_t Loaded = iLoadedTextureMemory;
  box->Reset();
  EXPECT_EQ(box->Images.Count(), 0);
  EXPECT_EQ(box->CurrentImage, 0);
  EXPECT_EQ(box->NextSwitch, -1);
  EXPECT_EQ(iLoadedTextureMemory, Loaded - 2 * 8 * 8 * 4);
  Frame(6);  // no pictures: only the quad
  EXPECT_EQ(At(32, 32), (Rgba{0, 0, 0, 255}));
  AddRedAndBlue();
  Frame(100);
  EXPECT_EQ(box->NextSwitch, 105);
  EXPECT_EQ(At(32, 32), kRed);
}

}  // namespace
}  // namespace qorvex
