// Cubes on a live context: the red outline and the state it leaves, the order of scripts,
// faces and outline in DoRender, and wireframe faces.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "level/cube.h"
#include "level/plane.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/recording_script_target.h"

namespace qorvex {
namespace {

using test::Rgba;

using test::kCleared;
using test::kRed;
using test::kGreen;

// Draws a cube on a live GL context and reads single pixels back to check the outline, the
// wireframe and the order in which scripts, faces and outline appear. SetUp gives the cube edges
// on known pixels and registers a recording script target, whose callback can sample the frame
// while a script runs. Faces are untextured and not culled, so a covered pixel shows the plain
// green face colour whichever way the face points. TearDown unregisters the target while the
// fixture's members still exist.
class CubeRender : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    UsePixelProjection();
    SetScriptEventTarget(&Scripts);
    // Front and back span 16.5 to 48.5 in x and y; the other faces are edge-on.
    Cube.BeginUpdate();
    Cube.SetPosition({32.5, 32.5, 0});
    Cube.SetWidth(16);
    Cube.SetHeight(16);
    Cube.SetDepth(0.5);
    Cube.EndUpdate();
    Cube.SetFacesColor({0, 1, 0, 1});
    for (int Index = 0; Index < Cube.Children.Count(); ++Index) {
      auto* Face = dynamic_cast<TLevel_Plane*>(Cube.Children.ItemI(Index));
      Face->DoTexture1 = false;
      Face->DoCullFace = false;
    }
  }
  void TearDown() override {
    SetScriptEventTarget(nullptr);
    FlushFreedNodes();
    test::GlTest::TearDown();
  }

  TLevel_Cube Cube;
  test::RecordingScriptTarget Scripts;
};

TEST_F(CubeRender, BoundingBoxIsRedAndThreePixelsWide) {
  // These three states start out different from what is expected afterwards, so the checks below
  // show that drawing the outline sets them itself.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glLineWidth(5.0f);
  Cube.DrawBoundingBox();
  // The left edge lies at x = 16.5, in pixel 16, and a line three pixels wide also covers 15 and
  // 17.
  for (int X : {15, 16, 17}) EXPECT_EQ(test::ReadFramePixel(X, 32), kRed) << X;
  for (int Y : {47, 48, 49}) EXPECT_EQ(test::ReadFramePixel(32, Y), kRed) << Y;
  EXPECT_EQ(test::ReadFramePixel(13, 32), kCleared);
  EXPECT_EQ(test::ReadFramePixel(20, 32), kCleared);
  EXPECT_EQ(test::ReadFramePixel(32, 32), kCleared);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLfloat Width = 0;
  glGetFloatv(GL_LINE_WIDTH, &Width);
  EXPECT_EQ(Width, 1.0f);
}

TEST_F(CubeRender, ScriptsFrameTheFacesAndTheOutline) {
  Cube.BeforeRenderScript = "Cube.Before";
  Cube.AfterRenderScript = "Cube.After";
  for (bool Bounds : {false, true}) {
    SCOPED_TRACE(Bounds);
    glClear(GL_COLOR_BUFFER_BIT);
    Scripts.calls.clear();
    Cube.BoundsVisible = Bounds ? 1 : 0;
    std::vector<std::pair<Rgba, Rgba>> Seen;  // centre and a pixel beside the left edge
    // Samples the frame at the moment each script runs: entry 0 is what the before script sees,
    // entry 1 what the after script sees.
    Scripts.onRun = [&](std::string_view) {
      Seen.emplace_back(test::ReadFramePixel(32, 32), test::ReadFramePixel(15, 32));
    };
    Cube.DoRender(0.25, 4);
    Cube.AfterRender();
    const std::vector<test::RecordingScriptTarget::Call> Expected{{&Cube, "Cube.Before"},
                                                                  {&Cube, "Cube.After"}};
    EXPECT_EQ(Scripts.calls, Expected);
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].first, kCleared);
    EXPECT_EQ(Seen[0].second, kCleared);
    EXPECT_EQ(Seen[1].first, kGreen);
    // Pixel 15 lies left of the faces, which start at 16.5, so only the outline can colour it.
    EXPECT_EQ(Seen[1].second, Bounds ? kRed : kCleared);
  }
}

TEST_F(CubeRender, WireframeFacesDrawOutlinesOnly) {
  Cube.SetWireframeFaces(true);
  Cube.DoRender(0.25, 4);
  Cube.AfterRender();
  EXPECT_EQ(test::ReadFramePixel(32, 32), kCleared);
  EXPECT_EQ(test::ReadFramePixel(16, 32), kGreen);
  EXPECT_EQ(test::ReadFramePixel(32, 48), kGreen);
}

}  // namespace
}  // namespace qorvex
