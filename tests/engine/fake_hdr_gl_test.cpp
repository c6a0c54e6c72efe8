// The glow imitation: the level drawn twice, the small image blurred and added over the frame.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "core/engine_options.h"
#include "engine/fake_hdr.h"
#include "support/gl_pixels.h"
#include "post_filter_fixture.h"

namespace qorvex {
namespace {

// Checks the glow filter by giving it a level of one white square and recording how it is drawn.
// The fixture's render callback notes the viewport and the two viewport globals before drawing,
// and its restore callback sets the full frame again, so a single Render leaves a list of calls to
// compare and a frame to read pixels from. The filter lives inside the fixture's GL context: it is
// made after the base SetUp and dropped before the base TearDown.
struct RenderCall {
  std::array<GLint, 4> viewport;
  int32_t viewPortWidth, viewPortHeight;
};

class FakeHDRGl : public test::PostFilterGlTest {
 protected:
  void SetUp() override {
    test::PostFilterGlTest::SetUp();
    filter_.emplace();
    // The level: a white square in the middle of black, in its own projection.
    filter_->OnRender = [this] {
      RenderCall call{};
      glGetIntegerv(GL_VIEWPORT, call.viewport.data());
      call.viewPortWidth = iViewPortWidth;
      call.viewPortHeight = iViewPortHeight;
      renders_.push_back(call);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glColor4f(1, 1, 1, 1);
      glBegin(GL_QUADS);
      glVertex2f(-0.25f, -0.25f), glVertex2f(0.25f, -0.25f), glVertex2f(0.25f, 0.25f), glVertex2f(-0.25f, 0.25f);
      glEnd();
    };
    filter_->OnRestoreView = [this](bool useViewPort) {
      restores_.push_back(useViewPort);
      // Whatever the flag says, the whole frame becomes the viewport; the flag itself is only
      // recorded.
      glViewport(0, 0, kWidth, kHeight);
    };
  }
  void TearDown() override {
    filter_.reset();
    test::PostFilterGlTest::TearDown();
  }

  // Made once the fixture's context is current: the filter generates its texture.
  std::optional<TQorvex_Render_FakeHDR> filter_;
  std::vector<RenderCall> renders_;
  std::vector<bool> restores_;
};

TEST_F(FakeHDRGl, TheLevelDrawsFirstIntoTheGlowViewportThenAtFullSize) {
  filter_->Render();
  ASSERT_EQ(renders_.size(), 2u);
  EXPECT_EQ(renders_[0].viewport, (std::array<GLint, 4>{0, 0, 32, 32}));
  EXPECT_EQ(renders_[0].viewPortWidth, 32);
  EXPECT_EQ(renders_[0].viewPortHeight, 32);
  EXPECT_EQ(renders_[1].viewport, (std::array<GLint, 4>{0, 0, kWidth, kHeight}));
  EXPECT_EQ(renders_[1].viewPortWidth, kWidth);
  EXPECT_EQ(renders_[1].viewPortHeight, kHeight);
  EXPECT_EQ(iViewPortWidth, kWidth);
  EXPECT_EQ(iViewPortHeight, kHeight);
  EXPECT_EQ(restores_, (std::vector<bool>{false, false})) << "both ask for the window's own size";
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FakeHDRGl, TheGlowBrightensTheSurroundingsOfABrightSquare) {
  filter_->Render();
  const test::Rgba centre = test::ReadFramePixel(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(test::NearRgba(centre, {255, 255, 255, centre.a}, 0)) << centre;
  // The quad reaches a quarter of the half width past the centre, 32 + 8 = 40, and this sample
  // lies at 44, four pixels outside the square itself.
  const test::Rgba near = test::ReadFramePixel(kWidth / 2 + 12, kHeight / 2);  // the square ends at 40
  const test::Rgba far = test::ReadFramePixel(1, 1);
  EXPECT_GT(near.r, far.r + 10) << near << " " << far;
  EXPECT_GT(near.g, far.g + 10);
}

TEST_F(FakeHDRGl, WithoutOnRenderNothingIsDrawnAndFreeingDeletesTheGlowTexture) {
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  GLuint glow = 0;
  {
    // The inner scope ends the filter before the last check, while its texture name lives on in
    // glow.
    TQorvex_Render_FakeHDR filter;
    glow = filter.GlowTexture;
    ASSERT_TRUE(glIsTexture(glow));
    EXPECT_EQ(test::TextureParameter(glow, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    filter.Render();
  }
  // The clear colour times 255 is 51, 102 and 153, so the frame is as it was before Render.
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(kWidth / 2, kHeight / 2), {51, 102, 153, 255}, 1));
  EXPECT_FALSE(glIsTexture(glow));
}

}  // namespace
}  // namespace qorvex
