/*
 * Builds the six planes of a view volume, from OpenGL's matrices or from an eye and the four
 * corners of a portal, and tests boxes against them. Plane normals point inwards, so a positive
 * distance means the inner side. The box tests all end in AreCornersVisible, which rejects a box
 * only when one plane has all eight corners behind it; a box outside near an edge of the volume
 * can therefore still count as visible, but one that reaches inside is kept.
 */
#include "core/frustum.h"

#include <epoxy/gl.h>

#include <cmath>

namespace qorvex {
namespace {

// The plane with normal n through point, stored as singles.
TVec4f PlaneThrough(const TVec3d& normal, const TVec3d& point) {
  // A point x is on the plane when n·x + w = 0, hence w = -n·point: normal (0, 0, 2) through (0,
  // 0, 5) gives (0, 0, 1, -5).
  const TVec3d n = Vec3dNormalize(normal);
  return Vec3dToVec4f(n, float(-Vec3dDot(n, point)));
}

}  // namespace

// Needs a current OpenGL context with the fixed-function matrix stacks.
void TFrustum::CalculateFromGL() {
  TMatrix4f projection{}, modelView{};
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
  CalculateFromMatrices(projection, modelView);
}

void TFrustum::CalculateFromGLDrawable() {
  GLint box[4] = {}, viewport[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Without an active scissor box, or with an empty box or viewport, the whole view is used; this
  // also keeps the divisions below from dividing by zero.
  if (!glIsEnabled(GL_SCISSOR_TEST) || box[2] <= 0 || box[3] <= 0 || viewport[2] <= 0 ||
      viewport[3] <= 0) {
    CalculateFromGL();
    return;
  }
  TMatrix4f projection{}, modelView{};
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
  // After the projection, the one that stretches the box over the whole viewport.
  TMatrix4f stretch = Matrix4fIdentity();
  // For a viewport 800 wide at 0 and a box 400 wide at 0, the scale is 2 and the shift (800 + 0 -
  // 400) / 400 = 1: the box's edges at x = -1 and x = 0 land on -1 and 1.
  stretch[0] = float(viewport[2]) / float(box[2]);
  stretch[5] = float(viewport[3]) / float(box[3]);
  stretch[12] = float(viewport[2] + 2 * (viewport[0] - box[0]) - box[2]) / float(box[2]);
  stretch[13] = float(viewport[3] + 2 * (viewport[1] - box[1]) - box[3]) / float(box[3]);
  CalculateFromMatrices(Matrix4fMultiply(projection, stretch), modelView);
}

void TFrustum::CalculateFromMatrices(const TMatrix4f& Projection, const TMatrix4f& ModelView) {
  const TMatrix4f& P = Projection;
  const TMatrix4f& M = ModelView;
  // C takes the model-view's input coordinates to clip coordinates.
  std::array<double, 16> C{};
  // Sums in doubles and narrows to singles only when the planes are stored, which limits rounding.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      C[4 * i + j] = double(M[4 * i]) * P[j] + double(M[4 * i + 1]) * P[4 + j] +
                     double(M[4 * i + 2]) * P[8 + j] + double(M[4 * i + 3]) * P[12 + j];

  // Row k of C is (C[k], C[4 + k], C[8 + k], C[12 + k]); each plane is row 3 plus or minus
  // row 0, 1 or 2: right, left, bottom, top, far, near.
  struct RowCombination {
    int row;
    double sign;
  };
  // A point is left of the right plane when x <= w in clip space, so w - x >= 0: row 3 minus row
  // 0, hence the sign -1.
  static constexpr RowCombination kCombinations[6] = {{0, -1}, {0, 1}, {1, 1},
                                                      {1, -1}, {2, -1}, {2, 1}};
  for (int p = 0; p < 6; ++p) {
    const int k = kCombinations[p].row;
    const double s = kCombinations[p].sign;
    Planes[p] = {float(C[3] + s * C[k]), float(C[7] + s * C[4 + k]), float(C[11] + s * C[8 + k]),
                 float(C[15] + s * C[12 + k])};
    NormalizePlane(p);
  }
}

// Seen from Eye, the corners must come as top left, bottom left, top right, bottom right. A
// mirrored order turns the side normals outwards, and what lies inside would be rejected.
void TFrustum::CalculateFromPortal(const TVec3d& Eye, const TVec3d& C1, const TVec3d& C2,
                                   const TVec3d& C3, const TVec3d& C4) {
  // Move each corner away from the eye to 128 times its distance: that is the far plane.
  const auto far = [&Eye](const TVec3d& c) {
    // A corner 2 units from the eye moves to 256 units, along the same ray, so the side planes are
    // unaffected.
    return Vec3dAdd(Eye, Vec3dScale(Vec3dSub(c, Eye), 128));
  };
  const TVec3d f1 = far(C1), f2 = far(C2), f3 = far(C3), f4 = far(C4);
  Planes[0] = PlaneThrough(Vec3dCross(Vec3dSub(f3, Eye), Vec3dSub(f4, f3)), Eye);
  Planes[1] = PlaneThrough(Vec3dCross(Vec3dSub(f2, Eye), Vec3dSub(f1, f2)), Eye);
  // Eye and f4 both lie on this plane, so either could anchor it; the same holds for f1 in the
  // next.
  Planes[2] = PlaneThrough(Vec3dCross(Vec3dSub(f4, Eye), Vec3dSub(f2, f4)), f4);
  Planes[3] = PlaneThrough(Vec3dCross(Vec3dSub(f1, Eye), Vec3dSub(f3, f1)), f1);
  Planes[4] = PlaneThrough(Vec3dCross(Vec3dSub(f1, f3), Vec3dSub(f4, f3)), f3);
  // The reversed cross product of the far plane: a near plane parallel to the portal, through the
  // eye and facing forward.
  Planes[5] = PlaneThrough(Vec3dCross(Vec3dSub(f4, f3), Vec3dSub(f1, f3)), Eye);
}

void TFrustum::NormalizePlane(int Index) {
  TVec4f& plane = Planes[Index];
  const double length =
      std::sqrt(double(plane.x) * plane.x + double(plane.y) * plane.y + double(plane.z) * plane.z);
  // Without a direction there is nothing to scale, and dividing would give not-a-number values.
  // Otherwise (0, 3, 4, 10) has length 5 and becomes (0, 0.6, 0.8, 2), so that distances come out
  // in units of length.
  if (length == 0) return;
  plane = {float(plane.x / length), float(plane.y / length), float(plane.z / length),
           float(plane.w / length)};
}

bool TFrustum::IsBoxVisibleXYZ(float X, float Y, float Z, float HalfX, float HalfY,
                               float HalfZ) const {
  // Widened before adding, so large coordinates do not swallow small half sizes.
  const double x0 = double(X) - HalfX, x1 = double(X) + HalfX;
  const double y0 = double(Y) - HalfY, y1 = double(Y) + HalfY;
  const double z0 = double(Z) - HalfZ, z1 = double(Z) + HalfZ;
  return AreCornersVisible({TVec3d{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                            {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}});
}

bool TFrustum::IsBoxVisible(const TVec3d& Centre, float HalfX, float HalfY, float HalfZ) const {
  return IsBoxVisibleXYZ(float(Centre.x), float(Centre.y), float(Centre.z), HalfX, HalfY, HalfZ);
}

bool TFrustum::IsExtentVisible(const TVec3d& Least, const TVec3d& Most) const {
  constexpr double kMargin = 0.01;
  const TVec3d Half = Vec3dScale(Vec3dSub(Most, Least), 0.5);
  // The margin gives flat extents some thickness and covers the rounding to singles: 0 to 4 has
  // centre 2 and half size 2.01, so -0.01 to 4.01 is tested.
  return IsBoxVisible(Vec3dAdd(Least, Half), float(Half.x + kMargin), float(Half.y + kMargin),
                      float(Half.z + kMargin));
}

// A corner exactly on a plane counts as behind it, so a box that merely touches the volume from
// outside is rejected.
bool TFrustum::AreCornersVisible(const std::array<TVec3d, 8>& Corners) const {
  for (const TVec4f& plane : Planes) {
    const TVec4d p = Vec4fToVec4d(plane);
    bool allBehind = true;
    for (const TVec3d& corner : Corners) {
      // Written so that a not-a-number distance keeps the box: the test stays conservative.
      if (!(PlaneDistance(p, corner) <= 0)) {
        allBehind = false;
        break;
      }
    }
    // One such plane is enough: the whole box lies on its outer side, whatever the other planes
    // say.
    if (allBehind) return false;
  }
  return true;
}

}  // namespace qorvex
