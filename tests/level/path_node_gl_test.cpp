// Path-node links on a live context: a one-way link in red with its blue arrow head, a two-way
// link in green, widened between two selected nodes, and the line width left at 1.
#include <gtest/gtest.h>

#include "core/engine_options.h"
#include "level/path_node.h"
#include "support/polygon_render_fixture.h"

namespace qorvex {
namespace {

using test::ReadFramePixel;
using test::Rgba;

// One unit is 20 pixels and node coordinates fall on pixel centres: A -> B one way along row
// 20 from x 10 to x 50, C <-> D both ways along row 50.
class PathNodeLinks : public test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    SavedOverlay_ = DrawingPathNodeOverlay;
    DrawingPathNodeOverlay = true;
    UsePixelProjection();
    glTranslated(0.5, 0.5, 0);
    glScaled(20, 20, 1);
    for (TLevel_PathNode** Node : {&A, &B, &C, &D}) *Node = TLevel_PathNode::Create(Root);
    A->SetPosition({0.5, 1, 0});
    B->SetPosition({2.5, 1, 0});
    C->SetPosition({0.5, 2.5, 0});
    D->SetPosition({2.5, 2.5, 0});
    A->Links.Add(B);
    C->Links.Add(D);
    D->Links.Add(C);
  }
  void TearDown() override {
    DrawingPathNodeOverlay = SavedOverlay_;
    GlTest::TearDown();
  }
  void Draw() {
    glLineWidth(5.0f);
    for (TLevel_PathNode* Node : {A, B, C, D}) Node->DoRender(0, 0);
  }

  TLevel_RootObject Root;
  TLevel_PathNode* A = nullptr;
  TLevel_PathNode* B = nullptr;
  TLevel_PathNode* C = nullptr;
  TLevel_PathNode* D = nullptr;

 private:
  bool SavedOverlay_ = false;
};

const Rgba kArrowBlue{51, 51, 255, 255};

bool AnyPixel(int X0, int X1, int Y0, int Y1, const Rgba& Colour) {
  for (int X = X0; X <= X1; ++X) {
    for (int Y = Y0; Y <= Y1; ++Y) {
      if (test::NearRgba(ReadFramePixel(X, Y), Colour, 2)) return true;
    }
  }
  return false;
}

TEST_F(PathNodeLinks, OneWayIsRedWithABlueHeadTwoWayIsGreen) {
  Draw();
  EXPECT_EQ(ReadFramePixel(30, 20), test::kRed);
  EXPECT_EQ(ReadFramePixel(30, 22), test::kCleared);
  EXPECT_TRUE(AnyPixel(41, 49, 22, 26, kArrowBlue));
  EXPECT_TRUE(AnyPixel(41, 49, 14, 18, kArrowBlue));
  EXPECT_FALSE(AnyPixel(11, 19, 14, 26, kArrowBlue));  // no head at the start
  EXPECT_EQ(ReadFramePixel(30, 50), test::kGreen);
  EXPECT_EQ(ReadFramePixel(30, 52), test::kCleared);
  GLfloat Width = 0;
  glGetFloatv(GL_LINE_WIDTH, &Width);
  EXPECT_EQ(Width, 1.0f);
}

TEST_F(PathNodeLinks, TwoSelectedNodesWidenTheirLink) {
  C->BoundsVisible = 1;
  D->BoundsVisible = 1;
  A->BoundsVisible = 1;
  B->BoundsVisible = 1;
  Draw();
  EXPECT_EQ(ReadFramePixel(30, 52), test::kGreen);
  EXPECT_EQ(ReadFramePixel(30, 22), test::kCleared);  // a one-way link stays thin
  GLfloat Width = 0;
  glGetFloatv(GL_LINE_WIDTH, &Width);
  EXPECT_EQ(Width, 1.0f);
}

TEST_F(PathNodeLinks, OneSelectedEndKeepsTheLinkThin) {
  C->BoundsVisible = 1;
  Draw();
  EXPECT_EQ(ReadFramePixel(30, 50), test::kGreen);
  EXPECT_EQ(ReadFramePixel(30, 52), test::kCleared);
}

}  // namespace
}  // namespace qorvex
