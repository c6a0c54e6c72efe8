// A node freed by a script while others link to it, seen by the developer overlay: the links
// to it are gone at once, and drawing the overlay reads no freed node before or after the
// flush.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_options.h"
#include "path_bots_world.h"
#include "scene_script_unit.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex::test {
namespace {

const Rgba kLinkGreen{0, 255, 0, 255};

// Node i (1 to 5) at pixel (4 + 12 (i - 1), 32).
class PathNodeOverlayGl : public GlTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    UsePixelProjection();
    glTranslated(4.5, 32.5, 0);
    glScaled(6, 6, 1);
  }
  // The developer overlay's pass over the level's path nodes.
  Rgba Frame() {
    glClear(GL_COLOR_BUFFER_BIT);
    const bool Saved = DrawingPathNodeOverlay;
    DrawingPathNodeOverlay = true;
    World.Root().DoRender(0, 0);
    DrawingPathNodeOverlay = Saved;
    return ReadFramePixel(10, 32);
  }

  PathBotsWorld World;
};

TEST_P(PathNodeOverlayGl, LinksToAFreedNodeAreNotDrawn) {
  EXPECT_EQ(Frame(), kLinkGreen);
  EXPECT_TRUE(NearRgba(ReadFramePixel(34, 32), kLinkGreen, 2));
  World.RunClean("B: TLevel_PathNode;",
                 " B := L.ItemByID(2);\r\n" +
                     std::string(GetParam() ? " B.SetParent(L.Item(0));\r\n" : "") +
                     " B.GetParent.GetChildren.DeleteO(B, True);");
  ASSERT_TRUE(World.Node(2)->Freed());
  EXPECT_EQ(Frame(), kCleared);
  EXPECT_TRUE(NearRgba(ReadFramePixel(34, 32), kLinkGreen, 2));
  EXPECT_EQ(FlushFreedNodes(), 1u);
  EXPECT_EQ(Frame(), kCleared);
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndMoved, PathNodeOverlayGl, testing::Bool(),
                         [](const auto& Info) { return Info.param ? "MovedFirst" : "InPlace"; });

}  // namespace
}  // namespace qorvex::test
