// Collision shapes: every scene node carries one, every moving body an oriented box.
//
// TQorvex_Collision_Base holds the pose (half extents, angles in degrees applied about X, then
// Y, then Z, and the position it is posed and rotated about) and the flags that steer the
// collision pass. Of the pairs, box-box (separating axes) and box-disc (face diagonals against
// the disc) are tested in either order; disc-disc and plain base shapes never overlap. The
// tests allocate nothing and stop at the first separating axis or touching diagonal. Shapes are
// owned by their node or body; main thread only.
#pragma once

#include <array>

#include "core/vector_math.h"

namespace qorvex {

class TQorvex_Collision_OOB;
class TQorvex_Collision_Circle;

class TQorvex_Collision_Base {
 public:
  double SizeX = 0, SizeY = 0, SizeZ = 0;
  double AngleX = 0, AngleY = 0, AngleZ = 0;
  TVec3d Position;
  bool Active = true;  // the pass tests a mover against this shape only while set
  bool TestSurface = false;
  bool TestChildren = false;  // the pass descends into the node's children only while set

  TQorvex_Collision_Base() = default;
  virtual ~TQorvex_Collision_Base() = default;

  // Stores the pose; the box also derives its axes, half sizes and centre.
  virtual void SetPose(const TVec3d& position, double sizeX, double sizeY, double sizeZ,
                       double angleX, double angleY, double angleZ);
  virtual bool CollideOOB(const TQorvex_Collision_Base& Other) const;
  virtual bool CollideCircle(const TQorvex_Collision_Base& Other) const;

  // Own CollideOOB when Other is a box, own CollideCircle when it is a disc, else false.
  bool Collide(const TQorvex_Collision_Base& Other) const;
  void SetPoseVec(const TVec3d& Sizes, const TVec3d& Angles, const TVec3d& position);

  // The shape as a box or a disc, nil for any other kind.
  virtual const TQorvex_Collision_OOB* AsBox() const { return nullptr; }
  virtual const TQorvex_Collision_Circle* AsDisc() const { return nullptr; }
};

// Oriented box. The box-box test reads Axes, HalfSizes and Centre (set by SetPose and
// SetCenter); the box-disc test reads Corners, which only UpdateCorners refreshes.
class TQorvex_Collision_OOB : public TQorvex_Collision_Base {
 public:
  std::array<TVec3d, 3> Axes{};
  TVec3d HalfSizes;
  TVec3d Centre;
  std::array<TVec3d, 8> Corners{};

  void SetPose(const TVec3d& position, double sizeX, double sizeY, double sizeZ, double angleX,
               double angleY, double angleZ) override;
  void SetCenter(const TVec3d& C) { Centre = C; }
  // Corners from Position, the sizes and the angles.
  void UpdateCorners();

  bool CollideOOB(const TQorvex_Collision_Base& Other) const override;
  bool CollideCircle(const TQorvex_Collision_Base& Other) const override;
  const TQorvex_Collision_OOB* AsBox() const override { return this; }
};

// Flat disc: centre Position, radius SizeX, in the plane DiscNormal . p + DiscOffset = 0, which
// its owner copies from its polygon after posing it.
class TQorvex_Collision_Circle : public TQorvex_Collision_Base {
 public:
  TVec3d DiscNormal;
  double DiscOffset = 0;

  bool CollideOOB(const TQorvex_Collision_Base& Other) const override;
  const TQorvex_Collision_Circle* AsDisc() const override { return this; }
};

}  // namespace qorvex
