// Vector, plane and matrix arithmetic shared by the whole system.
//
// Value records with no padding, laid out as they are stored (little-endian) and handed to
// OpenGL. Every routine is pure and allocation-free: operands by value or const reference, a
// new record as result, so any routine may run on any thread.
//
// Conventions:
//  - A plane (a, b, c, d) holds the points p with a*p.x + b*p.y + c*p.z + d = 0; its positive
//    side is where the normal (a, b, c) points.
//  - Matrices are 16 elements in OpenGL order: element 4c + r is row r of column c, so 12, 13,
//    14 hold the translation.
//  - Rotations are right-handed (counter-clockwise seen from the positive end of the axis);
//    combined rotations are applied about X, then Y, then Z.
//  - Angles are degrees unless a routine says radians.
//  - Arithmetic runs in at least double precision; single results are rounded only at the end.
#pragma once

#include <array>
#include <cstdint>
#include <numbers>
#include <span>

namespace qorvex {

inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;

struct TVec2f {
  float x = 0, y = 0;
  bool operator==(const TVec2f&) const = default;
};

struct TVec3f {
  float x = 0, y = 0, z = 0;
  bool operator==(const TVec3f&) const = default;
};

struct TVec3d {
  double x = 0, y = 0, z = 0;
  bool operator==(const TVec3d&) const = default;
};

// RGBA colour or plane (a, b, c, d).
struct TVec4f {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const TVec4f&) const = default;
};

struct TVec4d {
  double x = 0, y = 0, z = 0, w = 0;
  bool operator==(const TVec4d&) const = default;
};

// A colour packed as value * 255, or a unit vector packed as value * 127 + 127.
struct TVec3b {
  uint8_t x = 0, y = 0, z = 0;
  bool operator==(const TVec3b&) const = default;
};

using TMatrix4f = std::array<float, 16>;
using TMatrix4d = std::array<double, 16>;

static_assert(sizeof(TVec3f) == 12 && sizeof(TVec3d) == 24 && sizeof(TVec4f) == 16 &&
              sizeof(TVec4d) == 32 && sizeof(TVec3b) == 3 && sizeof(TMatrix4f) == 64);

// Textbook routines.
TVec3f Vec3fAdd(const TVec3f& A, const TVec3f& B);
TVec3d Vec3dAdd(const TVec3d& A, const TVec3d& B);
TVec4d Vec4dAdd(const TVec4d& A, const TVec4d& B);
TVec3f Vec3fSub(const TVec3f& A, const TVec3f& B);
TVec3d Vec3dSub(const TVec3d& A, const TVec3d& B);
TVec3f Vec3fScale(const TVec3f& V, float F);
TVec3d Vec3dScale(const TVec3d& V, double F);
// The smaller and the larger of each component.
TVec3d Vec3dMin(const TVec3d& A, const TVec3d& B);
TVec3d Vec3dMax(const TVec3d& A, const TVec3d& B);
double Vec3dDot(const TVec3d& A, const TVec3d& B);
TVec3d Vec3dCross(const TVec3d& A, const TVec3d& B);
float Vec3fLength(const TVec3f& V);
double Vec3dLength(const TVec3d& V);
float Vec3fDistance(const TVec3f& A, const TVec3f& B);
double Vec3dDistance(const TVec3d& A, const TVec3d& B);
// V scaled to length 1; a vector of length 0 comes back unchanged.
TVec3d Vec3dNormalize(const TVec3d& V);

TVec2f MakeVec2f(float x, float y);
TVec3f MakeVec3f(float x, float y, float z);
TVec3d MakeVec3d(double x, double y, double z);
TVec4f MakeVec4f(float x, float y, float z, float w);
TVec4d MakeVec4d(double x, double y, double z, double w);

// Exact component comparison (NaN is never equal).
bool Vec3fEqual(const TVec3f& A, const TVec3f& B);
bool Vec3dEqual(const TVec3d& A, const TVec3d& B);

// a*P.x + b*P.y + c*P.z + d: the signed distance when the normal has length 1.
double PlaneDistance(const TVec4d& Plane, const TVec3d& P);

TVec3f Vec3dToVec3f(const TVec3d& V);
TVec3d Vec3fToVec3d(const TVec3f& V);
TVec4f Vec4dToVec4f(const TVec4d& V);
TVec4d Vec4fToVec4d(const TVec4f& V);
TVec4f Vec3dToVec4f(const TVec3d& V, float W);
TVec4f Vec3fToVec4f(const TVec3f& V, float W);
TVec4d Vec3dToVec4d(const TVec3d& V, double W);
TVec3d Vec4dToVec3d(const TVec4d& V);
TVec3f Vec4fToVec3f(const TVec4f& V);

TMatrix4f Matrix4fIdentity();
TMatrix4f Matrix4fZero();

