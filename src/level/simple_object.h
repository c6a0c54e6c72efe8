#pragma once
// TLevel_SimpleObject (type id 2): a textured surface, base of polygons, planes and grass.
//
// It holds four texture slots (pool, package name, texture name), colour and material, blending,
// culling and polygon offset, a shader link with sixteen user values, the collision and
// visibility flags, two sets of tags and the names of the scripts fired around its drawing.
// The pools and the lightmap cache are not owned (the level's pool list and the pool own them);
// binding a slot records the pool's name as the slot's package.
//
// Record part (versions 1 to 9, written 9): the rows of SurfaceRecord in simple_object.cpp,
// each present from its first version on, in table order. TagOneI is stored as an int32 of
// which the low byte is kept.
#include <cstdint>
#include <string>

#include "core/texture_pool_entry.h"
#include "level/root_object.h"
#include "platform/gl_bitmap_2d.h"

namespace qorvex {

class TSurfaceShader;

class TLevel_SimpleObject : public TLevel_RootObject {
  QORVEX_SCRIPT_CLASS("TLevel_SimpleObject", &TLevel_RootObject::StaticScriptClass())

 public:
  TLevel_SimpleObject();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The inherited Assign; from another surface every stored field (pools bound through the
  // Bind operations), not the run-time tags, PictureDescription or the lightmap cache.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;
  // The parent object's position and distance factor, when the parent is a TLevel_Object.
  bool SortPosition(TVec3d& Position, double& Factor) const override;

  // Each stores the pool and its name as the slot's package (empty for nil); the texture name
  // stays. BindLightmap also empties the lightmap cache.
  virtual void BindTexture1(TLevel_TexturePoolEntry* Pool);
  virtual void BindTexture2(TLevel_TexturePoolEntry* Pool);
  virtual void BindLightmap(TLevel_TexturePoolEntry* Pool);
  virtual void BindTexture3(TLevel_TexturePoolEntry* Pool);
  virtual void SetIsVisible(bool Value) { IsVisible = Value; }

  // Drawing state (surface_render.cpp). DoRender fires BeforeRenderScript and, for a visible
  // surface, sets shader, blending, culling, polygon offset and Color, draws the children and
  // fires AfterRenderScript. AfterRender makes no program current when a shader is linked and
  // switches both polygon offsets off. Render context current, main thread.
  void DoRender(double DeltaTime, double TotalTime) override;
  void AfterRender() override;

  TVec4d Color{1, 1, 1, 1};
  TLevel_TexturePoolEntry* Texture1Pool = nullptr;
  std::string Texture1Package;
  std::string Texture1Name;
  bool ClampTexture1 = false;
  TLevel_TexturePoolEntry* Texture2Pool = nullptr;
  std::string Texture2Package;
  std::string Texture2Name;
  bool ClampTexture2 = false;
  TLevel_TexturePoolEntry* LightmapPool = nullptr;
  TglBitmap2D* CachedLightmap = nullptr;  // owned by LightmapPool's texture list
  std::string CachedLightmapName;
  std::string LightmapPackage;
  std::string LightmapName;
  int32_t GridSizeU = 32;
  int32_t GridSizeV = 32;
  int32_t GridMode = 1;
  TLevel_TexturePoolEntry* Texture3Pool = nullptr;
  std::string Texture3Package;
  std::string Texture3Name;
  double RotationX = 0;
  double RotationY = 0;
  double RotationZ = 0;
  TVec3d RotationCentre;
  bool DoCullFace = true;
  bool DoLightIntersect = true;
  bool DoBlending = false;
  bool DoTexture1 = true;
  bool DoTexture2 = false;
  bool DoLightmap = false;
  TVec4d AmbientColor;
  TVec4d DiffuseColor;
  TVec4d SpecularColor;
  TVec4d EmissionColor;
  double Shininess = 0;
  std::string LinkedShader;
  bool ShaderActive = false;
  double ShVarFloat1 = 0, ShVarFloat2 = 0, ShVarFloat3 = 0, ShVarFloat4 = 0;
  int32_t ShVarInt1 = 0, ShVarInt2 = 0, ShVarInt3 = 0, ShVarInt4 = 0;
  TVec4d ShVarVec1, ShVarVec2, ShVarVec3, ShVarVec4;
  uint8_t BlendFunc1 = 4;
  uint8_t BlendFunc2 = 5;
  uint8_t Tex2BlendFunc1 = 0;
  uint8_t Tex2BlendFunc2 = 0;
  uint8_t Tex1GenFlags = 0;  // bit 0 S, bit 1 T, bit 2 R, bit 3 Q
  uint8_t Tex2GenFlags = 0;
  uint8_t Tex1GenSMode = 0, Tex1GenTMode = 0, Tex1GenRMode = 0, Tex1GenQMode = 0;
  uint8_t Tex2GenSMode = 0, Tex2GenTMode = 0, Tex2GenRMode = 0, Tex2GenQMode = 0;
  bool DoCollision = true;
  bool IsVisible = true;
  bool DoPolygonOffset = false;
  float PolygonOffsetFactor = 0;
  float PolygonOffsetUnits = 0;
  bool DoLightmapOffset = false;
  float LightmapOffsetFactor = 0;
  float LightmapOffsetUnits = 0;
  std::string BeforeRenderScript;
  std::string AfterRenderScript;
  std::string ReservedScript;
  std::string PictureDescription;  // run time only
  uint8_t TagOneI = 0;  // 1 picture place, 2 in-game-menu surface
  double TagOneF = 0;
  TVec3d TagOneV;
  std::string TagOneS;
  int32_t TagTwoI = 0;
  double TagTwoF = 0;
  TVec3d TagTwoV;
  std::string TagTwoS;
  int32_t RunTagI1 = 0, RunTagI2 = 0;  // run time only, as the five below
  float RunTagF1 = 0, RunTagF2 = 0;
  bool RunTagB1 = false, RunTagB2 = false;
  // The shader found for LinkedShader, looked up on first use, not owned: the process-wide
  // shader list is filled once at start-up and outlives every level.
  TSurfaceShader* LinkedShaderObject = nullptr;
};

}  // namespace qorvex
