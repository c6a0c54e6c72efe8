/*
 * Creates and drops the context around each test; a derived fixture calls this SetUp before its
 * own work and this TearDown after it.
 */
#include "support/gl_test_context.h"

namespace qorvex::test {

void GlTest::SetUp() {
  context_ = std::make_unique<GlTestContext>(kWidth, kHeight);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Leaves model-view as the current matrix mode, its matrix unchanged.
void GlTest::UsePixelProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
}

void GlTest::TearDown() {
  context_.reset();
}

}  // namespace qorvex::test