// Value limited to Min..Max: below Min (or NaN) gives Min, then above Max gives Max, so
// Min > Max gives Max.
float ClampSingle(float Value, float Min, float Max);
double ClampDouble(double Value, double Min, double Max);
int32_t ClampInt(int32_t Value, int32_t Min, int32_t Max);
// Value limited to the int32 range.
int32_t ClampToInt32(int64_t Value);

// Current moved toward Target by Step (>= 0) without passing it.
float ApproachSingle(float Current, float Target, float Step);
double ApproachDouble(double Current, double Target, double Step);

// P turned about the lines through Centre parallel to the flagged axes, X then Y then Z, each
// by the same angle. Vec3fRotate takes radians, Vec3dRotateDeg degrees.
TVec3f Vec3fRotate(const TVec3f& P, const TVec3f& Centre, double Angle, bool AboutX, bool AboutY,
                   bool AboutZ);
TVec3d Vec3dRotateDeg(const TVec3d& P, const TVec3d& Centre, double Angle, bool AboutX,
                      bool AboutY, bool AboutZ);
// One step of those rotations, about X or about Y, by the angle of the given cosine and sine:
// for callers that turn many points by the same angle.
TVec3d Vec3dRotateXCosSin(const TVec3d& P, const TVec3d& Centre, double Cos, double Sin);
TVec3d Vec3dRotateYCosSin(const TVec3d& P, const TVec3d& Centre, double Cos, double Sin);

// Whether Segment[0]..Segment[1] crosses the polygon of the first Count points (first three not
// collinear). An end lying in the plane never counts. Crossing, when given, receives the
// crossing point with the plane once the ends lie on opposite sides, even when it is outside
// the polygon. Fewer than 3 points, or Count outside 3..Points.size(), gives false.
bool SegmentIntersectsPolygon(std::span<const TVec3d> Points, const std::array<TVec3d, 2>& Segment,
                              int32_t Count, TVec3d* Crossing = nullptr);
// The same with the polygon's plane given by the caller (normal used as given).
bool SegmentIntersectsPolygonPlane(std::span<const TVec3d> Points,
                                   const std::array<TVec3d, 2>& Segment, const TVec4d& Plane,
                                   int32_t Count, TVec3d* Crossing = nullptr);

// Even-odd crossing rule: left and bottom edges are inside, right and top edges outside.
bool PointInPolygon2f(std::span<const TVec2f> Polygon, const TVec2f& P);
// The rule's step for one edge A-B and the line y = Y: whether the edge counts (half-open in y)
// and, when it does, the x at which it crosses the line. A point (x, Y) lies inside exactly when
// an odd number of the crossings of the polygon's edges (B the point before A) are greater than x.
bool PolygonEdgeCrossesRow(const TVec2f& A, const TVec2f& B, double Y, double& X);

// Byte packing: rounding ties to even, low 8 bits kept.
TVec3b Vec3dToColorBytes(const TVec3d& V);
TVec3d ColorBytesToVec3d(const TVec3b& C);
TVec3b Vec3dToNormalBytes(const TVec3d& V);
TVec3d NormalBytesToVec3d(const TVec3b& C);

// Each component limited to +-Max; z only when ClampZ.
TVec3d Vec3dClampAbs(const TVec3d& V, bool ClampZ, double MaxX, double MaxY, double MaxZ);

// R[4i + j] = sum over k of A[4i + k] * B[4k + j]: in OpenGL's column order B applied after A.
TMatrix4f Matrix4fMultiply(const TMatrix4f& A, const TMatrix4f& B);
// Rotation matrices, angle in radians, the same rotations as Vec3fRotate.
TMatrix4f Matrix4fRotationX(float Angle);
TMatrix4f Matrix4fRotationY(float Angle);
TMatrix4f Matrix4fRotationZ(float Angle);
// The camera's view matrix: T x RotY(yaw) x RotX(pitch) x RotZ(roll) in Matrix4fMultiply's
// order, T the translation by -Eye; Angles are pitch, yaw, roll in degrees.
TMatrix4f CameraViewMatrix(const TVec3d& Eye, const TVec3d& Angles);
// Mirror about Plane, whose normal must have length 1.
TMatrix4d Matrix4dReflection(const TVec4d& Plane);
// Where OpenGL puts Point on the window, as gluProject computes it: Point through ModelView,
// then Projection (both in OpenGL order), divided by the clip w, and mapped into Viewport (x, y,
// width, height); Window.z is the depth in the default range 0..1. False (Window untouched)
// when the clip w is 0: the point lies in the camera's plane and has no window position.
bool ProjectToWindow(const TVec3d& Point, const TMatrix4d& ModelView, const TMatrix4d& Projection,
                     const std::array<int32_t, 4>& Viewport, TVec3d& Window);

}  // namespace qorvex
