/*
 * Provides vector and matrix arithmetic, clamping, rotation, polygon tests, byte packing and
 * projection as functions that share no changing state. Single-precision arithmetic widens its
 * input, works in double and narrows the result at the end. Both segment tests compute the plane
 * values of the segment's ends and leave the crossing point and the inside test to one shared
 * helper. Matrices are flat arrays of 16 in OpenGL order, with the translation in elements 12 to
 * 14. Matrix4fMultiply(A, B) gives the transform that applies A first and B second, and the camera
 * matrix depends on that order.
 */
#include "core/vector_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/integer_rounding.h"

namespace qorvex {
namespace {

constexpr double kPi = 3.141592653589793;
// A point inside a convex polygon sees its edges under 2*pi; this leaves room for rounding.
constexpr double kAngleSumTolerance = 0.9999999999;

// Round's low 8 bits; NaN and values beyond 64 bits give the indefinite's low byte, 0.
uint8_t RoundToByte(double v) { return uint8_t(RoundToInt64(v) & 0xFF); }

// The rotation steps of Vec3fRotate and Vec3dRotateDeg, in double precision.
TVec3d Rotate(const TVec3d& P, const TVec3d& Centre, double Angle, bool AboutX, bool AboutY,
              bool AboutZ) {
  // The chosen axes are applied in the order X, Y, Z with the same angle, each to the result of
  // the one before, so with several flags the order shapes the result. A quarter turn about Z
  // alone takes (1, 0, 0) around the origin to (0, 1, 0), up to rounding.
  TVec3d r = P;
  const double c = std::cos(Angle);
  const double s = std::sin(Angle);
  if (AboutX) r = Vec3dRotateXCosSin(r, Centre, c, s);
  if (AboutY) r = Vec3dRotateYCosSin(r, Centre, c, s);
  if (AboutZ) {
    // Both offsets are taken before r.x is overwritten, because the new y still needs the old x.
    const double dx = r.x - Centre.x, dy = r.y - Centre.y;
    r.x = Centre.x + dx * c - dy * s;
    r.y = Centre.y + dx * s + dy * c;
  }
  return r;
}

// Written as "not >= Min" so that NaN becomes Min.
template <typename T>
T ClampValue(T Value, T Min, T Max) {
  if (!(Value >= Min)) Value = Min;
  // The upper limit is tested last, so it wins if Min is greater than Max.
  if (Value > Max) Value = Max;
  return Value;
}

// Identity with cosines at the two diagonal elements, +sin and -sin at the two given ones.
TMatrix4f RotationMatrix(float Angle, int cos1, int cos2, int plusSin, int minusSin) {
  TMatrix4f m = Matrix4fIdentity();
  const double c = std::cos(double(Angle)), s = std::sin(double(Angle));
  m[cos1] = float(c);
  m[cos2] = float(c);
  m[plusSin] = float(s);
  m[minusSin] = float(-s);
  return m;
}

bool ValidPolygonCount(std::span<const TVec3d> Points, int32_t Count) {
  // Count is tested against 3 before the cast, so a negative count cannot turn into a huge size_t.
  return Count >= 3 && size_t(Count) <= Points.size();
}

// Steps shared by both segment tests once the plane is known: f and g are the plane values of
// the segment's ends, Normal the plane's normal as the caller has it.
bool SegmentCrossesInside(std::span<const TVec3d> Points, const std::array<TVec3d, 2>& Segment,
                          const TVec3d& Normal, double f, double g, int32_t Count,
                          TVec3d* Crossing) {
  if (f * g >= 0) return false;  // same side, or an end lying in the plane
  // With unit direction u, -f / h is the distance from the first end to the plane along the
  // segment. For the plane z = 0 with normal (0, 0, 1) and a segment straight down from z = 2 to z
  // = -3, f is 2, h is -1 and the crossing lies 2 along, at z = 0.
  const TVec3d u = Vec3dNormalize(Vec3dSub(Segment[1], Segment[0]));
  const double h = Vec3dDot(Normal, u);
  const TVec3d x = h != 0 ? Vec3dAdd(Segment[0], Vec3dScale(u, -f / h)) : Segment[0];
  // Written before the inside test, so the caller gets the point on the plane even when it lies
  // outside the polygon and the result is false. When both ends are on one side, Crossing is not
  // touched.
  if (Crossing) *Crossing = x;

  // Adds the angles under which x sees each edge. The centre of a square sees four right angles, 4
  // * pi/2 = 2*pi; from outside the polygon the sum stays smaller.
  double sum = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const TVec3d a = Vec3dSub(Points[i], x);
    const TVec3d b = Vec3dSub(Points[(i + 1) % Count], x);
    // NaN (x on a vertex, or the ratio just outside -1..1 by rounding) adds nothing.
    const double angle = std::acos(Vec3dDot(a, b) / (Vec3dLength(b) * Vec3dLength(a)));
    if (!std::isnan(angle)) sum += angle;
  }
  // A crossing exactly on a corner loses the angles of the two edges that meet there, falls short
  // of the sum and counts as outside.
  return sum >= 2 * kPi * kAngleSumTolerance;
}

}  // namespace

