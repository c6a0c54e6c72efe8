// Sheets and circles on a live context: the filled disc, the rim line loop, the sheet outline,
// and a circle's polygon drawn after the circle was freed.
#include <gtest/gtest.h>

#include "level/circle.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/sheet.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using test::Rgba;

using test::kCleared;
using test::kGreen;

class SheetCircleRender : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    UsePixelProjection();
  }
  void TearDown() override {
    FlushFreedNodes();
    test::GlTest::TearDown();
  }

  static void Plain(TLevel_SimpleObject& Surface, const TVec4d& Color) {
    Surface.DoTexture1 = false;
    Surface.DoCullFace = false;
    Surface.Color = Color;
  }

  // A disc of radius 16 around the frame's centre, turned to face the viewer.
  static void FacingDisc(TLevel_Circle& Circle) {
    Circle.SetPosition({32.5, 32.5, 0});
    Circle.SetRadius(16);
    Circle.SetXRot(90);
    Plain(*Circle.GetPolygon(), {0, 0, 1, 1});
  }

  static int LitPixels() {
    int Lit = 0;
    for (int Y = 0; Y < kHeight; ++Y) {
      for (int X = 0; X < kWidth; ++X) Lit += test::ReadFramePixel(X, Y) == kCleared ? 0 : 1;
    }
    return Lit;
  }
};

TEST_F(SheetCircleRender, CircleDrawsAFilledDisc) {
  TLevel_Circle Circle;
  FacingDisc(Circle);
  Circle.DoRender(0, 0);
  EXPECT_NE(test::ReadFramePixel(32, 32), kCleared);
  EXPECT_NE(test::ReadFramePixel(32, 20), kCleared);
  EXPECT_EQ(test::ReadFramePixel(52, 32), kCleared);
  EXPECT_EQ(test::ReadFramePixel(44, 44), kCleared);  // outside the rim, inside its square
}

TEST_F(SheetCircleRender, BoundsVisibleAddsALineLoopAlongTheRim) {
  TLevel_Circle Circle;
  FacingDisc(Circle);
  Circle.DoRender(0, 0);
  const int Filled = LitPixels();
  glClear(GL_COLOR_BUFFER_BIT);
  Circle.BoundsVisible = 1;
  Circle.DoRender(0, 0);
  EXPECT_GT(LitPixels(), Filled);
  EXPECT_EQ(test::ReadFramePixel(52, 32), kCleared);
}

TEST_F(SheetCircleRender, SheetOutlineFollowsItsPlane) {
  TLevel_Sheet Sheet;
  Sheet.SetPosition({32.5, 32.5, 0});
  Sheet.SetSheetWidth(16);
  Sheet.SetSheetHeight(16);
  TLevel_Plane* Plane = Sheet.GetPlane();
  Plane->IsVisible = false;
  Sheet.DoRender(0, 0);
  EXPECT_EQ(LitPixels(), 0);
  Sheet.BoundsVisible = 1;
  Sheet.DoRender(0, 0);
  EXPECT_EQ(test::ReadFramePixel(16, 32), kGreen);
  EXPECT_EQ(test::ReadFramePixel(32, 48), kGreen);
  EXPECT_EQ(test::ReadFramePixel(32, 32), kCleared);
}

TEST_F(SheetCircleRender, PolygonOfAFreedCircleStillDraws) {
  TLevel_RootObject Other;
  auto Circle = std::make_unique<TLevel_Circle>();
  FacingDisc(*Circle);
  TLevel_Polygon* Polygon = Circle->GetPolygon();
  Polygon->SetParent(&Other);
  Circle.reset();
  FlushFreedNodes();
  Polygon->UpdateBoundingBox();
  Polygon->DoRender(0, 0);
  EXPECT_NE(test::ReadFramePixel(32, 32), kCleared);
}

}  // namespace
}  // namespace qorvex
