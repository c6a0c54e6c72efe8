// TFrustum: the six clip planes of what is being drawn, and conservative visibility tests.
//
// Each plane (a, b, c, d) has the inside on its positive side. Taken from the view matrices the
// slots are 0 right, 1 left, 2 bottom, 3 top, 4 far, 5 near; a portal fills the same six slots
// with the pyramid from the eye through the opening. A box that can be seen is never rejected;
// one outside near an edge or corner may be accepted. One saved plane set, not a stack: callers
// that narrow more than one level deep keep their own copies. Main thread only.
#pragma once

#include <array>

#include "core/vector_math.h"

namespace qorvex {

class TFrustum {
 public:
  std::array<TVec4f, 6> SavedPlanes{};
  std::array<TVec4f, 6> Planes{};

  // Planes of the current OpenGL view; needs a current context.
  void CalculateFromGL();
  // Planes of what the current OpenGL state can draw into: the view, narrowed to the scissor
  // box while the scissor test is on.
  void CalculateFromGLDrawable();
  // Planes of the view given by a projection and a model-view matrix (OpenGL order).
  void CalculateFromMatrices(const TMatrix4f& Projection, const TMatrix4f& ModelView);
  // Planes of the pyramid from Eye through the opening C1..C4 (a 2 x 2 grid: C1-C2 and C3-C4 are
  // opposite edges), its far plane at 128 times the opening's distance. The caller orders the
  // corners so that the inside is on the positive side of all six planes.
  void CalculateFromPortal(const TVec3d& Eye, const TVec3d& C1, const TVec3d& C2,
                           const TVec3d& C3, const TVec3d& C4);

  // Divides Planes[Index] by the length of its normal; a zero normal is left as it is.
  void NormalizePlane(int Index);

  // False when one plane has all eight points on or behind it (a point on a plane is outside).
  bool IsBoxVisibleXYZ(float X, float Y, float Z, float HalfX, float HalfY, float HalfZ) const;
  bool IsBoxVisible(const TVec3d& Centre, float HalfX, float HalfY, float HalfZ) const;
  // IsBoxVisible for the box from Least to Most, widened a little: the test is in single
  // precision, and a box that only touches the view is kept.
  bool IsExtentVisible(const TVec3d& Least, const TVec3d& Most) const;
  bool AreCornersVisible(const std::array<TVec3d, 8>& Corners) const;

  void SavePlanes() { SavedPlanes = Planes; }
  void RestorePlanes() { Planes = SavedPlanes; }
};

}  // namespace qorvex