TVec3f Vec3fAdd(const TVec3f& A, const TVec3f& B) {
  return Vec3dToVec3f(Vec3dAdd(Vec3fToVec3d(A), Vec3fToVec3d(B)));
}

TVec3d Vec3dAdd(const TVec3d& A, const TVec3d& B) { return {A.x + B.x, A.y + B.y, A.z + B.z}; }

TVec4d Vec4dAdd(const TVec4d& A, const TVec4d& B) {
  return {A.x + B.x, A.y + B.y, A.z + B.z, A.w + B.w};
}

TVec3f Vec3fSub(const TVec3f& A, const TVec3f& B) {
  return Vec3dToVec3f(Vec3dSub(Vec3fToVec3d(A), Vec3fToVec3d(B)));
}

TVec3d Vec3dSub(const TVec3d& A, const TVec3d& B) { return {A.x - B.x, A.y - B.y, A.z - B.z}; }

TVec3f Vec3fScale(const TVec3f& V, float F) {
  return Vec3dToVec3f(Vec3dScale(Vec3fToVec3d(V), F));
}

TVec3d Vec3dScale(const TVec3d& V, double F) { return {V.x * F, V.y * F, V.z * F}; }

TVec3d Vec3dMin(const TVec3d& A, const TVec3d& B) {
  // Taken per component, so the result may equal neither input: (1, 5, 0) and (2, 3, 0) give (1,
  // 3, 0).
  return {std::min(A.x, B.x), std::min(A.y, B.y), std::min(A.z, B.z)};
}

TVec3d Vec3dMax(const TVec3d& A, const TVec3d& B) {
  return {std::max(A.x, B.x), std::max(A.y, B.y), std::max(A.z, B.z)};
}

double Vec3dDot(const TVec3d& A, const TVec3d& B) { return A.x * B.x + A.y * B.y + A.z * B.z; }

TVec3d Vec3dCross(const TVec3d& A, const TVec3d& B) {
  // The order of the arguments sets the direction: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), and
  // swapping them gives (0, 0, -1).
  return {A.y * B.z - B.y * A.z, A.z * B.x - B.z * A.x, A.x * B.y - B.x * A.y};
}

float Vec3fLength(const TVec3f& V) { return float(Vec3dLength(Vec3fToVec3d(V))); }

double Vec3dLength(const TVec3d& V) { return std::sqrt(Vec3dDot(V, V)); }

float Vec3fDistance(const TVec3f& A, const TVec3f& B) {
  return float(Vec3dDistance(Vec3fToVec3d(A), Vec3fToVec3d(B)));
}

double Vec3dDistance(const TVec3d& A, const TVec3d& B) { return Vec3dLength(Vec3dSub(A, B)); }

TVec3d Vec3dNormalize(const TVec3d& V) {
  const double length = Vec3dLength(V);
  // A zero vector comes back unchanged instead of being divided by zero, so callers cannot count
  // on unit length.
  if (length == 0) return V;
  return Vec3dScale(V, 1 / length);
}

TVec2f MakeVec2f(float x, float y) { return {x, y}; }
TVec3f MakeVec3f(float x, float y, float z) { return {x, y, z}; }
TVec3d MakeVec3d(double x, double y, double z) { return {x, y, z}; }
TVec4f MakeVec4f(float x, float y, float z, float w) { return {x, y, z, w}; }
TVec4d MakeVec4d(double x, double y, double z, double w) { return {x, y, z, w}; }

bool Vec3fEqual(const TVec3f& A, const TVec3f& B) { return A == B; }
bool Vec3dEqual(const TVec3d& A, const TVec3d& B) { return A == B; }

double PlaneDistance(const TVec4d& Plane, const TVec3d& P) {
  // Signed, and a true distance only when the plane's normal has unit length. For the plane (0, 0,
  // 1, -5) a point at z = 7 gives 2, and one at z = 4 gives -1.
  return Plane.x * P.x + Plane.y * P.y + Plane.z * P.z + Plane.w;
}

