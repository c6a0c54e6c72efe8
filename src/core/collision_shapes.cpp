/*
 * Tests posed boxes and discs for overlap. SetPose stores the pose and, for a box, derives the
 * data of the box-box test; UpdateCorners must follow it before a disc test, which works on the
 * corners. Collide looks at the other shape's kind and calls its own matching virtual test, and a
 * disc facing a box hands the work to the box.
 */
#include "core/collision_shapes.h"

#include <cmath>

namespace qorvex {
namespace {

// Turns p about centre by the three angles (degrees), about X, then Y, then Z.
TVec3d RotateXYZ(const TVec3d& p, const TVec3d& centre, double angleX, double angleY,
                 double angleZ) {
  // Each turn starts from the previous result, so another order would give another pose. Axes and
  // corners both go through here and therefore agree.
  TVec3d r = Vec3dRotateDeg(p, centre, angleX, true, false, false);
  r = Vec3dRotateDeg(r, centre, angleY, false, true, false);
  return Vec3dRotateDeg(r, centre, angleZ, false, false, true);
}

// The faces as corner indices (Q1, Q2, Q3, Q4): back, right, front, left, top, bottom. Of each,
// the diagonals Q1-Q3 and Q2-Q4 are tested in that order.
constexpr int kFaces[6][4] = {{3, 2, 6, 7}, {1, 2, 6, 5}, {0, 1, 5, 4},
                              {3, 0, 4, 7}, {7, 4, 5, 6}, {3, 0, 1, 2}};

// Finds where the segment from a to b crosses the disc's plane, then compares that point with the
// radius.
bool DiagonalTouchesDisc(const TVec3d& a, const TVec3d& b, const TQorvex_Collision_Circle& disc) {
  const double dA = Vec3dDot(disc.DiscNormal, a) + disc.DiscOffset;
  const double dB = Vec3dDot(disc.DiscNormal, b) + disc.DiscOffset;
  // Lying entirely in the disc's plane counts as touching, decided before any division.
  if (dA == 0 && dB == 0) return true;
  // Ends strictly on the same side cannot cross the plane; an end exactly on it counts as
  // crossing.
  if (!(dA == 0 || dB == 0 || (dA < 0) != (dB < 0))) return false;
  const TVec3d aToB = Vec3dSub(a, b);
  // Solves for the point where the plane value is zero, starting from b. With dA = 3 and dB = -1
  // it lies a quarter of the way from b to a. The two values differ here, so the divisor, their
  // difference up to sign, is not zero. The length of DiscNormal cancels out.
  const TVec3d crossing = Vec3dAdd(b, Vec3dScale(aToB, -dB / Vec3dDot(disc.DiscNormal, aToB)));
  return Vec3dDistance(crossing, disc.Position) <= disc.SizeX;
}

}  // namespace

void TQorvex_Collision_Base::SetPose(const TVec3d& position, double sizeX, double sizeY,
                                     double sizeZ, double angleX, double angleY, double angleZ) {
  Position = position;
  SizeX = sizeX;
  SizeY = sizeY;
  SizeZ = sizeZ;
  AngleX = angleX;
  AngleY = angleY;
  AngleZ = angleZ;
}

// These defaults make a pair without its own test count as not overlapping.
bool TQorvex_Collision_Base::CollideOOB(const TQorvex_Collision_Base&) const { return false; }

bool TQorvex_Collision_Base::CollideCircle(const TQorvex_Collision_Base&) const { return false; }

bool TQorvex_Collision_Base::Collide(const TQorvex_Collision_Base& Other) const {
  if (Other.AsBox()) return CollideOOB(Other);
  if (Other.AsDisc()) return CollideCircle(Other);
  return false;
}

void TQorvex_Collision_Base::SetPoseVec(const TVec3d& Sizes, const TVec3d& Angles,
                                        const TVec3d& position) {
  // Goes through the virtual SetPose, so a box derives its axes on this path too.
  SetPose(position, Sizes.x, Sizes.y, Sizes.z, Angles.x, Angles.y, Angles.z);
}

void TQorvex_Collision_OOB::SetPose(const TVec3d& position, double sizeX, double sizeY,
                                    double sizeZ, double angleX, double angleY, double angleZ) {
  TQorvex_Collision_Base::SetPose(position, sizeX, sizeY, sizeZ, angleX, angleY, angleZ);
  const TVec3d origin{};
  // Unit vectors are turned about the origin, not about the position, so the axes are pure
  // directions.
  Axes = {RotateXYZ({1, 0, 0}, origin, angleX, angleY, angleZ),
          RotateXYZ({0, 1, 0}, origin, angleX, angleY, angleZ),
          RotateXYZ({0, 0, 1}, origin, angleX, angleY, angleZ)};
  HalfSizes = {sizeX, sizeY, sizeZ};
  // Replaces any centre set by SetCenter, so that call has to come after SetPose.
  Centre = position;
}

void TQorvex_Collision_OOB::UpdateCorners() {
  const double sx = SizeX, sy = SizeY, sz = SizeZ;
  // Corners 0 to 3 go round the -Y side and 4 to 7 lie above them in the same order. kFaces
  // indexes this layout, so the two must change together. The corners follow Position; a centre
  // moved by SetCenter does not shift them.
  const TVec3d offsets[8] = {{-sx, -sy, +sz}, {+sx, -sy, +sz}, {+sx, -sy, -sz}, {-sx, -sy, -sz},
                             {-sx, +sy, +sz}, {+sx, +sy, +sz}, {+sx, +sy, -sz}, {-sx, +sy, -sz}};
  for (int i = 0; i < 8; ++i)
    Corners[i] = RotateXYZ(Vec3dAdd(Position, offsets[i]), Position, AngleX, AngleY, AngleZ);
}

// Separating-axis test of two oriented boxes: the three axes of each, then the nine cross
// products. Comparisons are strict, so boxes that only touch overlap.
bool TQorvex_Collision_OOB::CollideOOB(const TQorvex_Collision_Base& Other) const {
  const TQorvex_Collision_OOB* other = Other.AsBox();
  if (!other) return false;
  const double a[3] = {HalfSizes.x, HalfSizes.y, HalfSizes.z};
  const double b[3] = {other->HalfSizes.x, other->HalfSizes.y, other->HalfSizes.z};
  double R[3][3], Q[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // R holds the cosines between the axes of the two boxes. Q holds their absolute values,
      // because a half size adds to a box's reach along an axis whatever the sign.
      R[i][j] = Vec3dDot(Axes[i], other->Axes[j]);
      Q[i][j] = std::fabs(R[i][j]);
    }
  // The centre offset is used only inside absolute values, so its direction does not matter.
  const TVec3d T = Vec3dSub(Centre, other->Centre);
  const double t[3] = {Vec3dDot(Axes[0], T), Vec3dDot(Axes[1], T), Vec3dDot(Axes[2], T)};

  // Along this box's own axes its reach is one half size, while the other box adds all three of
  // its projected ones. For aligned boxes with half sizes of 1, centres 3 apart along X give 3 > 2
  // and are separate; 2 apart give 2 > 2, which is false.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(t[i]) > a[i] + b[0] * Q[i][0] + b[1] * Q[i][1] + b[2] * Q[i][2]) return false;
  // The same test along the other box's axes, so Q is read by column.
  for (int j = 0; j < 3; ++j)
    if (std::fabs(Vec3dDot(other->Axes[j], T)) >
        a[0] * Q[0][j] + a[1] * Q[1][j] + a[2] * Q[2][j] + b[j])
      return false;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is the cross product of axis i here and axis j there. It is perpendicular to
      // both, so half sizes a[i] and b[j] drop out. It is not normalised, but both sides carry the
      // same scale. For exactly parallel axes both sides are 0 and the strict comparison finds no
      // separation.
      if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) >
          a[i1] * Q[i2][j] + a[i2] * Q[i1][j] + b[j1] * Q[i][j2] + b[j2] * Q[i][j1])
        return false;
    }
  }
  // None of the 15 axes separates the boxes, which for convex boxes means that they overlap.
  return true;
}

bool TQorvex_Collision_OOB::CollideCircle(const TQorvex_Collision_Base& Other) const {
  const TQorvex_Collision_Circle* disc = Other.AsDisc();
  if (!disc) return false;
  for (const auto& face : kFaces) {
    if (DiagonalTouchesDisc(Corners[face[0]], Corners[face[2]], *disc)) return true;
    if (DiagonalTouchesDisc(Corners[face[1]], Corners[face[3]], *disc)) return true;
  }
  return false;
}

bool TQorvex_Collision_Circle::CollideOOB(const TQorvex_Collision_Base& Other) const {
  const TQorvex_Collision_OOB* box = Other.AsBox();
  return box ? box->CollideCircle(*this) : false;
}

}  // namespace qorvex
