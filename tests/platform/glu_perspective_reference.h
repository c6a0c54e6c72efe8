#pragma once
// gluPerspective's matrix as its manual writes it, as the expected value of projection tests.
#include "platform/gl_projection.h"

namespace qorvex {

// f = cot(fovy / 2); rows (f/aspect 0 0 0) (0 f 0 0)
// (0 0 (zFar+zNear)/(zNear-zFar) 2*zFar*zNear/(zNear-zFar)) (0 0 -1 0), stored column-major.
TGLMatrix4d GluPerspectiveReference(double fovy, double aspect, double zNear, double zFar);

}  // namespace qorvex