TVec3f Vec3dToVec3f(const TVec3d& V) { return {float(V.x), float(V.y), float(V.z)}; }
TVec3d Vec3fToVec3d(const TVec3f& V) { return {V.x, V.y, V.z}; }
TVec4f Vec4dToVec4f(const TVec4d& V) { return {float(V.x), float(V.y), float(V.z), float(V.w)}; }
TVec4d Vec4fToVec4d(const TVec4f& V) { return {V.x, V.y, V.z, V.w}; }
TVec4f Vec3dToVec4f(const TVec3d& V, float W) { return {float(V.x), float(V.y), float(V.z), W}; }
TVec4f Vec3fToVec4f(const TVec3f& V, float W) { return {V.x, V.y, V.z, W}; }
TVec4d Vec3dToVec4d(const TVec3d& V, double W) { return {V.x, V.y, V.z, W}; }
// Drops w without dividing by it, which also makes this the way to take the normal out of a plane.
TVec3d Vec4dToVec3d(const TVec4d& V) { return {V.x, V.y, V.z}; }
TVec3f Vec4fToVec3f(const TVec4f& V) { return {V.x, V.y, V.z}; }

TMatrix4f Matrix4fIdentity() {
  TMatrix4f m = Matrix4fZero();
  m[0] = m[5] = m[10] = m[15] = 1;
  return m;
}

TMatrix4f Matrix4fZero() { return TMatrix4f{}; }

float ClampSingle(float Value, float Min, float Max) { return ClampValue(Value, Min, Max); }

double ClampDouble(double Value, double Min, double Max) { return ClampValue(Value, Min, Max); }

int32_t ClampInt(int32_t Value, int32_t Min, int32_t Max) { return ClampValue(Value, Min, Max); }

