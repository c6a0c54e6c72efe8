#include "platform/gl_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qorvex {
namespace {

// gluPerspective's matrix as its manual writes it, row by row: f = cot(fovy / 2),
// rows (f/aspect 0 0 0) (0 f 0 0) (0 0 (zFar+zNear)/(zNear-zFar) 2*zFar*zNear/(zNear-zFar))
// (0 0 -1 0). Element (row, column) lands at column * 4 + row.
TGLMatrix4d ManualPerspective(double fovy, double aspect, double zNear, double zFar) {
  const double f = 1 / std::tan(fovy * std::numbers::pi / 360);
  TGLMatrix4d m{};
  m[0 * 4 + 0] = f / aspect;
  m[1 * 4 + 1] = f;
  m[2 * 4 + 2] = (zFar + zNear) / (zNear - zFar);
  m[3 * 4 + 2] = 2 * zFar * zNear / (zNear - zFar);
  m[2 * 4 + 3] = -1;
  return m;
}

struct PerspectiveCase {
  double fovy, aspect, zNear, zFar;
};

class PerspectiveMatrixTest : public ::testing::TestWithParam<PerspectiveCase> {};

TEST_P(PerspectiveMatrixTest, EqualsGluPerspective) {
  const PerspectiveCase& c = GetParam();
  TGLMatrix4d matrix;
  ASSERT_TRUE(PerspectiveMatrix(c.fovy, c.aspect, c.zNear, c.zFar, matrix));
  const TGLMatrix4d expected = ManualPerspective(c.fovy, c.aspect, c.zNear, c.zFar);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(matrix[i], expected[i], 1e-12) << "element " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, PerspectiveMatrixTest,
                         ::testing::Values(PerspectiveCase{45, 1, 0.001, 128},
                                           PerspectiveCase{65, 4.0 / 3, 0.1, 128},
                                           PerspectiveCase{72, 1280.0 / 720, 0.1, 128},
                                           PerspectiveCase{170, 0.5, 1, 2}));

TEST(PerspectiveMatrix, ArgumentsWithoutAProjectionGiveNoMatrix) {
  const PerspectiveCase cases[] = {{45, 0, 0.1, 128}, {45, 1, 5, 5}, {0, 1, 0.1, 128}};
  for (const PerspectiveCase& c : cases) {
    TGLMatrix4d matrix{};
    matrix[0] = 7;
    EXPECT_FALSE(PerspectiveMatrix(c.fovy, c.aspect, c.zNear, c.zFar, matrix))
        << c.fovy << " " << c.aspect << " " << c.zNear << " " << c.zFar;
    EXPECT_EQ(matrix[0], 7);
  }
}

}  // namespace
}  // namespace qorvex
