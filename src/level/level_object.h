#pragma once
// TLevel_Object (type id 1000): a node placed by a position that builds its own surfaces as
// children (cubes, sheets, stairs, circles, cylinders, grass objects, bounds cubes).
//
// It keeps four texture pools (not owned; the level's pool list owns them) that it pushes into
// its surfaces through UpdateTextures, and a distance factor by which the renderer sorts its
// blended surfaces. Record part: int32 version (1 or 2, written 2), Position (3 doubles), from
// version 2 DistanceFactor (double). The position is stored without ApplyPosition: subclasses
// rebuild once their own part is read.
#include <string>

#include "core/frustum.h"
#include "core/texture_pool_entry.h"
#include "level/root_object.h"

namespace qorvex {

class TLevel_SimpleObject;

class TLevel_Object : public TLevel_RootObject {
  QORVEX_SCRIPT_CLASS("TLevel_Object", &TLevel_RootObject::StaticScriptClass())

 public:
  TLevel_Object();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another object SetPosition, then the pool setters in the order
  // texture 3, texture 2, lightmap, texture 1. DistanceFactor is not copied.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  // Each names the texture in every direct surface child and hands it on to object children;
  // binding happens through the pools.
  virtual void SetTexture1Name(const std::string& TextureName);
  virtual void SetTexture2Name(const std::string& TextureName);
  virtual void SetTexture3Name(const std::string& TextureName);
  virtual void SetLightmapName(const std::string& TextureName);
  // Pushes the stored pool of one slot into the surfaces: 1 texture 1, 2 texture 2, 3 lightmap,
  // 4 texture 3, -1 all four in that order. Nothing in the base.
  virtual void UpdateTextures(int /*Code*/) {}
  // Rebuilds the faces from position, sizes and rotations; every override ends with
  // UpdateFacePlanes(). Nothing in the base.
  virtual void ApplyPosition() {}
  // UpdateBoundingBox, then CalcHesseNormal, of every direct polygon child.
  void UpdateFacePlanes();
  // Whether the object must be drawn; a nil frustum counts as visible. True in the base.
  virtual bool IsInFrustum(const TFrustum* /*Frustum*/) const { return true; }
  // Whether the segment From-To hits the object. False in the base.
  virtual bool VectorCollide(const TVec3d& /*From*/, const TVec3d& /*To*/) { return false; }
  // Adds turns to the object's own rotation (RotateChildren); X first. Nothing in the base.
  virtual void AddRotation(double /*AngleX*/, double /*AngleY*/, double /*AngleZ*/) {}

  // Nothing when P equals Position in all three components; else stores it and ApplyPosition.
  void SetPosition(const TVec3d& P);
  void SetTexture1Pool(TLevel_TexturePoolEntry* Pool);
  void SetTexture2Pool(TLevel_TexturePoolEntry* Pool);
  void SetLightmapPool(TLevel_TexturePoolEntry* Pool);
  void SetTexture3Pool(TLevel_TexturePoolEntry* Pool);

  void MoveBy(const TVec3d& Delta) override;
  void RotateAbout(const TVec3d& Center, double AngleX, double AngleY, double AngleZ) override;
  bool SortPosition(TVec3d& Position, double& Factor) const override;

  TVec3d Position;
  TLevel_TexturePoolEntry* Texture3Pool = nullptr;
  TLevel_TexturePoolEntry* Texture2Pool = nullptr;
  TLevel_TexturePoolEntry* LightmapPool = nullptr;
  TLevel_TexturePoolEntry* Texture1Pool = nullptr;
  double DistanceFactor = 1.0;

 private:
  // Stores TextureName in Field of every direct surface child and hands it to Forward of every
  // object child.
  void NameTextures(std::string TLevel_SimpleObject::*Field,
                    void (TLevel_Object::*Forward)(const std::string&),
                    const std::string& TextureName);
};

}  // namespace qorvex
