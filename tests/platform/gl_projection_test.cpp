/*
 * Compares PerspectiveMatrix with GluPerspectiveReference and checks that it refuses arguments
 * without a projection. It works on plain matrices, so it needs no GL context.
 */
#include "platform/gl_projection.h"

#include <gtest/gtest.h>

#include "glu_perspective_reference.h"

namespace qorvex {
namespace {

struct PerspectiveCase {
  double fovy, aspect, zNear, zFar;
};

class PerspectiveMatrixTest : public ::testing::TestWithParam<PerspectiveCase> {};

TEST_P(PerspectiveMatrixTest, EqualsGluPerspective) {
  const PerspectiveCase& c = GetParam();
  TGLMatrix4d matrix;
  ASSERT_TRUE(PerspectiveMatrix(c.fovy, c.aspect, c.zNear, c.zFar, matrix));
  const TGLMatrix4d expected = GluPerspectiveReference(c.fovy, c.aspect, c.zNear, c.zFar);
  // The tolerance allows for rounding in the last digits when the two calculate in a different
  // order.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(matrix[i], expected[i], 1e-12) << "element " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, PerspectiveMatrixTest,
                         ::testing::Values(PerspectiveCase{45, 1, 0.001, 128},
                                           PerspectiveCase{65, 4.0 / 3, 0.1, 128},
                                           PerspectiveCase{72, 1280.0 / 720, 0.1, 128},
                                           PerspectiveCase{170, 0.5, 1, 2}));

TEST(PerspectiveMatrix, ArgumentsWithoutAProjectionGiveNoMatrix) {
  // An aspect of 0 and equal near and far planes would divide by zero, and an angle of 0 has no
  // finite cotangent.
  const PerspectiveCase cases[] = {{45, 0, 0.1, 128}, {45, 1, 5, 5}, {0, 1, 0.1, 128}};
  for (const PerspectiveCase& c : cases) {
    TGLMatrix4d matrix{};
    // The 7 is a marker: a refused call must leave the caller's matrix as it was.
    matrix[0] = 7;
    EXPECT_FALSE(PerspectiveMatrix(c.fovy, c.aspect, c.zNear, c.zFar, matrix))
        << c.fovy << " " << c.aspect << " " << c.zNear << " " << c.zFar;
    EXPECT_EQ(matrix[0], 7);
  }
}

}  // namespace
}  // namespace qorvex
