#pragma once
// Internal to polygon drawing: the texture-unit plan of one TLevel_Polygon::Render call and the
// steps of it that belong to shaders and reflections (polygon_shader_render.cpp).
#include <cstdint>

namespace qorvex {

class TLevel_Polygon;

constexpr int kNoUnit = -1;

// Tex1Unit: none, 0 texture 1 on unit 0, 2 the lightmap on unit 0 (no texture 1). HeightUnit:
// 0 none, 1 height map on unit 1, 2 the lightmap on unit 1. NormalUnit: 0 none, else its unit.
// ReflectUnit: none or its unit. Reflect2Unit: 0 none, else its unit.
struct TUnitPlan {
  int Tex1Unit = kNoUnit;
  int HeightUnit = 0;
  int NormalUnit = 0;
  int ReflectUnit = kNoUnit;
  int Reflect2Unit = 0;
};

// Enables generation for the set bits (bit 0 S ... bit 3 Q) on the active unit; DisableOthers
// also disables it for the clear bits. When any bit is set, all four modes from their codes.
void EnableTexGen(uint8_t Flags, const uint8_t (&Modes)[4], bool DisableOthers = false);
// Disables generation for the set bits on the active unit.
void DisableTexGen(uint8_t Flags);

// With texture 1 bound and a shader linked: the height map, normal map and the reflection
// textures on the units after unit 0, where the shader has their uniforms.
void UseShaderMaps(TLevel_Polygon& P, TUnitPlan& Plan);
// ReflectionType 2 and 4: the reflection texture(s) projected through the texture matrix from
// the vertex positions that the first pass sends on their units.
void UseProjectiveReflection(TLevel_Polygon& P, TUnitPlan& Plan);
// With a shader linked: normal, tangent, binormal, the sampler units, the camera matrix and the
// reflection type.
void SetShaderGeometry(TLevel_Polygon& P, const TUnitPlan& Plan);
// After the first pass: coordinate generation of the reflection units off on those units.
void DisableReflectionTexGen(const TLevel_Polygon& P, const TUnitPlan& Plan);

}  // namespace qorvex
