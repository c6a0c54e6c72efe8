// DrawCamera loads the view matrix: translation by the negated eye, then yaw about Y, pitch about
// X and roll about Z, as OpenGL's own rotations build it.
#include "engine/camera.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using CameraGl = test::GlTest;

std::array<float, 16> ModelView() {
  std::array<float, 16> m{};
  glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
  return m;
}

TEST_F(CameraGl, DrawCameraLoadsTheViewMatrixOfPositionAndAngles) {
  const struct {
    TVec3d position, angle;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},      {{1, 2, 3}, {0, 0, 0}},       {{0, 0, 0}, {0, 90, 0}},
      {{-4, 1.9, 7}, {30, 45, 0}}, {{2, -1, 0.5}, {-60, 200, 15}}, {{10, 0, -3}, {90, -135, -20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "angles " << c.angle.x << " " << c.angle.y << " "
                                    << c.angle.z);
    // Reference: OpenGL's own product of the same steps, the last applied first.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(c.angle.z, 0, 0, 1);
    glRotated(c.angle.x, 1, 0, 0);
    glRotated(c.angle.y, 0, 1, 0);
    glTranslated(-c.position.x, -c.position.y, -c.position.z);
    const std::array<float, 16> reference = ModelView();

    glMatrixMode(GL_PROJECTION);  // DrawCamera loads the model-view matrix whatever is current
    glLoadIdentity();
    TDGL_Framework_Camera camera;
    camera.Position = c.position;
    camera.Angle = c.angle;
    camera.CalcPosition = {100, 100, 100};  // not the matrix's eye
    camera.DrawCamera();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    const std::array<float, 16> loaded = ModelView();
    EXPECT_EQ(loaded, CameraViewMatrix(c.position, c.angle));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(loaded[i], reference[i], 1e-5) << "element " << i;
  }
}

}  // namespace
}  // namespace qorvex
