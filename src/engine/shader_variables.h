#pragma once
// The uniform setters of one GLSL program (TEngine_ShaderVariables) and the table of standard
// uniform names the engine fills before a surface is drawn.
//
// The locations of the table's uniforms are looked up once, after linking (LookupVariables), and
// kept: the setters run for every surface in every frame. A uniform is present when its location
// was found; a table setter writes only present uniforms. The by-name setters and the light
// uniforms look their location up each time. Nothing is written while the owner shader has no
// linked program (not built yet, or its build failed), so no setter raises a GL error.
//
// Setters write into the program current in GL, which is the owner's after its Bind. The
// variables belong to their shader (TEngine_Shader::Variables); Owner is that shader.
#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/vector_math.h"

namespace qorvex {

class TEngine_Shader;
struct TShaderLight;

// The standard uniforms, in table order (ORDER UNIFORM: kShaderUniformNames).
enum class TShaderUniform : size_t {
  CameraPosition, CameraView, DeltaTime, TotalTime,
  Texture1, Texture1Height, Texture1Normal, Texture1Reflect, Texture1Reflect2,
  Texture2, Texture2Height, Texture2Normal, TextureLightmap,
  NormalVec, TangentVec, BiNormalVec,
  DoLighting, DoTexture1, DoTexture2, DoLightmap,
  Reflection, ReflecMatrix,
  UserFloat1, UserFloat2, UserFloat3, UserFloat4,
  UserInt1, UserInt2, UserInt3, UserInt4,
  UserVec1, UserVec2, UserVec3, UserVec4,
  Count
};
inline constexpr size_t kShaderUniformCount = static_cast<size_t>(TShaderUniform::Count);

// ORDER UNIFORM: the names shader files use, letter for letter.
inline constexpr std::array<std::string_view, kShaderUniformCount> kShaderUniformNames = {
    "qor_Render_Camera_Position", "qor_Render_Camera_View", "qor_Render_Time_DeltaTime",
    "qor_Render_Time_TotalTime",
    "qor_Object_Texture_1", "qor_Object_Texture_1_Height", "qor_Object_Texture_1_Normal",
    "qor_Object_Texture_1_Reflect", "qor_Object_Texture_1_Reflect2",
    "qor_Object_Texture_2", "qor_Object_Texture_2_Height", "qor_Object_Texture_2_Normal",
    "qor_Object_Texture_Lightmap",
    "qor_Object_Geo_NormalVec", "qor_Object_Geo_TangentVec", "qor_Object_Geo_BiNormalVec",
    "qor_Object_Prop_DoLighting", "qor_Object_Prop_DoTexture1", "qor_Object_Prop_DoTexture2",
    "qor_Object_Prop_DoLightmap",
    "qor_Object_Prop_Reflection", "qor_Object_Prop_ReflecMatrix",
    "qor_User_Float_1", "qor_User_Float_2", "qor_User_Float_3", "qor_User_Float_4",
    "qor_User_Int_1", "qor_User_Int_2", "qor_User_Int_3", "qor_User_Int_4",
    "qor_User_Vec_1", "qor_User_Vec_2", "qor_User_Vec_3", "qor_User_Vec_4"};
static_assert(kShaderUniformNames.size() == 34 && kShaderUniformNames.back() == "qor_User_Vec_4");

class TEngine_BasicShaderVariables {
 public:
  explicit TEngine_BasicShaderVariables(TEngine_Shader& OwnerShader) : Owner(OwnerShader) {}
  TEngine_BasicShaderVariables(const TEngine_BasicShaderVariables&) = delete;
  TEngine_BasicShaderVariables& operator=(const TEngine_BasicShaderVariables&) = delete;
  virtual ~TEngine_BasicShaderVariables() = default;

  TEngine_Shader& Owner;
};

class TEngine_ShaderVariables : public TEngine_BasicShaderVariables {
 public:
  using TEngine_BasicShaderVariables::TEngine_BasicShaderVariables;

  // The uniform's location in the owner's program; -1 when the program lacks it or is not linked.
  GLint GetLocation(std::string_view Name) const;
  void SetFloat(std::string_view Name, float Value);
  void SetInt(std::string_view Name, int32_t Value);
  void SetVec3f(std::string_view Name, const TVec3f& Value);
  void SetVec4f(std::string_view Name, const TVec4f& Value);
  // One matrix, not transposed (OpenGL order).
  void SetMatrix(std::string_view Name, const TMatrix4f& Value);
  // Doubles are sent as singles.
  void SetVec3d(std::string_view Name, const TVec3d& Value);
  void SetVec4d(std::string_view Name, const TVec4d& Value);

  // Looks up and keeps the location of every table uniform (all absent without a linked program).
  void LookupVariables();
  bool Has(TShaderUniform Uniform) const { return Location(Uniform) >= 0; }
  GLint Location(TShaderUniform Uniform) const { return Locations_[static_cast<size_t>(Uniform)]; }

  // Sampler units, in table order.
  void SetTextureUnits(int32_t Texture1, int32_t Texture1Height, int32_t Texture1Normal, int32_t Texture1Reflect,
                       int32_t Texture1Reflect2, int32_t Texture2, int32_t Texture2Height, int32_t Texture2Normal,
                       int32_t Lightmap);
  // Booleans as 0 or 1.
  void SetObjectFlags(bool DoLighting, bool DoTexture1, bool DoTexture2, bool DoLightmap);
  void SetReflection(int32_t Type);
  void SetGeometryVectors(const TVec4d& Normal, const TVec4d& Tangent, const TVec4d& BiNormal);
  void SetRenderValues(const TVec3d& CameraPosition, const TVec3d& CameraView, double DeltaTime, double TotalTime);
  // The light uniforms of one light, by name, without a presence test.
  void SetLight(const TShaderLight& Light);
  // SetLight for every child of the owner's Lights that is a light; nothing when Lights is nil.
  void SetLights();
  void SetUserValues(int32_t Int1, int32_t Int2, double Float1, double Float2, double Float3, double Float4,
                     int32_t Int3, int32_t Int4, const TVec4d& Vec1, const TVec4d& Vec2, const TVec4d& Vec3,
                     const TVec4d& Vec4);

 private:
  void SetTableInt(TShaderUniform Uniform, int32_t Value);
  void SetTableFloat(TShaderUniform Uniform, double Value);
  void SetTableVec3(TShaderUniform Uniform, const TVec3d& Value);
  void SetTableVec4(TShaderUniform Uniform, const TVec4d& Value);

  std::array<GLint, kShaderUniformCount> Locations_ = MissingLocations();
  static constexpr std::array<GLint, kShaderUniformCount> MissingLocations() {
    std::array<GLint, kShaderUniformCount> locations{};
    locations.fill(-1);
    return locations;
  }
};

}  // namespace qorvex