int32_t ClampToInt32(int64_t Value) {
  // The value is limited while still 64 bits wide, so 3000000000 becomes 2147483647 instead of
  // wrapping to a negative number.
  return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

float ApproachSingle(float Current, float Target, float Step) {
  return float(ApproachDouble(Current, Target, Step));
}

// Moves by Step but stops at Target: from 0 towards 10 in steps of 4, repeated calls give 4, 8 and
// 10. Step must not be negative, or the value moves away from Target.
double ApproachDouble(double Current, double Target, double Step) {
  if (Current > Target) {
    const double next = Current - Step;
    return Target > next ? Target : next;
  }
  if (Current < Target) {
    const double next = Current + Step;
    return Target < next ? Target : next;
  }
  return Current;
}

TVec3f Vec3fRotate(const TVec3f& P, const TVec3f& Centre, double Angle, bool AboutX, bool AboutY,
                   bool AboutZ) {
  return Vec3dToVec3f(
      Rotate(Vec3fToVec3d(P), Vec3fToVec3d(Centre), Angle, AboutX, AboutY, AboutZ));
}

TVec3d Vec3dRotateDeg(const TVec3d& P, const TVec3d& Centre, double Angle, bool AboutX,
                      bool AboutY, bool AboutZ) {
  return Rotate(P, Centre, Angle * (kPi / 180), AboutX, AboutY, AboutZ);
}

TVec3d Vec3dRotateXCosSin(const TVec3d& P, const TVec3d& Centre, double Cos, double Sin) {
  const double dy = P.y - Centre.y, dz = P.z - Centre.z;
  return {P.x, Centre.y + dy * Cos - dz * Sin, Centre.z + dy * Sin + dz * Cos};
}

TVec3d Vec3dRotateYCosSin(const TVec3d& P, const TVec3d& Centre, double Cos, double Sin) {
  const double dx = P.x - Centre.x, dz = P.z - Centre.z;
  return {Centre.x + dx * Cos + dz * Sin, P.y, Centre.z + dz * Cos - dx * Sin};
}

bool SegmentIntersectsPolygon(std::span<const TVec3d> Points, const std::array<TVec3d, 2>& Segment,
                              int32_t Count, TVec3d* Crossing) {
  if (!ValidPolygonCount(Points, Count)) return false;
  // The normal comes from the first three corners, and the others are taken to lie in the same
  // plane. If those three lie on one line, the cross product is zero, f and g become 0 and the
  // test returns false.
  const TVec3d n = Vec3dNormalize(
      Vec3dCross(Vec3dSub(Points[2], Points[0]), Vec3dSub(Points[1], Points[0])));
  const double e = -Vec3dDot(n, Points[0]);
  const double f = Vec3dDot(n, Segment[0]) + e;
  const double g = Vec3dDot(n, Segment[1]) + e;
  return SegmentCrossesInside(Points, Segment, n, f, g, Count, Crossing);
}

// The given plane replaces the one SegmentIntersectsPolygon derives, so it must be the plane of
// Points. Its normal need not have unit length, since that length is a factor of both f and h and
// cancels in the division.
bool SegmentIntersectsPolygonPlane(std::span<const TVec3d> Points,
                                   const std::array<TVec3d, 2>& Segment, const TVec4d& Plane,
                                   int32_t Count, TVec3d* Crossing) {
  if (!ValidPolygonCount(Points, Count)) return false;
  return SegmentCrossesInside(Points, Segment, Vec4dToVec3d(Plane),
                              PlaneDistance(Plane, Segment[0]), PlaneDistance(Plane, Segment[1]),
                              Count, Crossing);
}

bool PolygonEdgeCrossesRow(const TVec2f& A, const TVec2f& B, double Y, double& X) {
  const double xi = A.x, yi = A.y, xj = B.x, yj = B.y;
  // Each edge includes its lower end and excludes its upper one, so a row through a corner where
  // the outline continues upwards meets one edge there, not two. A horizontal edge passes neither
  // half, which keeps the division below away from zero.
  if (!((yi <= Y && Y < yj) || (yj <= Y && Y < yi))) return false;
  // For A (0, 0), B (4, 2) and Y = 1 this gives X = 0 + 4 * 1 / 2 = 2.
  X = xi + (xj - xi) * (Y - yi) / (yj - yi);
  return true;
}

// Counts the edges crossed to the right of P; an odd number means inside. In a square from 0 to 2,
// the point (1, 1) has the left edge at x = 0 ignored and the right edge at x = 2 flip the result
// once.
bool PointInPolygon2f(std::span<const TVec2f> Polygon, const TVec2f& P) {
  bool inside = false;
  if (Polygon.empty()) return inside;
  const double px = P.x;
  // j trails i by one corner and starts at the last, so the first round tests the closing edge.
  size_t j = Polygon.size() - 1;
  for (size_t i = 0; i < Polygon.size(); ++i) {
    double x = 0;
    // Strict in x: a point on a crossing is outside that edge.
    if (PolygonEdgeCrossesRow(Polygon[i], Polygon[j], P.y, x) && px < x) inside = !inside;
    j = i;
  }
  return inside;
}

TVec3b Vec3dToColorBytes(const TVec3d& V) {
  // Components belong in 0..1, where 1 gives 255. Values beyond that wrap instead of saturating: 2
  // gives 510, whose low byte is 254.
  return {RoundToByte(V.x * 255), RoundToByte(V.y * 255), RoundToByte(V.z * 255)};
}

TVec3d ColorBytesToVec3d(const TVec3b& C) { return {C.x / 255.0, C.y / 255.0, C.z / 255.0}; }

// Round(v * 127) + 127 in the low 8 bits; adding 127 to the low byte keeps the same low 8 bits.
TVec3b Vec3dToNormalBytes(const TVec3d& V) {
  // Components of -1, 0 and 1 become 0, 127 and 254. For -1 the low byte of -127 is 129, and 129 +
  // 127 = 256 is cut to 0.
  return {uint8_t(RoundToByte(V.x * 127) + 127), uint8_t(RoundToByte(V.y * 127) + 127),
          uint8_t(RoundToByte(V.z * 127) + 127)};
}

TVec3d NormalBytesToVec3d(const TVec3b& C) {
  // Undoes Vec3dToNormalBytes: 0, 127 and 254 give -1, 0 and 1. The byte 255 gives 128 / 127,
  // slightly more than 1.
  return {(C.x - 127) / 127.0, (C.y - 127) / 127.0, (C.z - 127) / 127.0};
}

TVec3d Vec3dClampAbs(const TVec3d& V, bool ClampZ, double MaxX, double MaxY, double MaxZ) {
  // The limits are magnitudes and must not be negative: with MaxX = 3, an x of -5 becomes -3. A
  // NaN component fails both comparisons and stays NaN, unlike in ClampValue.
  TVec3d r = V;
  if (r.x > MaxX) r.x = MaxX;
  if (-MaxX > r.x) r.x = -MaxX;
  if (r.y > MaxY) r.y = MaxY;
  if (-MaxY > r.y) r.y = -MaxY;
  if (ClampZ) {
    if (r.z > MaxZ) r.z = MaxZ;
    if (-MaxZ > r.z) r.z = -MaxZ;
  }
  return r;
}

TMatrix4f Matrix4fMultiply(const TMatrix4f& A, const TMatrix4f& B) {
  TMatrix4f r = Matrix4fZero();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // Summed in double and narrowed once per element, so rounding to float does not build up
      // over the four products.
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(A[4 * i + k]) * B[4 * k + j];
      r[4 * i + j] = float(sum);
    }
  return r;
}

