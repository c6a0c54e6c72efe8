/*
 * Keeps six child planes in step with a centre, half extents and angles, and tests segments
 * against them. The setters here rebuild all faces through ApplyPosition; code that writes the
 * public fields directly must call it before the next test.
 */
#include "level/bounds_cube.h"

#include <cmath>

#include "level/composite_object.h"
#include "level/plane.h"

namespace qorvex {

TLevel_BoundsCube::TLevel_BoundsCube() {
  // Creation order fixes the child index that Face and BoxFaceCorner rely on.
  for (const char* FaceName : kBoxFaceNames) TLevel_RootObject::Create<TLevel_Plane>(*this)->Name = FaceName;
}

std::unique_ptr<TLevel_RootObject> TLevel_BoundsCube::CreateLike() const {
  return std::make_unique<TLevel_BoundsCube>();
}

TLevel_Plane* TLevel_BoundsCube::Face(int Index) const {
  return dynamic_cast<TLevel_Plane*>(Children.ItemI(Index));
}

void TLevel_BoundsCube::ApplyPosition() {
  const TVec3d Half{Width, Height, Depth};
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    TLevel_Plane* Plane = Face(Index);
    if (Plane == nullptr) continue;
    for (int Corner = 0; Corner < 4; ++Corner) {
      const TVec3d P = BoxFaceCorner(Position, Half, Index, Corner, true);
      // Corners are laid out unturned around Position first, then turned about it.
      Plane->Vertices[static_cast<size_t>(Corner)] = RotateXYZ(P, Position, XRot, YRot, ZRot);
    }
    Plane->RotationX = XRot;
    Plane->RotationY = YRot;
    Plane->RotationZ = ZRot;
    Plane->RotationCentre = Position;
  }
  // Must follow the loop, since planes are derived from the finished corners.
  UpdateFacePlanes();
}

bool TLevel_BoundsCube::VectorCollide(const TVec3d& From, const TVec3d& To) {
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    const TLevel_Plane* Plane = Face(Index);
    if (Plane != nullptr && Plane->SegmentHitsPolygon(From, To)) return true;
  }
  return false;
}

void TLevel_BoundsCube::SetWidth(double Value) {
  // A negative extent would mirror the box and turn its outward winding inward.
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
