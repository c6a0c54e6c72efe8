#pragma once
// The shader seam of surfaces: what level drawing asks of a GLSL program, and where it finds one.
//
// Shaders belong to the engine, a higher layer, so the level declares only the calls surfaces
// and polygons make (TSurfaceShader) and a look-up by name (TSurfaceShaderSource). The engine's
// process-wide shader list installs itself as the source at start-up and removes itself when it
// is freed; tests install a recording fake. Without a source no shader is ever found and
// surfaces draw with the fixed-function pipeline.
//
// Every call needs the render context current and is made on the main thread. A setter writes
// its uniforms only where the program has them, into the program made current by Bind.
#include <cstdint>
#include <string_view>

#include "core/vector_math.h"

namespace qorvex {

class TLevel_RootObject;

class TSurfaceShader {
 public:
  virtual ~TSurfaceShader() = default;

  // Builds the program on first use, then makes it current.
  virtual void Bind() = 0;
  // Makes no program current (program 0).
  virtual void Unbind() = 0;

  // The node whose children are the lights that SetLights writes (not owned; nil: no lights).
  virtual void SetLightRoot(TLevel_RootObject* Root) = 0;
  virtual void SetLights() = 0;
  virtual void SetRenderValues(const TVec3d& CameraPosition, const TVec3d& CameraView, double DeltaTime,
                               double TotalTime) = 0;
  virtual void SetObjectFlags(bool DoLighting, bool DoTexture1, bool DoTexture2, bool DoLightmap) = 0;
  virtual void SetUserValues(int32_t Int1, int32_t Int2, double Float1, double Float2, double Float3, double Float4,
                             int32_t Int3, int32_t Int4, const TVec4d& Vec1, const TVec4d& Vec2, const TVec4d& Vec3,
                             const TVec4d& Vec4) = 0;
  virtual void SetReflection(int32_t Type) = 0;
  virtual void SetGeometryVectors(const TVec4d& Normal, const TVec4d& Tangent, const TVec4d& BiNormal) = 0;
  virtual void SetTextureUnits(int32_t Texture1, int32_t Texture1Height, int32_t Texture1Normal,
                               int32_t Texture1Reflect, int32_t Texture1Reflect2, int32_t Texture2,
                               int32_t Texture2Height, int32_t Texture2Normal, int32_t Lightmap) = 0;
  // One matrix uniform by name, not transposed.
  virtual void SetMatrix(std::string_view Name, const TMatrix4f& Matrix) = 0;

  // Whether the built program has "qor_Object_Texture_1_Height", "qor_Object_Texture_1_Normal",
  // "qor_Object_Texture_1_Reflect", "qor_Object_Texture_1_Reflect2", "qor_Object_Prop_ReflecMatrix".
  virtual bool HasTexture1Height() const = 0;
  virtual bool HasTexture1Normal() const = 0;
  virtual bool HasTexture1Reflect() const = 0;
  virtual bool HasTexture1Reflect2() const = 0;
  virtual bool HasReflecMatrix() const = 0;
};

class TSurfaceShaderSource {
 public:
  virtual ~TSurfaceShaderSource() = default;
  // The shader whose name equals Name byte for byte; nil when there is none.
  virtual TSurfaceShader* FindShader(std::string_view Name) const = 0;
};

// Installs the source (not owned; it must outlive its installation); nil removes it.
void SetSurfaceShaderSource(TSurfaceShaderSource* Source);
TSurfaceShaderSource* SurfaceShaderSource();

// The process-wide light root that a surface hands to its shader; the engine's map loading sets
// it to nil, and nothing else writes it.
extern TLevel_RootObject* EngineLightRoot;

}  // namespace qorvex
