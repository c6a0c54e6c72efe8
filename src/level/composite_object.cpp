#include "level/composite_object.h"

#include <array>

#include "level/level_object.h"
#include "level/simple_object.h"

namespace qorvex {

namespace {

using TFaceSigns = std::array<std::array<std::array<int, 3>, 4>, kBoxFaceCount>;

// Signs along X, Y, Z of corners 1 to 4 of every face, normals pointing into the box.
constexpr TFaceSigns kInwardCorners = {{
    {{{-1, +1, -1}, {-1, -1, -1}, {+1, -1, -1}, {+1, +1, -1}}},  // Back
    {{{+1, +1, -1}, {+1, -1, -1}, {+1, -1, +1}, {+1, +1, +1}}},  // Right
    {{{-1, -1, +1}, {-1, +1, +1}, {+1, +1, +1}, {+1, -1, +1}}},  // Front
    {{{-1, +1, +1}, {-1, -1, +1}, {-1, -1, -1}, {-1, +1, -1}}},  // Left
    {{{-1, +1, +1}, {-1, +1, -1}, {+1, +1, -1}, {+1, +1, +1}}},  // Top
    {{{-1, -1, -1}, {-1, -1, +1}, {+1, -1, +1}, {+1, -1, -1}}},  // Bottom
}};

// The same with normals pointing out of the box.
constexpr TFaceSigns kOutwardCorners = {{
    {{{-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}, {+1, -1, -1}}},  // Back
    {{{+1, +1, +1}, {+1, -1, +1}, {+1, -1, -1}, {+1, +1, -1}}},  // Right
    {{{-1, +1, +1}, {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}}},  // Front
    {{{-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}}},  // Left
    {{{-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}, {+1, +1, -1}}},  // Top
    {{{-1, -1, +1}, {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}}},  // Bottom
}};

}  // namespace

TVec3d RotateXYZ(const TVec3d& P, const TVec3d& Center, double AngleX, double AngleY,
                 double AngleZ) {
  TVec3d Turned = P;
  if (AngleX != 0) Turned = Vec3dRotateDeg(Turned, Center, AngleX, true, false, false);
  if (AngleY != 0) Turned = Vec3dRotateDeg(Turned, Center, AngleY, false, true, false);
  if (AngleZ != 0) Turned = Vec3dRotateDeg(Turned, Center, AngleZ, false, false, true);
  return Turned;
}

void SetSurfaceRotation(TLevel_SimpleObject& Surface, double AngleX, double AngleY, double AngleZ,
                        const TVec3d& Centre) {
  Surface.RotationX = AngleX;
  Surface.RotationY = AngleY;
  Surface.RotationZ = AngleZ;
  Surface.RotationCentre = Centre;
}

void BindSurfacePools(TLevel_SimpleObject& Surface, const TLevel_Object& Owner, int Code) {
  const bool All = Code == -1;
  if (All || Code == 1) Surface.BindTexture1(Owner.Texture1Pool);
  if (All || Code == 2) Surface.BindTexture2(Owner.Texture2Pool);
  if (All || Code == 3) Surface.BindLightmap(Owner.LightmapPool);
  if (All || Code == 4) Surface.BindTexture3(Owner.Texture3Pool);
}

void HandPoolsOn(TLevel_Object& Child, const TLevel_Object& Owner, int Code) {
  const bool All = Code == -1;
  if (All || Code == 1) Child.SetTexture1Pool(Owner.Texture1Pool);
  if (All || Code == 2) Child.SetTexture2Pool(Owner.Texture2Pool);
  if (All || Code == 3) Child.SetLightmapPool(Owner.LightmapPool);
  if (All || Code == 4) Child.SetTexture3Pool(Owner.Texture3Pool);
}

TVec3d BoxFaceCorner(const TVec3d& Centre, const TVec3d& Half, int Face, int Corner,
                     bool Outward) {
  const TFaceSigns& Table = Outward ? kOutwardCorners : kInwardCorners;
  const std::array<int, 3>& Sign = Table.at(static_cast<size_t>(Face)).at(static_cast<size_t>(Corner));
  return {Centre.x + Sign[0] * Half.x, Centre.y + Sign[1] * Half.y, Centre.z + Sign[2] * Half.z};
}

}  // namespace qorvex
