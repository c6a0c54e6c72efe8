#pragma once
// What the composite level objects (cubes, sheets, circles, stairs, cylinders, grass objects and
// the bounds cube) share: turning points about the object's position in the fixed axis order,
// handing the object's texture pools to a surface, and the corner table of a box's six faces.
//
// The pattern: an object stores its own parameters; every setter stores the value and calls
// ApplyPosition, which recomputes the corners of the child surfaces, turns them about the
// position (X, then Y, then Z) and ends with UpdateFacePlanes(); UpdateTextures hands the pools
// down with BindSurfacePools.
#include <cstdint>

#include "core/vector_math.h"

namespace qorvex {

class TLevel_Object;
class TLevel_SimpleObject;

// The largest segment or step count of a circle, cylinder or stairs: it sizes their arrays
// and child lists.
inline constexpr int32_t kMaxSegmentCount = 1024;

// P turned about Center by AngleX about X, then AngleY about Y, then AngleZ about Z (degrees),
// each result fed to the next; an angle of exactly 0 leaves P untouched for that axis.
TVec3d RotateXYZ(const TVec3d& P, const TVec3d& Center, double AngleX, double AngleY,
                 double AngleZ);

// Stores the angles and the centre a surface was turned by (its RotationX, Y, Z and
// RotationCentre).
void SetSurfaceRotation(TLevel_SimpleObject& Surface, double AngleX, double AngleY, double AngleZ,
                        const TVec3d& Centre);

// Binds Owner's pool of Code into Surface: 1 texture 1, 2 texture 2, 3 lightmap, 4 texture 3,
// -1 all four in that order; any other code binds nothing.
void BindSurfacePools(TLevel_SimpleObject& Surface, const TLevel_Object& Owner, int Code);

// Hands Owner's pool of Code to an object child through its pool setters, which push it into
// the child's surfaces; the same codes.
void HandPoolsOn(TLevel_Object& Child, const TLevel_Object& Owner, int Code);

// The faces of a box, children 0 to 5 in this order.
inline constexpr int kBoxFaceCount = 6;
inline constexpr const char* kBoxFaceNames[kBoxFaceCount] = {"Back", "Right", "Front",
                                                             "Left", "Top",   "Bottom"};

// Corner (0 to 3) of box face Face (0 to 5) for a box at Centre with half extents Half, wound
// so that the face normal points away from the centre (Outward) or towards it.
TVec3d BoxFaceCorner(const TVec3d& Centre, const TVec3d& Half, int Face, int Corner,
                     bool Outward);

}  // namespace qorvex
