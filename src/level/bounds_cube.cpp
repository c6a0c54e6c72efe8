#include "level/bounds_cube.h"

#include <array>
#include <cmath>

#include "level/plane.h"

namespace qorvex {

namespace {

constexpr int kFaces = 6;
constexpr const char* kFaceNames[kFaces] = {"Back", "Right", "Front", "Left", "Top", "Bottom"};

// Corner signs of each face along X, Y, Z (half extents W, H, D), corners 1 to 4, wound outward.
constexpr std::array<std::array<std::array<int, 3>, 4>, kFaces> kFaceCorners = {{
    {{{-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}, {+1, -1, -1}}},  // Back
    {{{+1, +1, +1}, {+1, -1, +1}, {+1, -1, -1}, {+1, +1, -1}}},  // Right
    {{{-1, +1, +1}, {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}}},  // Front
    {{{-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}}},  // Left
    {{{-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}, {+1, +1, -1}}},  // Top
    {{{-1, -1, +1}, {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}}},  // Bottom
}};

}  // namespace

TLevel_BoundsCube::TLevel_BoundsCube() {
  for (const char* FaceName : kFaceNames) TLevel_RootObject::Create<TLevel_Plane>(*this)->Name = FaceName;
}

std::unique_ptr<TLevel_RootObject> TLevel_BoundsCube::CreateLike() const {
  return std::make_unique<TLevel_BoundsCube>();
}

TLevel_Plane* TLevel_BoundsCube::Face(int Index) const {
  return dynamic_cast<TLevel_Plane*>(Children.ItemI(Index));
}

void TLevel_BoundsCube::ApplyPosition() {
  const TVec3d Half{Width, Height, Depth};
  for (int Index = 0; Index < kFaces; ++Index) {
    TLevel_Plane* Plane = Face(Index);
    if (Plane == nullptr) continue;
    for (size_t Corner = 0; Corner < 4; ++Corner) {
      const std::array<int, 3>& Sign = kFaceCorners[static_cast<size_t>(Index)][Corner];
      const TVec3d P{Position.x + Sign[0] * Half.x, Position.y + Sign[1] * Half.y, Position.z + Sign[2] * Half.z};
      Plane->Vertices[Corner] = RotateXYZ(P, Position, XRot, YRot, ZRot);
    }
    Plane->RotationX = XRot;
    Plane->RotationY = YRot;
    Plane->RotationZ = ZRot;
    Plane->RotationCentre = Position;
  }
  UpdateFacePlanes();
}

bool TLevel_BoundsCube::VectorCollide(const TVec3d& From, const TVec3d& To) {
  for (int Index = 0; Index < kFaces; ++Index) {
    const TLevel_Plane* Plane = Face(Index);
    if (Plane != nullptr && Plane->SegmentHitsPolygon(From, To)) return true;
  }
  return false;
}

void TLevel_BoundsCube::SetWidth(double Value) {
  Width = std::fabs(Value);
  ApplyPosition();
}

void TLevel_BoundsCube::SetHeight(double Value) {
  Height = std::fabs(Value);
  ApplyPosition();
}

void TLevel_BoundsCube::SetDepth(double Value) {
  Depth = std::fabs(Value);
  ApplyPosition();
}

void TLevel_BoundsCube::SetYRot(double Value) {
  YRot = Value;
  ApplyPosition();
}

}  // namespace qorvex
