// A stand-in for the engine's shaders: a TSurfaceShader that records its calls and a shader
// source that counts its look-ups, for the surface drawing tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "level/surface_shader.h"

namespace qorvex::test {

// Lets drawing tests see what a surface tells its shader, with no GL program behind it. Each
// setter and bind call appends its name to Calls, so a test can check the order, and some also
// keep their latest arguments for inspection. The source below hands out one such shader by name.
// Neither owns the objects it points to, so the test must keep them alive.
class TRecordingShader : public TSurfaceShader {
 public:
  struct TUserValues {
    int32_t Ints[4]{};
    double Floats[4]{};
    TVec4d Vecs[4]{};
  };

  void Bind() override { Calls.push_back("Bind"); }
  void Unbind() override { Calls.push_back("Unbind"); }
  void SetLightRoot(TLevel_RootObject* Root) override {
    Calls.push_back("SetLightRoot");
    LightRoot = Root;
  }
  void SetLights() override { Calls.push_back("SetLights"); }
  void SetRenderValues(const TVec3d& CameraPosition, const TVec3d& CameraView, double DeltaTime,
                       double TotalTime) override {
    Calls.push_back("SetRenderValues");
    Position = CameraPosition;
    View = CameraView;
    Times[0] = DeltaTime;
    Times[1] = TotalTime;
  }
  void SetObjectFlags(bool DoLighting, bool DoTexture1, bool DoTexture2, bool DoLightmap) override {
    Calls.push_back("SetObjectFlags");
    Flags = {DoLighting, DoTexture1, DoTexture2, DoLightmap};
  }
  void SetUserValues(int32_t Int1, int32_t Int2, double Float1, double Float2, double Float3, double Float4,
                     int32_t Int3, int32_t Int4, const TVec4d& Vec1, const TVec4d& Vec2, const TVec4d& Vec3,
                     const TVec4d& Vec4) override {
    Calls.push_back("SetUserValues");
    // Int3 and Int4 arrive after the floats but are stored as Ints[2] and Ints[3], grouped by
    // type.
    User = TUserValues{{Int1, Int2, Int3, Int4}, {Float1, Float2, Float3, Float4}, {Vec1, Vec2, Vec3, Vec4}};
  }
  // The type becomes part of the entry, so type 2 is logged as "SetReflection 2".
  void SetReflection(int32_t Type) override { Calls.push_back("SetReflection " + std::to_string(Type)); }
  // Only the call is logged here; the vectors are dropped.
  void SetGeometryVectors(const TVec4d&, const TVec4d&, const TVec4d&) override {
    Calls.push_back("SetGeometryVectors");
  }
  void SetTextureUnits(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
    Calls.push_back("SetTextureUnits");
  }
  // Logs which matrix was set but not its contents.
  void SetMatrix(std::string_view Name, const TMatrix4f&) override {
    Calls.push_back("SetMatrix " + std::string(Name));
  }
  // These queries answer no and leave no trace in Calls, so code that asks first sees a shader
  // without the optional inputs.
  bool HasTexture1Height() const override { return false; }
  bool HasTexture1Normal() const override { return false; }
  bool HasTexture1Reflect() const override { return false; }
  bool HasTexture1Reflect2() const override { return false; }
  bool HasReflecMatrix() const override { return false; }

  std::vector<std::string> Calls;
  TLevel_RootObject* LightRoot = nullptr;
  TVec3d Position, View;
  double Times[2]{};
  std::vector<bool> Flags;
  TUserValues User;
};

// Finds Shader under Name; counts every look-up.
class TRecordingShaderSource : public TSurfaceShaderSource {
 public:
  TSurfaceShader* FindShader(std::string_view Wanted) const override {
    // Counted before the name is compared, so misses count too.
    ++Lookups;
    return Wanted == Name ? Shader : nullptr;
  }

  std::string Name;
  // While this is null, even a matching name finds nothing.
  TSurfaceShader* Shader = nullptr;
  // Mutable because FindShader is const yet has to count.
  mutable int Lookups = 0;
};

}  // namespace qorvex::test
