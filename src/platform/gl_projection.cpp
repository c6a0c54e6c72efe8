/*
 * Computes a perspective matrix and multiplies it onto the current GL matrix.
 */
#include "platform/gl_projection.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>

namespace qorvex {

bool PerspectiveMatrix(double fieldOfView, double aspect, double zNear, double zFar,
                       TGLMatrix4d& matrix) {
  // Degrees become radians here: an angle of 90 gives a half angle of pi/4 and a cotangent of 1.
  const double halfAngle = fieldOfView / 2 * std::numbers::pi / 180;
  const double depth = zFar - zNear;
  const double sine = std::sin(halfAngle);
  if (depth == 0 || sine == 0 || aspect == 0) return false;
  const double cotangent = std::cos(halfAngle) / sine;
  matrix = {};
  matrix[0] = cotangent / aspect;
  matrix[5] = cotangent;
  // With near 1 and far 3 this is -2 and matrix[14] is -3, so depths -1 and -3 map to -1 and 1.
  matrix[10] = -(zFar + zNear) / depth;
  matrix[11] = -1;
  matrix[14] = -2 * zNear * zFar / depth;
  return true;
}

double ViewportAspect(int Width, int Height) {
  return Height == 0 ? 1.0 : static_cast<double>(Width) / Height;
}

void MultiplyPerspective(double fieldOfView, double aspect, double zNear, double zFar) {
  TGLMatrix4d matrix;
  if (PerspectiveMatrix(fieldOfView, aspect, zNear, zFar, matrix)) glMultMatrixd(matrix.data());
}

}  // namespace qorvex
