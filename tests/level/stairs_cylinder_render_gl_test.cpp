// Stairs and cylinders on a live context: the steps' outlines, and a cylinder's side and top
// cap seen from the side and from above.
#include <gtest/gtest.h>

#include "level/circle.h"
#include "level/cube.h"
#include "level/cylinder.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/stairs.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using test::Rgba;

using test::kCleared;
using test::kRed;
using test::kGreen;
using test::kBlue;

class StairsCylinderRender : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, kWidth, 0, kHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
  }
  void TearDown() override {
    glDisable(GL_DEPTH_TEST);
    FlushFreedNodes();
    test::GlTest::TearDown();
  }

  static void Plain(TLevel_SimpleObject& Surface, const TVec4d& Color) {
    Surface.DoTexture1 = false;
    Surface.DoCullFace = false;
    Surface.Color = Color;
  }
};

TEST_F(StairsCylinderRender, BoundsVisibleOutlinesEveryStep) {
  TLevel_Stairs Stairs;
  Stairs.SetStepCount(4);
  Stairs.SetStepWidth(16);
  Stairs.SetStepHeight(3);
  Stairs.SetStepDepth(0.5);
  Stairs.SetPosition({32.5, 8.5, 0});
  for (bool Bounds : {false, true}) {
    SCOPED_TRACE(Bounds);
    glClear(GL_COLOR_BUFFER_BIT);
    Stairs.BoundsVisible = Bounds ? 1 : 0;
    Stairs.DoRender(0, 0);
    // Step i's left edge at x = 16.5, around y = 8.5 + 6 i.
    for (int Step = 0; Step < 4; ++Step) {
      EXPECT_EQ(test::ReadFramePixel(16, 8 + 6 * Step) == kRed, Bounds) << Step;
    }
  }
  EXPECT_EQ(test::ReadFramePixel(8, 8), kCleared);
  EXPECT_EQ(test::ReadFramePixel(32, 40), kCleared);  // above the top step
}

// An outward cylinder of radius 16 and half height 16 around the frame's centre: green sides,
// a blue top cap and a red bottom cap.
class CylinderRender : public StairsCylinderRender {
 protected:
  void SetUp() override {
    StairsCylinderRender::SetUp();
    Cylinder.SetPosition({32.5, 32.5, 0});
    Cylinder.Radius = 16;
    Cylinder.HalfHeight = 16;
    Cylinder.ApplyPosition();
    Plain(CapPolygon(0), {0, 0, 1, 1});
    Plain(CapPolygon(1), {1, 0, 0, 1});
    for (int E = 1; E <= Cylinder.Segments; ++E) {
      Plain(*dynamic_cast<TLevel_Plane*>(Cylinder.Children.ItemI(E + 1)), {0, 1, 0, 1});
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
  }

  TLevel_Polygon& CapPolygon(int Index) {
    return *dynamic_cast<TLevel_Circle*>(Cylinder.Children.ItemI(Index))->GetPolygon();
  }

  TLevel_Cylinder Cylinder;
};

TEST_F(CylinderRender, SideViewShowsTheSide) {
  Cylinder.DoRender(0, 0);
  for (int Y : {20, 32, 44}) EXPECT_EQ(test::ReadFramePixel(32, Y), kGreen) << Y;
  EXPECT_EQ(test::ReadFramePixel(20, 32), kGreen);
  EXPECT_EQ(test::ReadFramePixel(8, 32), kCleared);
  EXPECT_EQ(test::ReadFramePixel(32, 56), kCleared);
}

TEST_F(CylinderRender, ViewFromAboveShowsTheTopCap) {
  // Turn the cylinder's axis towards the viewer about its centre.
  glTranslated(32.5, 32.5, 0);
  glRotated(90, 1, 0, 0);
  glTranslated(-32.5, -32.5, 0);
  Cylinder.DoRender(0, 0);
  for (int X : {24, 32, 40}) EXPECT_EQ(test::ReadFramePixel(X, 32), kBlue) << X;
  EXPECT_EQ(test::ReadFramePixel(32, 40), kBlue);
  EXPECT_EQ(test::ReadFramePixel(8, 32), kCleared);
  EXPECT_EQ(test::ReadFramePixel(56, 56), kCleared);
}

}  // namespace
}  // namespace qorvex
