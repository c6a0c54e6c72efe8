#pragma once
// TLevel_BoundsCube: the box of six plain planes around a moving body (the local player, every
// bot), placed at the body each frame and tested against the level's polygons.
//
// Position is the centre; Width, Height and Depth are half extents, stored as absolute values.
// The faces are children 0 to 5, "Back", "Right", "Front", "Left", "Top", "Bottom", wound so
// that every normal points away from the centre. The cube keeps type id 1000, pushes no
// textures, is not in the factory and is never stored in a map.
#include <memory>

#include "level/level_object.h"

namespace qorvex {

class TLevel_Plane;

class TLevel_BoundsCube : public TLevel_Object {
 public:
  // The six faces (all corners at the origin until the first ApplyPosition).
  TLevel_BoundsCube();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;

  // Faces from centre and half extents, turned about the centre by XRot, YRot, ZRot (in this
  // order); each face stores the angles and the centre as its rotation, and its plane and
  // rectangle are recomputed.
  void ApplyPosition() override;
  // True as soon as the segment hits a face, faces in order.
  bool VectorCollide(const TVec3d& From, const TVec3d& To) override;

  void SetWidth(double Value);
  void SetHeight(double Value);
  void SetDepth(double Value);
  void SetYRot(double Value);

  // Nil when the child at that place is missing or no plane.
  TLevel_Plane* GetBack() const { return Face(0); }
  TLevel_Plane* GetRight() const { return Face(1); }
  TLevel_Plane* GetFront() const { return Face(2); }
  TLevel_Plane* GetLeft() const { return Face(3); }
  TLevel_Plane* GetTop() const { return Face(4); }
  TLevel_Plane* GetBottom() const { return Face(5); }

  double ZRot = 0;    // never set by the class
  double Width = 0;
  double YRot = 0;
  double XRot = 0;    // never set by the class
  double Height = 0;
  double Depth = 0;

 private:
  TLevel_Plane* Face(int Index) const;
};

}  // namespace qorvex
