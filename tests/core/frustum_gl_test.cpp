// The frustum taken from a live GL context equals the one computed from the same matrices.
#include "core/frustum.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qorvex {
namespace {

using FrustumGl = test::GlTest;

TMatrix4f CurrentMatrix(GLenum which) {
  TMatrix4f m{};
  glGetFloatv(which, m.data());
  return m;
}

void ExpectSamePlanes(const TFrustum& a, const TFrustum& b) {
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(a.Planes[i], b.Planes[i]) << "plane " << i;
}

TEST_F(FrustumGl, LoadedMatricesGiveThePureComputation) {
  // An asymmetric projection and a model-view with rotation, scale and translation, so that every
  // element of the combined matrix matters.
  const TMatrix4f projection = {1.2f, 0.1f, 0.0f, 0.0f, 0.05f, 1.6f, 0.0f, 0.0f,
                                0.1f, -0.2f, -1.02f, -1.0f, 0.0f, 0.0f, -2.02f, 0.0f};
  const TMatrix4f modelView = {0.8f, 0.3f, -0.5f, 0.0f, -0.2f, 0.9f, 0.4f, 0.0f,
                               0.6f, -0.1f, 0.7f, 0.0f, 3.0f, -2.0f, -10.0f, 1.0f};
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelView.data());

  TFrustum live, pure;
  live.CalculateFromGL();
  pure.CalculateFromMatrices(projection, modelView);
  ExpectSamePlanes(live, pure);
}

TEST_F(FrustumGl, FixedFunctionCameraAgreesAndSeesWhatLiesInFront) {
  glMatrixMode(GL_PROJECTION);
  glFrustum(-1, 1, -0.75, 0.75, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glRotatef(30, 0, 1, 0);
  glTranslatef(-1, -2, -3);

  TFrustum live, pure;
  live.CalculateFromGL();
  pure.CalculateFromMatrices(CurrentMatrix(GL_PROJECTION_MATRIX), CurrentMatrix(GL_MODELVIEW_MATRIX));
  ExpectSamePlanes(live, pure);

  // The camera sits at (1, 2, 3); rotating the world by +30 degrees about Y turns its view from -Z
  // 30 degrees towards +X.
  const double angle = 30 * M_PI / 180;
  const float aheadX = static_cast<float>(1 + 10 * std::sin(angle));
  const float aheadZ = static_cast<float>(3 - 10 * std::cos(angle));
  EXPECT_TRUE(live.IsBoxVisibleXYZ(aheadX, 2, aheadZ, 0.5f, 0.5f, 0.5f));
  const float behindX = static_cast<float>(1 - 10 * std::sin(angle));
  const float behindZ = static_cast<float>(3 + 10 * std::cos(angle));
  EXPECT_FALSE(live.IsBoxVisibleXYZ(behindX, 2, behindZ, 0.5f, 0.5f, 0.5f));
}

TEST_F(FrustumGl, IdentityMatricesGiveTheUnitCube) {
  TFrustum live;
  live.CalculateFromGL();
  const TVec4f expected[6] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(live.Planes[i], expected[i]) << "plane " << i;
}

// With the scissor test on, the drawable frustum is the view seen through the scissor box of the
// viewport alone; with it off, or with an empty box, it is the whole view. Pixel projection over
// a viewport at (10, 20) of 40 x 40: x and y run from 0 to 40 across it.
TEST_F(FrustumGl, DrawableFrustumIsNarrowedToTheScissorBox) {
  glViewport(10, 20, 40, 40);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, 40, 0, 40, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glScissor(30, 40, 10, 10);  // x 20 to 30 and y 20 to 30 of the projection
  const struct {
    bool Scissor;
    float X, Y;
    bool Visible;
  } Cases[] = {{true, 25, 25, true},  {true, 15, 25, false}, {true, 35, 25, false},
               {true, 25, 15, false}, {true, 25, 35, false}, {true, 21, 29, true},
               {false, 15, 25, true}, {false, 35, 35, true}};
  for (const auto& Case : Cases) {
    if (Case.Scissor) {
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    TFrustum Drawable;
    Drawable.CalculateFromGLDrawable();
    EXPECT_EQ(Drawable.IsBoxVisibleXYZ(Case.X, Case.Y, 0, 0.5f, 0.5f, 0.5f), Case.Visible)
        << Case.Scissor << " " << Case.X << " " << Case.Y;
  }
  glScissor(30, 40, 0, 10);
  glEnable(GL_SCISSOR_TEST);
  TFrustum Empty, Whole;
  Empty.CalculateFromGLDrawable();
  Whole.CalculateFromGL();
  ExpectSamePlanes(Empty, Whole);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace
}  // namespace qorvex
