/*
 * Writes the engine's values into the uniforms of the owner's program. Table setters use locations
 * stored by LookupVariables, while by-name setters, which the lights also use, ask GL on each
 * call. Both paths drop the value when the location is -1. GL writes to whichever program is
 * current, so the owner must be bound first, and LookupVariables must have run after the link or
 * the table setters write nothing.
 */
#include "engine/shader_variables.h"

#include <string>

#include "engine/shader.h"
#include "engine/shader_light.h"
#include "level/root_object.h"

namespace qorvex {

namespace {

// The engine computes in doubles but these uniforms are set through GL's single-precision calls,
// so both overloads narrow each component.
TVec3f Singles(const TVec3d& Value) {
  return {static_cast<float>(Value.x), static_cast<float>(Value.y), static_cast<float>(Value.z)};
}

TVec4f Singles(const TVec4d& Value) {
  return {static_cast<float>(Value.x), static_cast<float>(Value.y), static_cast<float>(Value.z),
          static_cast<float>(Value.w)};
}

// glUniform on location -1 is ignored, but raises an error when no program is current (the
// case of a shader whose build failed): nothing is written for a missing uniform.
void Uniform1i(GLint Location, int32_t Value) {
  if (Location >= 0) glUniform1i(Location, Value);
}
void Uniform1f(GLint Location, float Value) {
  if (Location >= 0) glUniform1f(Location, Value);
}
void Uniform3f(GLint Location, const TVec3f& Value) {
  if (Location >= 0) glUniform3f(Location, Value.x, Value.y, Value.z);
}
void Uniform4f(GLint Location, const TVec4f& Value) {
  if (Location >= 0) glUniform4f(Location, Value.x, Value.y, Value.z, Value.w);
}

}  // namespace

GLint TEngine_ShaderVariables::GetLocation(std::string_view Name) const {
  // Querying a program that is not linked raises a GL error; returning -1 here makes the setters
  // skip the write instead.
  if (!Owner.IsLinked()) return -1;
  // GL expects a zero-terminated name, which a string_view does not promise, hence the temporary
  // string.
  return glGetUniformLocation(Owner.Program, std::string(Name).c_str());
}

void TEngine_ShaderVariables::SetFloat(std::string_view Name, float Value) { Uniform1f(GetLocation(Name), Value); }

void TEngine_ShaderVariables::SetInt(std::string_view Name, int32_t Value) { Uniform1i(GetLocation(Name), Value); }

void TEngine_ShaderVariables::SetVec3f(std::string_view Name, const TVec3f& Value) {
  Uniform3f(GetLocation(Name), Value);
}

void TEngine_ShaderVariables::SetVec4f(std::string_view Name, const TVec4f& Value) {
  Uniform4f(GetLocation(Name), Value);
}

void TEngine_ShaderVariables::SetMatrix(std::string_view Name, const TMatrix4f& Value) {
  const GLint location = GetLocation(Name);
  // Tests the location itself, as the Uniform helpers do for the other types. GL_FALSE sends the
  // 16 floats in the order they are stored.
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, Value.data());
}

void TEngine_ShaderVariables::SetVec3d(std::string_view Name, const TVec3d& Value) { SetVec3f(Name, Singles(Value)); }

void TEngine_ShaderVariables::SetVec4d(std::string_view Name, const TVec4d& Value) { SetVec4f(Name, Singles(Value)); }

void TEngine_ShaderVariables::LookupVariables() {
  // The index is both the enum value and the position in the name table, so the two must keep the
  // same order: 4 is Texture1 and also "qor_Object_Texture_1". Locations belong to one link of one
  // program, so this has to run again after every rebuild.
  for (size_t i = 0; i < kShaderUniformCount; ++i) Locations_[i] = GetLocation(kShaderUniformNames[i]);
}

// The table setters read the stored location instead of asking GL, which keeps them cheap enough
// to run for each surface.
void TEngine_ShaderVariables::SetTableInt(TShaderUniform Uniform, int32_t Value) {
  Uniform1i(Location(Uniform), Value);
}

void TEngine_ShaderVariables::SetTableFloat(TShaderUniform Uniform, double Value) {
  Uniform1f(Location(Uniform), static_cast<float>(Value));
}

void TEngine_ShaderVariables::SetTableVec3(TShaderUniform Uniform, const TVec3d& Value) {
  Uniform3f(Location(Uniform), Singles(Value));
}

void TEngine_ShaderVariables::SetTableVec4(TShaderUniform Uniform, const TVec4d& Value) {
  Uniform4f(Location(Uniform), Singles(Value));
}

// The values are texture unit numbers, not texture object names: 2 makes the sampler read what is
// bound to GL_TEXTURE2. GLSL samplers are set with the integer call, so SetTableInt serves here.
void TEngine_ShaderVariables::SetTextureUnits(int32_t Texture1, int32_t Texture1Height, int32_t Texture1Normal,
                                              int32_t Texture1Reflect, int32_t Texture1Reflect2, int32_t Texture2,
                                              int32_t Texture2Height, int32_t Texture2Normal, int32_t Lightmap) {
  SetTableInt(TShaderUniform::Texture1, Texture1);
  SetTableInt(TShaderUniform::Texture1Height, Texture1Height);
  SetTableInt(TShaderUniform::Texture1Normal, Texture1Normal);
  SetTableInt(TShaderUniform::Texture1Reflect, Texture1Reflect);
  SetTableInt(TShaderUniform::Texture1Reflect2, Texture1Reflect2);
  SetTableInt(TShaderUniform::Texture2, Texture2);
  SetTableInt(TShaderUniform::Texture2Height, Texture2Height);
  SetTableInt(TShaderUniform::Texture2Normal, Texture2Normal);
  SetTableInt(TShaderUniform::TextureLightmap, Lightmap);
}