// Element 6 is row 2 of column 1 and element 9 is row 1 of column 2, so y' = y cos - z sin and z'
// = y sin + z cos, the same turning direction as Vec3dRotateXCosSin.
TMatrix4f Matrix4fRotationX(float Angle) { return RotationMatrix(Angle, 5, 10, 6, 9); }

// Here the positive sine belongs in the higher element, 8, giving x' = x cos + z sin and z' = z
// cos - x sin, as in Vec3dRotateYCosSin.
TMatrix4f Matrix4fRotationY(float Angle) { return RotationMatrix(Angle, 0, 10, 8, 2); }

TMatrix4f Matrix4fRotationZ(float Angle) { return RotationMatrix(Angle, 0, 5, 1, 4); }

TMatrix4f CameraViewMatrix(const TVec3d& Eye, const TVec3d& Angles) {
  // Moves the eye to the origin before any turn, then rotates about Y, X and Z. Rotating first
  // would swing the world around its own origin instead of the eye. With zero angles and an eye at
  // (5, 0, 0), element 12 is -5 and the eye lands on 0.
  TMatrix4f Translation = Matrix4fIdentity();
  Translation[12] = float(-Eye.x);
  Translation[13] = float(-Eye.y);
  Translation[14] = float(-Eye.z);
  TMatrix4f View = Matrix4fMultiply(Translation, Matrix4fRotationY(float(Angles.y * kRadiansPerDegree)));
  View = Matrix4fMultiply(View, Matrix4fRotationX(float(Angles.x * kRadiansPerDegree)));
  return Matrix4fMultiply(View, Matrix4fRotationZ(float(Angles.z * kRadiansPerDegree)));
}

TMatrix4d Matrix4dReflection(const TVec4d& Plane) {
  const double a = Plane.x, b = Plane.y, c = Plane.z, d = Plane.w;
  // Needs a plane with a unit normal. For (0, 1, 0, -2), the plane y = 2, element 5 is -1 and
  // element 13 is 4, so a point at y = 3 goes to -3 + 4 = 1.
  return {1 - 2 * a * a, -2 * a * b,    -2 * a * c,    0,
          -2 * a * b,    1 - 2 * b * b, -2 * b * c,    0,
          -2 * a * c,    -2 * b * c,    1 - 2 * c * c, 0,
          -2 * d * a,    -2 * d * b,    -2 * d * c,    1};
}

namespace {

// M * (V, W) for a matrix in OpenGL order.
TVec4d Transform(const TMatrix4d& M, const TVec4d& V) {
  TVec4d r;
  r.x = M[0] * V.x + M[4] * V.y + M[8] * V.z + M[12] * V.w;
  r.y = M[1] * V.x + M[5] * V.y + M[9] * V.z + M[13] * V.w;
  r.z = M[2] * V.x + M[6] * V.y + M[10] * V.z + M[14] * V.w;
  r.w = M[3] * V.x + M[7] * V.y + M[11] * V.z + M[15] * V.w;
  return r;
}

}  // namespace

bool ProjectToWindow(const TVec3d& Point, const TMatrix4d& ModelView, const TMatrix4d& Projection,
                     const std::array<int32_t, 4>& Viewport, TVec3d& Window) {
  const TVec4d Clip = Transform(Projection, Transform(ModelView, Vec3dToVec4d(Point, 1)));
  // Dividing by a w of 0 has no usable result, so false is returned and Window keeps its old
  // value.
  if (Clip.w == 0) return false;
  // Normalised device coordinates -1..1, then 0..1, then pixels.
  const double X = Clip.x / Clip.w * 0.5 + 0.5;
  const double Y = Clip.y / Clip.w * 0.5 + 0.5;
  // With a viewport of 0, 0, 800, 600, a normalised x of 0.5 becomes 0.75 and then pixel 600.
  // Depth is not scaled by the viewport and stays in 0..1 for points between the clip planes.
  Window = {Viewport[0] + X * Viewport[2], Viewport[1] + Y * Viewport[3], Clip.z / Clip.w * 0.5 + 0.5};
  return true;
}

}  // namespace qorvex
