/*
 * Computes a perspective matrix straight from the closed formula; entries not assigned stay zero.
 */
#include "glu_perspective_reference.h"

#include <cmath>
#include <numbers>

namespace qorvex {

TGLMatrix4d GluPerspectiveReference(double fovy, double aspect, double zNear, double zFar) {
  // Halves the angle and converts degrees to radians in one step: 90 gives tan(pi/4), so f is 1.
  const double f = 1 / std::tan(fovy * std::numbers::pi / 360);
  TGLMatrix4d m{};
  const auto at = [&m](int row, int column) -> double& { return m[column * 4 + row]; };
  at(0, 0) = f / aspect;
  at(1, 1) = f;
  at(2, 2) = (zFar + zNear) / (zNear - zFar);
  at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
  at(3, 2) = -1;
  return m;
}

}  // namespace qorvex
