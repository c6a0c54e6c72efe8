#pragma once
// The perspective projection, built as gluPerspective builds it (there is no GLU here): with
// f = cot(fieldOfView / 2), the column-major matrix
//   f/aspect 0  0                            0
//   0        f  0                            0
//   0        0  (far+near)/(near-far)        2*far*near/(near-far)
//   0        0  -1                           0
// This is the one perspective routine: the render window, the engine and the lens flares use it.
#include <array>

namespace qorvex {

// Column-major, as glLoadMatrixd and glMultMatrixd take it.
using TGLMatrix4d = std::array<double, 16>;

// fieldOfView is the vertical angle in degrees. Like gluPerspective, arguments that give no
// projection (far = near, an angle whose sine is 0, aspect 0) give no matrix (false), so the
// current matrix stays as it was instead of receiving infinities.
bool PerspectiveMatrix(double fieldOfView, double aspect, double zNear, double zFar,
                       TGLMatrix4d& matrix);

// The ratio the game view's projection takes in a Width x Height viewport: width over height, so
// a square stays square in a window of any shape; 1 for a viewport without height (a minimised
// window), whose ratio would be infinite or NaN.
double ViewportAspect(int Width, int Height);

// Multiplies the current GL matrix by the perspective above (nothing for arguments without a
// projection). Needs a current context.
void MultiplyPerspective(double fieldOfView, double aspect, double zNear, double zFar);

}  // namespace qorvex
