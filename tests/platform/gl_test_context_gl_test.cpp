/*
 * Checks the headless GL context the other GL tests stand on: its profile, drawing and reading
 * back, and making one context after another.
 */
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qorvex::test {
namespace {

using GlTestContextTest = GlTest;

TEST_F(GlTestContextTest, GivesACompatibilityProfileWithFixedFunction) {
  GLint mask = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  EXPECT_TRUE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << "profile mask " << mask;
  // epoxy_gl_version gives ten times the major version plus the minor, so 20 means GL 2.0.
  EXPECT_GE(epoxy_gl_version(), 20);
  // Fixed-function state exists only in the compatibility profile.
  glMatrixMode(GL_MODELVIEW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTestContextTest, DrawsIntoThePbufferAndReadsItBack) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);

  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Red left half: x from -1 to 0 in clip space.
  glColor4ub(255, 0, 0, 255);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(0, -1);
  glVertex2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  // The two samples lie near opposite corners, one inside the red half and one in the blue that
  // the quad leaves.
  EXPECT_EQ(ReadFramePixel(5, 5), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(ReadFramePixel(kWidth - 5, kHeight - 5), (Rgba{0, 0, 255, 255}));
}

// The first context is gone before the second is made, so nothing may depend on it. Pixel (7, 7)
// is the last one of the smaller 8 x 8 surface.
TEST(GlTestContextLifetime, TwoContextsInTurn) {
  {
    GlTestContext first(16, 16);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(ReadFramePixel(0, 0), (Rgba{255, 255, 255, 255}));
  }
  GlTestContext second(8, 8);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(ReadFramePixel(7, 7), (Rgba{0, 255, 0, 255}));
}

}  // namespace
}  // namespace qorvex::test
