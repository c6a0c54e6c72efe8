#pragma once
// TLevel_Cylinder (type id 1005): an upright cylinder or cylinder sector, the columns and round
// rooms of a map. Child 0 is the top circle "Cylinder_Top", child 1 the bottom circle
// "Cylinder_Bottom", children 2 … S + 1 the split-plane side elements "Cylinder_Element_1" …
// (S = Segments), all computed from a radius, a half height, a swept angle, three rotation
// angles and a facing (composite pattern, composite_object.h). The elements take their corners
// from the caps' rim vertices, so the caps are computed first.
//
// A record or a script may leave any children: RebuildElements works from the elements present
// (the children after the two caps) and frees only elements; a cap that is not a circle and an
// element that is not a plane are skipped, and the elements get corners only from two circle
// caps of S + 2 vertices. Segments is kept in 2 to kMaxSegmentCount wherever it is stored.
//
// Record part (after TLevel_Object's): int32 version (1), TopCap, BottomCap (bytes), Radius,
// SpareValue, Angle (doubles), Segments (int32), FacesOutward (byte), HalfHeight, ZRot, YRot,
// XRot (doubles), Texture2Scale, LightmapScale, Texture1Scale (three doubles each). Another
// version leaves the fields unchanged and fails the read. Reading does not rebuild: the caps and
// elements follow as child records (BuiltSegmentCount := Segments).
#include <cstdint>
#include <memory>

#include "level/level_object.h"

namespace qorvex {

class TLevel_Circle;
class TLevel_Plane;

class TLevel_Cylinder : public TLevel_Object {
 public:
  static constexpr int32_t kRecordVersion = 1;
  static constexpr int32_t kMinSegments = 2;

  // Type id 1005, the caps and sixteen elements, placed.
  TLevel_Cylinder();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another cylinder every field but BuiltSegmentCount, then
  // RebuildElements and ApplyPosition.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  // Inactive, testing the children: caps and elements collide on their own.
  void UpdateCollision() override;
  // Surface children (the elements) bind the pool of Code; object children (the caps) get it
  // through their pool setters.
  void UpdateTextures(int Code) override;
  // RebuildElements when BuiltSegmentCount or the children do not match Segments; then the
  // caps' visibility and collision, their shape and pose, the elements' corners, coordinates
  // and rotations from the caps' rim, the bottom cap's final rotation, the elements' normals,
  // a rebuild of elements with openings and the face planes.
  void ApplyPosition() override;
  // SetCylinderXRot(XRot + AngleX), SetCylinderYRot(YRot + AngleY), SetCylinderZRot(ZRot + AngleZ).
  void AddRotation(double AngleX, double AngleY, double AngleZ) override;
  // The cylinder places and turns its own caps and elements.
  bool PlacesOwnChildren() const override { return true; }

  // Each stores the value, then ApplyPosition.
  void SetCylinderXRot(double Value);
  void SetCylinderYRot(double Value);
  void SetCylinderZRot(double Value);
  // Two new caps when there are fewer than two children (after freeing them), then elements
  // appended or the last ones freed until Segments elements follow the caps; anything created
  // gets the cylinder's pools.
  void RebuildElements();

  int32_t BuiltSegmentCount = 0;  // not stored
  bool BottomCap = true;
  bool TopCap = true;
  double ZRot = 0;
  double Radius = 1;
  double YRot = 0;
  double XRot = 0;
  double SpareValue = 0;  // stored and copied only
  double Angle = 360;     // swept angle, degrees
  int32_t Segments = 16;
  TVec3d Texture2Scale{1, 1, 0};
  TVec3d LightmapScale{1, 1, 0};
  TVec3d Texture1Scale{1, 1, 0};
  bool FacesOutward = true;
  double HalfHeight = 1;

 private:
  // Child 0 or 1 when it is a circle; nil otherwise.
  TLevel_Circle* Cap(int Index) const;
  // Element E (1 … Segments) when it is a plane; nil otherwise.
  TLevel_Plane* Element(int32_t E) const;
  // Corners, texture coordinates and rotation of every element from the caps' rim vertices;
  // every element winds counter-clockwise seen from the side its normals point to.
  void PlaceElements(TLevel_Circle& Top, TLevel_Circle& Bottom);
  // Normals of every element towards (inward) or away from (outward) the cap centres T and B.
  void SetElementNormals(const TVec3d& T, const TVec3d& B);
};

}  // namespace qorvex