void TEngine_ShaderVariables::SetObjectFlags(bool DoLighting, bool DoTexture1, bool DoTexture2, bool DoLightmap) {
  // The integer call can set a GLSL uniform declared as bool or as int, so a shader may declare
  // these flags either way.
  SetTableInt(TShaderUniform::DoLighting, DoLighting ? 1 : 0);
  SetTableInt(TShaderUniform::DoTexture1, DoTexture1 ? 1 : 0);
  SetTableInt(TShaderUniform::DoTexture2, DoTexture2 ? 1 : 0);
  SetTableInt(TShaderUniform::DoLightmap, DoLightmap ? 1 : 0);
}

void TEngine_ShaderVariables::SetReflection(int32_t Type) { SetTableInt(TShaderUniform::Reflection, Type); }

// A uniform keeps its value throughout a draw call, so one set of vectors applies to all vertices
// of that call.
void TEngine_ShaderVariables::SetGeometryVectors(const TVec4d& Normal, const TVec4d& Tangent,
                                                 const TVec4d& BiNormal) {
  SetTableVec4(TShaderUniform::NormalVec, Normal);
  SetTableVec4(TShaderUniform::TangentVec, Tangent);
  SetTableVec4(TShaderUniform::BiNormalVec, BiNormal);
}

void TEngine_ShaderVariables::SetRenderValues(const TVec3d& CameraPosition, const TVec3d& CameraView,
                                              double DeltaTime, double TotalTime) {
  SetTableVec3(TShaderUniform::CameraPosition, CameraPosition);
  SetTableVec3(TShaderUniform::CameraView, CameraView);
  SetTableFloat(TShaderUniform::DeltaTime, DeltaTime);
  SetTableFloat(TShaderUniform::TotalTime, TotalTime);
}

void TEngine_ShaderVariables::SetLight(const TShaderLight& Light) {
  // A light named "Sun" fills "qor_Light_Sun_Geo_Position" and so on. The node's name is thus part
  // of the interface to the shader source: renaming the node disconnects it from a shader that
  // declares the old name, and of two lights with the same name the one set later wins.
  const std::string prefix = "qor_Light_" + Light.Name;
  SetVec3d(prefix + "_Geo_Position", Light.Position);
  SetVec3d(prefix + "_Geo_Direction", Light.Direction);
  // The endings must match the shader source letter for letter, this spelling included; a mismatch
  // raises no error, the value is just not written.
  SetVec3d(prefix + "_Lg_Attitution", Light.Attenuation);
  SetInt(prefix + "_Lg_LightType", Light.LightType);
  SetVec4d(prefix + "_Lg_AmbientColor", Light.AmbientColor);
  SetVec4d(prefix + "_Lg_SpecularColor", Light.SpecularColor);
  SetVec4d(prefix + "_Lg_DiffuseColor", Light.DiffuseColor);
  SetFloat(prefix + "_Lg_SpotCutOff", static_cast<float>(Light.SpotCutOff));
  SetFloat(prefix + "_Lg_SpotExponent", static_cast<float>(Light.SpotExponent));
  SetFloat(prefix + "_Lg_AnglePower", static_cast<float>(Light.AnglePower));
}

void TEngine_ShaderVariables::SetLights() {
  // The root is read from the owner at the time of the call, so SetLightRoot has to come first for
  // a new view.
  const TLevel_RootObject* root = Owner.Lights;
  if (root == nullptr) return;
  for (int i = 0; i < root->Children.Count(); ++i) {
    const TLevel_RootObject* child = root->Children.ItemI(i);
    if (child == nullptr) continue;
    // Only direct children are examined; a light nested below another child is not sent. Each
    // light found costs ten location lookups by name.
    if (const std::optional<TShaderLight> light = ShaderLightOf(*child)) SetLight(*light);
  }
}

// Int3 and Int4 come after the floats in the parameter list, while the body groups the values by
// type. Numbers convert silently between int and double, so a call with arguments in the wrong
// order still compiles.
void TEngine_ShaderVariables::SetUserValues(int32_t Int1, int32_t Int2, double Float1, double Float2, double Float3,
                                            double Float4, int32_t Int3, int32_t Int4, const TVec4d& Vec1,
                                            const TVec4d& Vec2, const TVec4d& Vec3, const TVec4d& Vec4) {
  SetTableInt(TShaderUniform::UserInt1, Int1);
  SetTableInt(TShaderUniform::UserInt2, Int2);
  SetTableInt(TShaderUniform::UserInt3, Int3);
  SetTableInt(TShaderUniform::UserInt4, Int4);
  SetTableFloat(TShaderUniform::UserFloat1, Float1);
  SetTableFloat(TShaderUniform::UserFloat2, Float2);
  SetTableFloat(TShaderUniform::UserFloat3, Float3);
  SetTableFloat(TShaderUniform::UserFloat4, Float4);
  SetTableVec4(TShaderUniform::UserVec1, Vec1);
  SetTableVec4(TShaderUniform::UserVec2, Vec2);
  SetTableVec4(TShaderUniform::UserVec3, Vec3);
  SetTableVec4(TShaderUniform::UserVec4, Vec4);
}

}  // namespace qorvex
