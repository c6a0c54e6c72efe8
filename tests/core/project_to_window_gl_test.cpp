// ProjectToWindow predicts where the GL pipeline puts a point: a point drawn with GL_POINTS
// lights exactly the pixel under its predicted window position, at the predicted depth.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/vector_math.h"
#include "platform/gl_projection.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

class ProjectToWindowGl : public test::GlTest {
 protected:
  // The pixels a GL_POINTS draw of Point lights under the current matrices, with the window
  // position ProjectToWindow gives for them.
  std::vector<std::array<int, 2>> DrawPoint(const TVec3d& Point, TVec3d& Predicted) {
    TMatrix4d modelView{};
    TMatrix4d projection{};
    std::array<int32_t, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_TRUE(ProjectToWindow(Point, modelView, projection, viewport, Predicted));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_POINTS);
    glVertex3d(Point.x, Point.y, Point.z);
    glEnd();
    std::vector<std::array<int, 2>> lit;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (test::ReadFramePixel(x, y).r != 0) lit.push_back({x, y});
    return lit;
  }

  void ExpectLandsOnPrediction(const TVec3d& Point) {
    TVec3d predicted;
    const auto lit = DrawPoint(Point, predicted);
    const std::array<int, 2> expected{static_cast<int>(std::floor(predicted.x)),
                                      static_cast<int>(std::floor(predicted.y))};
    ASSERT_EQ(lit.size(), 1u) << Point.x << ", " << Point.y << ", " << Point.z;
    EXPECT_EQ(lit[0], expected) << predicted.x << ", " << predicted.y;
    GLfloat depth = -1;
    glReadPixels(lit[0][0], lit[0][1], 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, predicted.z, 1e-5);
  }
};

TEST_F(ProjectToWindowGl, IdentityCamera) {
  // Points whose window positions lie inside pixels, away from pixel edges.
  for (const TVec3d& point : {TVec3d{0.1, 0.1, 0}, TVec3d{-0.7, 0.45, 0.5}, TVec3d{0.9, -0.8, -0.3}}) {
    ExpectLandsOnPrediction(point);
  }
}

TEST_F(ProjectToWindowGl, PerspectiveCameraWithAMovedView) {
  glMatrixMode(GL_PROJECTION);
  MultiplyPerspective(60, 1.0, 0.5, 100);
  glMatrixMode(GL_MODELVIEW);
  glRotated(20, 0, 1, 0);
  glTranslated(0.3, -0.2, -2);
  for (const TVec3d& point : {TVec3d{0.1, 0.1, -3}, TVec3d{-1.3, 0.7, -5}, TVec3d{2, -1.2, -8}}) {
    ExpectLandsOnPrediction(point);
  }
}

}  // namespace
}  // namespace qorvex
