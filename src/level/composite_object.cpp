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

// Owner's pools in the order of their codes 1 to 4: texture 1, texture 2, lightmap, texture 3.
constexpr TLevel_TexturePoolEntry* TLevel_Object::*kCodePools[4] = {
    &TLevel_Object::Texture1Pool, &TLevel_Object::Texture2Pool, &TLevel_Object::LightmapPool,
    &TLevel_Object::Texture3Pool};

// Hands Owner's pool of Code (-1: all four in code order) to Target's setter of that code.
template <class T>
void ForPoolsOfCode(int Code, T& Target, const TLevel_Object& Owner,
                    const std::array<void (T::*)(TLevel_TexturePoolEntry*), 4>& Setters) {
  for (size_t Slot = 0; Slot < 4; ++Slot) {
    if (Code == -1 || Code == static_cast<int>(Slot) + 1) (Target.*Setters[Slot])(Owner.*kCodePools[Slot]);
  }
}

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
  ForPoolsOfCode(Code, Surface, Owner, {&TLevel_SimpleObject::BindTexture1, &TLevel_SimpleObject::BindTexture2,
                                        &TLevel_SimpleObject::BindLightmap, &TLevel_SimpleObject::BindTexture3});
}

void HandPoolsOn(TLevel_Object& Child, const TLevel_Object& Owner, int Code) {
  ForPoolsOfCode(Code, Child, Owner, {&TLevel_Object::SetTexture1Pool, &TLevel_Object::SetTexture2Pool,
                                      &TLevel_Object::SetLightmapPool, &TLevel_Object::SetTexture3Pool});
}

TVec3d BoxFaceCorner(const TVec3d& Centre, const TVec3d& Half, int Face, int Corner,
                     bool Outward) {
  const TFaceSigns& Table = Outward ? kOutwardCorners : kInwardCorners;
  const std::array<int, 3>& Sign = Table.at(static_cast<size_t>(Face)).at(static_cast<size_t>(Corner));
  return {Centre.x + Sign[0] * Half.x, Centre.y + Sign[1] * Half.y, Centre.z + Sign[2] * Half.z};
}

}  // namespace qorvex
