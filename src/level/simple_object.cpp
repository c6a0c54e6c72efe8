/*
 * Moves a surface's stored state between the record stream, memory and other surfaces. Reading and
 * writing each handle the inherited part and a version number, then run one shared field table in
 * opposite directions. The stream carries pool names only, so a surface fresh from a record still
 * needs its pools bound by a caller. Binding derives each slot's package name from its pool, and
 * copying goes through binding for that reason.
 */
#include "level/simple_object.h"

#include "level/level_object.h"
#include "level/record_fields.h"

namespace qorvex {

namespace {

// Both the number written and the highest one accepted. A new row needs this raised and a guard on
// the new number in SurfaceRecord, or older records would be read out of step from that row on.
constexpr int32_t kSurfaceVersion = 9;

// The surface's record part after its version, one line a row of the record table; each row is
// present from its first version on. Shared by reading and writing, so the two cannot drift.
template <class TSurface, class TFields>
void SurfaceRecord(TSurface& S, TFields& Field, int32_t Version) {
  // S is const when writing and mutable when reading, so each row must compile for both. The comma
  // operator runs left to right, which makes the order within a line stream order too.
  Field(S.Color);
  Field(S.Texture1Name), Field(S.Texture1Package), Field(S.Texture2Name);
  Field(S.Texture2Package), Field(S.LightmapName), Field(S.LightmapPackage);
  Field(S.Texture3Name), Field(S.Texture3Package);
  Field(S.RotationX), Field(S.RotationY), Field(S.RotationZ), Field(S.RotationCentre);
  Field(S.DoCullFace), Field(S.DoLightIntersect), Field(S.DoBlending), Field(S.DoTexture1);
  Field(S.DoTexture2), Field(S.DoLightmap);
  Field(S.GridSizeU), Field(S.GridSizeV), Field(S.GridMode);
  Field(S.AmbientColor), Field(S.DiffuseColor), Field(S.SpecularColor), Field(S.EmissionColor);
  Field(S.Shininess);
  // Guarded rows stand at their place in the stream, not sorted by version. A version 3 record has
  // these two, goes straight on to BlendFunc1 and has the clamp flags further down; moving a block
  // would misread existing records.
  if (Version >= 2) Field(S.LinkedShader), Field(S.ShaderActive);
  if (Version >= 4) {
    Field(S.ShVarFloat1), Field(S.ShVarFloat2), Field(S.ShVarFloat3), Field(S.ShVarFloat4);
    Field(S.ShVarInt1), Field(S.ShVarInt2), Field(S.ShVarInt3), Field(S.ShVarInt4);
    Field(S.ShVarVec1), Field(S.ShVarVec2), Field(S.ShVarVec3), Field(S.ShVarVec4);
  }
  Field(S.BlendFunc1), Field(S.BlendFunc2), Field(S.Tex2BlendFunc1), Field(S.Tex2BlendFunc2);
  Field(S.DoCollision), Field(S.IsVisible);
  // TagOneI is one byte in memory but an int32 in the record, hence its own kind of row; TagTwoI
  // is an int32 in memory and takes the plain one.
  Field.LowByte(S.TagOneI), Field(S.TagOneF), Field(S.TagOneV), Field(S.TagOneS);
  Field(S.TagTwoI), Field(S.TagTwoF), Field(S.TagTwoV), Field(S.TagTwoS);
  if (Version >= 3) Field(S.ClampTexture1), Field(S.ClampTexture2);
  if (Version >= 5) Field(S.Tex1GenFlags), Field(S.Tex2GenFlags);
  if (Version >= 6) {
    Field(S.Tex1GenSMode), Field(S.Tex1GenTMode), Field(S.Tex1GenRMode), Field(S.Tex1GenQMode);
    Field(S.Tex2GenSMode), Field(S.Tex2GenTMode), Field(S.Tex2GenRMode), Field(S.Tex2GenQMode);
  }
  if (Version >= 7) Field(S.BeforeRenderScript), Field(S.AfterRenderScript), Field(S.ReservedScript);
  if (Version >= 8) Field(S.DoPolygonOffset), Field(S.PolygonOffsetFactor), Field(S.PolygonOffsetUnits);
  // A skipped row leaves its members as they were: a version 8 record read into a new surface
  // keeps DoLightmapOffset false and both offset values 0.
  if (Version >= 9) {
    Field(S.DoLightmapOffset), Field(S.LightmapOffsetFactor), Field(S.LightmapOffsetUnits);
  }
}

std::string PoolNameOf(const TLevel_TexturePoolEntry* Pool) {
  return Pool == nullptr ? std::string() : Pool->PoolName;
}

}  // namespace

TLevel_SimpleObject::TLevel_SimpleObject() { TypeID = 2; }

// Gives a surface with default values and copies nothing; Assign does the copying. A derived class
// must override this to get its own type.
std::unique_ptr<TLevel_RootObject> TLevel_SimpleObject::CreateLike() const {
  return std::make_unique<TLevel_SimpleObject>();
}

void TLevel_SimpleObject::ReadData(TLevelRecordReader& Reader) {
  TLevel_RootObject::ReadData(Reader);
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  // Versions 0 and 10 are both refused before any surface field changes, since the rows of an
  // unknown layout cannot be told apart.
  if (Version < 1 || Version > kSurfaceVersion) {
    Reader.Fail();
    return;
  }
  TRecordFieldReader Fields(Reader);
  SurfaceRecord(*this, Fields, Version);
}

void TLevel_SimpleObject::WriteData(TStreamWriter& Writer) const {
  TLevel_RootObject::WriteData(Writer);
  // The current version is written whatever version was read, so a surface loaded from an old
  // record is saved with the later rows as well.
  Writer.WriteInt32(kSurfaceVersion);
  TRecordFieldWriter Fields(Writer);
  SurfaceRecord(*this, Fields, kSurfaceVersion);
}

bool TLevel_SimpleObject::SortPosition(TVec3d& Position, double& Factor) const {
  const auto* Object = dynamic_cast<const TLevel_Object*>(Parent());
  // Also taken when there is no parent; Position and Factor are then left untouched.
  if (Object == nullptr) return false;
  Position = Object->Position;
  Factor = Object->DistanceFactor;
  return true;
}

void TLevel_SimpleObject::BindTexture1(TLevel_TexturePoolEntry* Pool) {
  Texture1Pool = Pool;
  Texture1Package = PoolNameOf(Pool);
}

void TLevel_SimpleObject::BindTexture2(TLevel_TexturePoolEntry* Pool) {
  Texture2Pool = Pool;
  Texture2Package = PoolNameOf(Pool);
}

void TLevel_SimpleObject::BindLightmap(TLevel_TexturePoolEntry* Pool) {
  LightmapPool = Pool;
  LightmapPackage = PoolNameOf(Pool);
  // The cached bitmap belongs to the former pool's texture list, so pointer and name are dropped
  // together, even when the same pool is bound again.
  CachedLightmap = nullptr;
  CachedLightmapName.clear();
}

void TLevel_SimpleObject::BindTexture3(TLevel_TexturePoolEntry* Pool) {
  Texture3Pool = Pool;
  Texture3Package = PoolNameOf(Pool);
}

void TLevel_SimpleObject::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_RootObject::Assign(Source, WithParent);
  const auto* S = dynamic_cast<const TLevel_SimpleObject*>(Source);
  // A null source or one that is no surface ends here, with only the inherited part assigned.
  if (S == nullptr) return;
  // This list is kept by hand, apart from SurfaceRecord: a new stored field must be added in both
  // places.
  Color = S->Color;
  // The Bind methods are virtual, so a derived class's override runs here; the package name comes
  // from the pool and is not copied from S.
  BindTexture1(S->Texture1Pool);
  Texture1Name = S->Texture1Name;
  BindTexture2(S->Texture2Pool);
  Texture2Name = S->Texture2Name;
  BindLightmap(S->LightmapPool);
  LightmapName = S->LightmapName;
  GridSizeU = S->GridSizeU;
  GridSizeV = S->GridSizeV;
  GridMode = S->GridMode;
  BindTexture3(S->Texture3Pool);
  Texture3Name = S->Texture3Name;
  Tex1GenFlags = S->Tex1GenFlags;
  Tex2GenFlags = S->Tex2GenFlags;
  Tex1GenSMode = S->Tex1GenSMode;
  Tex1GenTMode = S->Tex1GenTMode;
  Tex1GenRMode = S->Tex1GenRMode;
  Tex1GenQMode = S->Tex1GenQMode;
  Tex2GenSMode = S->Tex2GenSMode;
  Tex2GenTMode = S->Tex2GenTMode;
  Tex2GenRMode = S->Tex2GenRMode;
  Tex2GenQMode = S->Tex2GenQMode;
  RotationX = S->RotationX;
  RotationY = S->RotationY;
  RotationZ = S->RotationZ;
  RotationCentre = S->RotationCentre;
  DoCullFace = S->DoCullFace;
  DoLightIntersect = S->DoLightIntersect;
  DoBlending = S->DoBlending;
  DoTexture1 = S->DoTexture1;
  DoTexture2 = S->DoTexture2;
  DoLightmap = S->DoLightmap;
  AmbientColor = S->AmbientColor;
  DiffuseColor = S->DiffuseColor;
  SpecularColor = S->SpecularColor;
  EmissionColor = S->EmissionColor;
  Shininess = S->Shininess;
  BlendFunc1 = S->BlendFunc1;
  BlendFunc2 = S->BlendFunc2;
  Tex2BlendFunc1 = S->Tex2BlendFunc1;
  Tex2BlendFunc2 = S->Tex2BlendFunc2;
  DoCollision = S->DoCollision;
  // Set directly, so an override of SetIsVisible does not run during a copy.
  IsVisible = S->IsVisible;
  TagOneI = S->TagOneI;
  TagOneF = S->TagOneF;
  TagOneV = S->TagOneV;
  TagOneS = S->TagOneS;
  TagTwoI = S->TagTwoI;
  TagTwoF = S->TagTwoF;
  TagTwoV = S->TagTwoV;
  TagTwoS = S->TagTwoS;
  ClampTexture1 = S->ClampTexture1;
  ClampTexture2 = S->ClampTexture2;
  LinkedShader = S->LinkedShader;
  ShaderActive = S->ShaderActive;
  ShVarFloat1 = S->ShVarFloat1;
  ShVarFloat2 = S->ShVarFloat2;
  ShVarFloat3 = S->ShVarFloat3;
  ShVarFloat4 = S->ShVarFloat4;
  ShVarInt1 = S->ShVarInt1;
  ShVarInt2 = S->ShVarInt2;
  ShVarInt3 = S->ShVarInt3;
  ShVarInt4 = S->ShVarInt4;
  ShVarVec1 = S->ShVarVec1;
  ShVarVec2 = S->ShVarVec2;
  ShVarVec3 = S->ShVarVec3;
  ShVarVec4 = S->ShVarVec4;
  BeforeRenderScript = S->BeforeRenderScript;
  AfterRenderScript = S->AfterRenderScript;
  ReservedScript = S->ReservedScript;
  DoPolygonOffset = S->DoPolygonOffset;
  PolygonOffsetFactor = S->PolygonOffsetFactor;
  PolygonOffsetUnits = S->PolygonOffsetUnits;
  DoLightmapOffset = S->DoLightmapOffset;
  LightmapOffsetFactor = S->LightmapOffsetFactor;
  LightmapOffsetUnits = S->LightmapOffsetUnits;
}

}  // namespace qorvex
