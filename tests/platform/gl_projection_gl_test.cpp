#include "platform/gl_projection.h"

#include <gtest/gtest.h>

#include "support/gl_test_context.h"

namespace qorvex::test {
namespace {

using MultiplyPerspectiveTest = GlTest;

TEST_F(MultiplyPerspectiveTest, MultipliesTheCurrentMatrixWithoutAWindow) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(2, 2, 2);
  MultiplyPerspective(60, 1.5, 0.5, 100);
  TGLMatrix4d expected;
  ASSERT_TRUE(PerspectiveMatrix(60, 1.5, 0.5, 100, expected));
  GLdouble actual[16];
  glGetDoublev(GL_PROJECTION_MATRIX, actual);
  // Scale times perspective: the first three rows doubled, the last one kept.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual[i], i % 4 == 3 ? expected[i] : 2 * expected[i], 1e-6) << "element " << i;

  glLoadIdentity();
  MultiplyPerspective(60, 0, 0.5, 100);  // no projection: the matrix stays
  glGetDoublev(GL_PROJECTION_MATRIX, actual);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(actual[i], i % 5 == 0 ? 1 : 0) << "element " << i;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace qorvex::test
