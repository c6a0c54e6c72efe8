// The picture information drawn on a 128 x 128 context under the GUI overlay state over a grey
// clear colour, with the menus' caption font.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "gui/hud_gl_fixture.h"
#include "gui/menu_page_fonts.h"
#include "gui/picture_info.h"
#include "platform/gl_window_font.h"
#include "support/gl_pixels.h"

namespace qorvex {
namespace {

using test::Rgba;

using test::kWhite;
using test::kBlue;

class PictureInfoGlTest : public test::HudGlTest {
 protected:
  void SetUp() override {
    HudGlTest::SetUp();
    info.Font = font.get();
  }
  // Lines, their offset and a panel width as Rewrap leaves them, faded in completely.
  void ShowLines(std::vector<std::string> Lines, float PanelWidth) {
    info.TextOffset = 25 - 13 * (static_cast<float>(Lines.size()) - 1);
    info.Lines = std::move(Lines);
    info.PanelWidth = PanelWidth;
    info.Render(0.016, 10);
    glClear(GL_COLOR_BUFFER_BIT);
    info.Render(0.016, 12);
  }
  // Whether some pixel of the rows Y1 to Y2 is Colour.
  static bool RowsHold(const Rgba& Colour, int Y1, int Y2) { return AnyOf(Colour, 0, Y1, kSide - 1, Y2); }
  static bool FrameIsClear() { return !AnyOtherThan(kClear, 0, 0, kSide - 1, kSide - 1); }

  std::unique_ptr<TGLWindowFont> font = test::MenuPageFonts::Build("Arial", true);
  TQorIngame_PictureInfo info;
};

TEST_F(PictureInfoGlTest, TheLastLineLiesAt25AboveTheBottom) {
  ShowLines({"Hi"}, 60);
  EXPECT_FLOAT_EQ(info.TextY, kSide - 25);
  EXPECT_TRUE(RowsHold(kWhite, kSide - 35, kSide - 24));
  EXPECT_FALSE(RowsHold(kWhite, 0, kSide - 36));

  glClear(GL_COLOR_BUFFER_BIT);
  ShowLines({"Hi", "Hi", "Hi"}, 60);
  EXPECT_FLOAT_EQ(info.TextY, kSide - 51);
  for (const int Baseline : {kSide - 51, kSide - 38, kSide - 25}) {
    EXPECT_TRUE(RowsHold(kWhite, Baseline - 9, Baseline)) << Baseline;
  }
  EXPECT_FALSE(RowsHold(kWhite, 0, kSide - 62));
}

TEST_F(PictureInfoGlTest, ThePanelShadesFromNearBlackToDarkGreen) {
  ShowLines({"Hi"}, 60);
  // Inside the rounded right end, beside its middle.
  const Rgba Right = At(72, 100);
  EXPECT_LT(Right.r, 30) << Right;
  EXPECT_LT(Right.g, 30) << Right;
  EXPECT_LT(Right.b, 30) << Right;
  const Rgba Left = At(1, 100);
  EXPECT_GT(Left.g, Left.r + 15) << Left;
  EXPECT_GT(Left.g, Left.b + 15) << Left;
  EXPECT_LT(Left.g, kClear.g) << Left;
  // Above the panel and past its right end.
  EXPECT_EQ(At(30, 60), kClear);
  EXPECT_EQ(At(90, 100), kClear);
}

TEST_F(PictureInfoGlTest, NothingIsDrawnAtAlphaZeroOrWithoutPanelWidth) {
  info.SetText("Hi");
  info.Render(0.016, 10);
  EXPECT_FLOAT_EQ(info.Alpha, 0);
  EXPECT_TRUE(FrameIsClear());
  info.PanelWidth = 0.5f;
  info.Render(0.016, 12);
  EXPECT_FLOAT_EQ(info.Alpha, 1);
  EXPECT_TRUE(FrameIsClear());
}

TEST_F(PictureInfoGlTest, AVeryLongTextEndsAtTheBottomAsUsual) {
  ShowLines(std::vector<std::string>(5000, "Hi"), 60);
  EXPECT_FLOAT_EQ(info.TextY, kSide - 25 - 13 * 4999);
  EXPECT_TRUE(RowsHold(kWhite, kSide - 35, kSide - 24));
  EXPECT_TRUE(RowsHold(kWhite, 0, 12));
  // The panel covers the area up to its top.
  EXPECT_NE(At(30, 2), kClear);
}

TEST_F(PictureInfoGlTest, TheWrapMeasuresWithTheFont) {
  iViewPortWidth = 1000;
  info.SetText("Hello picture world");
  EXPECT_EQ(info.Lines, std::vector<std::string>{"Hello picture world"});
  const int Width = font->GetTextWidth("Hello ") + font->GetTextWidth("picture ") + font->GetTextWidth("world ");
  EXPECT_FLOAT_EQ(info.PanelWidth, static_cast<float>(Width + 15));

  // At the narrowest limit the words fall on lines of their own.
  iViewPortWidth = kSide;
  info.Rewrap();
  EXPECT_GT(info.Lines.size(), 1u);
  EXPECT_FLOAT_EQ(info.TextOffset, 25 - 13 * (static_cast<float>(info.Lines.size()) - 1));
}

TEST_F(PictureInfoGlTest, TheNoCommentTextStaysBlueAfterARewrap) {
  iViewPortWidth = 1000;
  info.SetText(" ");
  EXPECT_EQ(info.Lines, std::vector<std::string>{"[no comment added]"});
  iViewPortWidth = 800;
  info.Rewrap();
  EXPECT_EQ(info.Lines, std::vector<std::string>{"[no comment added]"});
  EXPECT_EQ(info.TextColor, (TVec3f{0, 0, 1}));
  info.Render(0.016, 10);
  info.Render(0.016, 12);
  EXPECT_TRUE(RowsHold(kBlue, kSide - 35, kSide - 24));
}

TEST_F(PictureInfoGlTest, ARewrapBeforeAnyTextLeavesNothingToDraw) {
  iViewPortWidth = 1000;
  info.Rewrap();
  EXPECT_TRUE(info.Lines.empty());
  EXPECT_FLOAT_EQ(info.PanelWidth, 0);
  info.Render(0.016, 10);
  EXPECT_TRUE(FrameIsClear());
}

TEST_F(PictureInfoGlTest, ARewrapWhileFadingOutKeepsTheLines) {
  iViewPortWidth = 1000;
  info.SetText("Fading words");
  info.SetText("");
  iViewPortWidth = 900;
  info.Rewrap();
  EXPECT_EQ(info.Lines, std::vector<std::string>{"Fading words"});
  EXPECT_EQ(info.TextColor, (TVec3f{1, 1, 1}));
  EXPECT_TRUE(info.Hiding);
}

}  // namespace
}  // namespace qorvex
