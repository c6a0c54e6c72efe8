/*
 * Runs TEngine_Shader and its uniform setters on a live GL context and reads the outcome back from
 * GL. The fixture EveryUniform links a program in which the table's uniforms and those of a light
 * "Lamp" are in use, and binds it before a test body starts, so that the tests can call a setter
 * and query the value the program then holds. The remaining tests follow the life of a shader: the
 * first Bind builds it, a failed build leaves program zero bound, and freeing it without a current
 * context leaves GL alone.
 */
#include "engine/shader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/shader_light.h"
#include "engine/shader_list.h"
#include "level/light.h"
#include "level/position_marker.h"
#include "level/root_object.h"
#include "support/gl_test_context.h"
#include "support/scoped_capabilities.h"

namespace qorvex {
namespace {

using ShaderGl = test::GlTest;
using Lines = std::vector<std::string>;

// Declares and uses every uniform of the table and the light uniforms of the light "Lamp"
// (unused uniforms would be optimised away and have no location).
const Lines kEveryUniformVertex = {
    "#version 110",
    "uniform vec3 qor_Render_Camera_Position, qor_Render_Camera_View;",
    "uniform float qor_Render_Time_DeltaTime, qor_Render_Time_TotalTime;",
    "uniform vec4 qor_Object_Geo_NormalVec, qor_Object_Geo_TangentVec, qor_Object_Geo_BiNormalVec;",
    "uniform mat4 qor_Object_Prop_ReflecMatrix;",
    "varying vec4 fromVertex;",
    "void main() {",
    "  fromVertex = vec4(qor_Render_Camera_Position + qor_Render_Camera_View,",
    "                    qor_Render_Time_DeltaTime + qor_Render_Time_TotalTime)",
    "      + qor_Object_Geo_NormalVec + qor_Object_Geo_TangentVec + qor_Object_Geo_BiNormalVec;",
    "  gl_Position = qor_Object_Prop_ReflecMatrix * gl_Vertex;",
    "}"};
// The names must match what the setters write letter for letter, "Lg_Attitution" included, or the
// location is -1 and the read-back fails. The int uniforms are summed and converted with float()
// because GLSL 1.10 has no implicit conversion from int to float.
const Lines kEveryUniformFragment = {
    "#version 110",
    "uniform sampler2D qor_Object_Texture_1, qor_Object_Texture_1_Height, qor_Object_Texture_1_Normal;",
    "uniform sampler2D qor_Object_Texture_1_Reflect, qor_Object_Texture_1_Reflect2;",
    "uniform sampler2D qor_Object_Texture_2, qor_Object_Texture_2_Height, qor_Object_Texture_2_Normal;",
    "uniform sampler2D qor_Object_Texture_Lightmap;",
    "uniform int qor_Object_Prop_DoLighting, qor_Object_Prop_DoTexture1, qor_Object_Prop_DoTexture2;",
    "uniform int qor_Object_Prop_DoLightmap, qor_Object_Prop_Reflection;",
    "uniform float qor_User_Float_1, qor_User_Float_2, qor_User_Float_3, qor_User_Float_4;",
    "uniform int qor_User_Int_1, qor_User_Int_2, qor_User_Int_3, qor_User_Int_4;",
    "uniform vec4 qor_User_Vec_1, qor_User_Vec_2, qor_User_Vec_3, qor_User_Vec_4;",
    "uniform vec3 qor_Light_Lamp_Geo_Position, qor_Light_Lamp_Geo_Direction, qor_Light_Lamp_Lg_Attitution;",
    "uniform int qor_Light_Lamp_Lg_LightType;",
    "uniform vec4 qor_Light_Lamp_Lg_AmbientColor, qor_Light_Lamp_Lg_SpecularColor, qor_Light_Lamp_Lg_DiffuseColor;",
    "uniform float qor_Light_Lamp_Lg_SpotCutOff, qor_Light_Lamp_Lg_SpotExponent, qor_Light_Lamp_Lg_AnglePower;",
    "varying vec4 fromVertex;",
    "void main() {",
    "  vec2 c = vec2(0.5);",
    "  vec4 sum = fromVertex + texture2D(qor_Object_Texture_1, c) + texture2D(qor_Object_Texture_1_Height, c)",
    "      + texture2D(qor_Object_Texture_1_Normal, c) + texture2D(qor_Object_Texture_1_Reflect, c)",
    "      + texture2D(qor_Object_Texture_1_Reflect2, c) + texture2D(qor_Object_Texture_2, c)",
    "      + texture2D(qor_Object_Texture_2_Height, c) + texture2D(qor_Object_Texture_2_Normal, c)",
    "      + texture2D(qor_Object_Texture_Lightmap, c);",
    "  int flags = qor_Object_Prop_DoLighting + qor_Object_Prop_DoTexture1 + qor_Object_Prop_DoTexture2",
    "      + qor_Object_Prop_DoLightmap + qor_Object_Prop_Reflection + qor_User_Int_1 + qor_User_Int_2",
    "      + qor_User_Int_3 + qor_User_Int_4 + qor_Light_Lamp_Lg_LightType;",
    "  sum += vec4(float(flags), qor_User_Float_1 + qor_User_Float_2, qor_User_Float_3 + qor_User_Float_4,",
    "              qor_Light_Lamp_Lg_SpotCutOff + qor_Light_Lamp_Lg_SpotExponent + qor_Light_Lamp_Lg_AnglePower);",
    "  sum += qor_User_Vec_1 + qor_User_Vec_2 + qor_User_Vec_3 + qor_User_Vec_4;",
    "  sum.xyz += qor_Light_Lamp_Geo_Position + qor_Light_Lamp_Geo_Direction + qor_Light_Lamp_Lg_Attitution;",
    "  sum += qor_Light_Lamp_Lg_AmbientColor + qor_Light_Lamp_Lg_SpecularColor + qor_Light_Lamp_Lg_DiffuseColor;",
    "  gl_FragColor = sum;",
    "}"};
// The smallest pair that links. It uses built-in variables alone, so every lookup of a table
// uniform must come back empty.
const Lines kBareVertex = {"#version 110", "void main() { gl_Position = ftransform(); }"};
const Lines kBareFragment = {"#version 110", "void main() { gl_FragColor = vec4(1.0); }"};

// Just fills in the fields; nothing is compiled until Build or the first Bind.
void SetSources(TEngine_Shader& shader, const std::string& name, const Lines& vertex, const Lines& fragment) {
  shader.Name = name;
  shader.VertexSource = vertex;
  shader.FragmentSource = fragment;
}

// The vectors and colours all differ, so a setter that swaps two of them is caught. Values such as
// 0.1 have no exact binary form and are expected back as the nearest float.
TShaderLight Lamp() {
  TShaderLight light;
  light.Name = "Lamp";
  light.Position = {1, 2, 3};
  light.Direction = {0, -1, 0.5};
  light.Attenuation = {1, 0.5, 0.25};
  light.LightType = 1;
  light.AmbientColor = {0.1, 0.2, 0.3, 0.4};
  light.SpecularColor = {0.5, 0.6, 0.7, 0.8};
  light.DiffuseColor = {1, 0.9, 0.6, 0.5};
  light.SpotCutOff = 45;
  light.SpotExponent = 2;
  light.AnglePower = 0.5;
  return light;
}

// Every setter of the variables once, with some value.
void CallEverySetter(TEngine_ShaderVariables& variables) {
  variables.SetFloat("qor_User_Float_1", 1);
  variables.SetInt("qor_User_Int_1", 1);
  variables.SetVec3f("qor_Render_Camera_View", {1, 2, 3});
  variables.SetVec4f("qor_User_Vec_1", {1, 2, 3, 4});
  variables.SetMatrix("qor_Object_Prop_ReflecMatrix", Matrix4fIdentity());
  variables.SetVec3d("qor_Render_Camera_View", {1, 2, 3});
  variables.SetVec4d("qor_User_Vec_1", {1, 2, 3, 4});
  variables.SetTextureUnits(0, 1, 2, 3, 4, 5, 6, 7, 8);
  variables.SetObjectFlags(true, true, true, true);
  variables.SetReflection(2);
  variables.SetGeometryVectors({0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0});
  variables.SetRenderValues({1, 2, 3}, {4, 5, 6}, 0.5, 10);
  variables.SetLight(Lamp());
  // With no light root set, this must return without writing anything.
  variables.SetLights();
  variables.SetUserValues(1, 2, 1, 2, 3, 4, 3, 4, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4});
}

GLuint CurrentProgram() {
  // Starts at -1, so that a query that writes nothing cannot pass for program 0, which means that
  // no program is bound.
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return static_cast<GLuint>(program);
}

class EveryUniform : public ShaderGl {
 protected:
  void SetUp() override {
    // The context has to be there before Bind, which compiles and links. If linking fails, the
    // ASSERT shows the build log and gtest skips the test body.
    ShaderGl::SetUp();
    SetSources(shader_, "Every", kEveryUniformVertex, kEveryUniformFragment);
    shader_.Bind();
    ASSERT_TRUE(shader_.IsLinked()) << shader_.BuildLog;
  }
  std::vector<float> Floats(const std::string& name, int count) {
    // GL writes all components of the uniform whatever count says, so there is room for the
    // largest one, a 4x4 matrix. The fill of -99 stays visible when nothing was written, as with a
    // missing uniform.
    std::vector<float> values(16, -99.0f);
    const GLint location = glGetUniformLocation(shader_.Program, name.c_str());
    EXPECT_GE(location, 0) << name;
    glGetUniformfv(shader_.Program, location, values.data());
    // Cut to the length of the expected vector, since comparing vectors also compares their sizes.
    values.resize(static_cast<size_t>(count));
    return values;
  }
  GLint Int(const std::string& name) {
    // As in Floats, -99 remains if the uniform does not exist.
    GLint value = -99;
    glGetUniformiv(shader_.Program, glGetUniformLocation(shader_.Program, name.c_str()), &value);
    return value;
  }
  TEngine_Shader shader_;
};

TEST_F(EveryUniform, LookupFindsEveryUniformOfTheTable) {
  // The enum's values serve as indices into kShaderUniformNames, so the two must keep the same
  // order.
  for (size_t i = 0; i < kShaderUniformCount; ++i) {
    EXPECT_TRUE(shader_.Variables->Has(static_cast<TShaderUniform>(i))) << kShaderUniformNames[i];
  }
  // Asked through a TSurfaceShader reference, the queries must agree with the lookup above.
  const TSurfaceShader& surfaceShader = shader_;
  EXPECT_TRUE(surfaceShader.HasTexture1Height() && surfaceShader.HasTexture1Normal() &&
              surfaceShader.HasTexture1Reflect() && surfaceShader.HasTexture1Reflect2() &&
              surfaceShader.HasReflecMatrix());
}

// One case per setter: what it is called with and what the program holds afterwards.
struct SetterCase {
  const char* setter;
  std::function<void(TEngine_ShaderVariables&)> call;
  std::vector<std::pair<std::string, std::vector<float>>> floats;
  std::vector<std::pair<std::string, GLint>> ints;
};

TEST_F(EveryUniform, EachSetterWritesItsUniforms) {
  TMatrix4f matrix;
  // Sixteen different values, all exact in a float, reveal a transposed upload: element 1 is 1.5
  // and would come back at index 4.
  for (size_t i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i) + 0.5f;
  const std::vector<float> matrixValues(matrix.begin(), matrix.end());
  const TShaderLight lamp = Lamp();
  // Expected values are floats even where a setter takes doubles, as the program stores floats:
  // 0.016 must read back as 0.016f. The object flags appear in two opposite patterns, so each flag
  // is seen both on and off and two neighbours cannot be swapped unnoticed.
  const SetterCase cases[] = {
      {"SetFloat", [](auto& v) { v.SetFloat("qor_User_Float_2", 2.5f); }, {{"qor_User_Float_2", {2.5f}}}, {}},
      {"SetInt", [](auto& v) { v.SetInt("qor_User_Int_3", -7); }, {}, {{"qor_User_Int_3", -7}}},
      {"SetVec3f", [](auto& v) { v.SetVec3f("qor_Light_Lamp_Geo_Position", {1, 2, 3}); },
       {{"qor_Light_Lamp_Geo_Position", {1, 2, 3}}}, {}},
      {"SetVec4f", [](auto& v) { v.SetVec4f("qor_User_Vec_1", {1, 2, 3, 4}); }, {{"qor_User_Vec_1", {1, 2, 3, 4}}}, {}},
      {"SetMatrix", [&](auto& v) { v.SetMatrix("qor_Object_Prop_ReflecMatrix", matrix); },
       {{"qor_Object_Prop_ReflecMatrix", matrixValues}}, {}},
      {"SetVec3d", [](auto& v) { v.SetVec3d("qor_Render_Camera_View", {0.5, 1.5, -2.25}); },
       {{"qor_Render_Camera_View", {0.5f, 1.5f, -2.25f}}}, {}},
      {"SetVec4d", [](auto& v) { v.SetVec4d("qor_User_Vec_4", {-1, 0.25, 8, 1e6}); },
       {{"qor_User_Vec_4", {-1, 0.25f, 8, 1e6f}}}, {}},
      {"SetTextureUnits", [](auto& v) { v.SetTextureUnits(3, 4, 5, 6, 7, 8, 9, 10, 11); }, {},
       {{"qor_Object_Texture_1", 3}, {"qor_Object_Texture_1_Height", 4}, {"qor_Object_Texture_1_Normal", 5},
        {"qor_Object_Texture_1_Reflect", 6}, {"qor_Object_Texture_1_Reflect2", 7}, {"qor_Object_Texture_2", 8},
        {"qor_Object_Texture_2_Height", 9}, {"qor_Object_Texture_2_Normal", 10}, {"qor_Object_Texture_Lightmap", 11}}},
      {"SetObjectFlags", [](auto& v) { v.SetObjectFlags(true, false, true, false); }, {},
       {{"qor_Object_Prop_DoLighting", 1}, {"qor_Object_Prop_DoTexture1", 0}, {"qor_Object_Prop_DoTexture2", 1},
        {"qor_Object_Prop_DoLightmap", 0}}},
      {"SetObjectFlags (other way)", [](auto& v) { v.SetObjectFlags(false, true, false, true); }, {},
       {{"qor_Object_Prop_DoLighting", 0}, {"qor_Object_Prop_DoTexture1", 1}, {"qor_Object_Prop_DoTexture2", 0},
        {"qor_Object_Prop_DoLightmap", 1}}},
      {"SetReflection", [](auto& v) { v.SetReflection(4); }, {}, {{"qor_Object_Prop_Reflection", 4}}},
      {"SetGeometryVectors",
       [](auto& v) { v.SetGeometryVectors({0, 1, 0, 0.5}, {1, 0, 0, 0.25}, {0, 0, -1, 2}); },
       {{"qor_Object_Geo_NormalVec", {0, 1, 0, 0.5f}},
        {"qor_Object_Geo_TangentVec", {1, 0, 0, 0.25f}},
        {"qor_Object_Geo_BiNormalVec", {0, 0, -1, 2}}},
       {}},
      {"SetRenderValues", [](auto& v) { v.SetRenderValues({1, 2, 3}, {10, 20, 30}, 0.016, 123.5); },
       {{"qor_Render_Camera_Position", {1, 2, 3}},
        {"qor_Render_Camera_View", {10, 20, 30}},
        {"qor_Render_Time_DeltaTime", {0.016f}},
        {"qor_Render_Time_TotalTime", {123.5f}}},
       {}},
      {"SetUserValues",
       [](auto& v) {
         // The order of the arguments is not that of the uniform groups: ints 1 and 2, floats 1 to
         // 4, ints 3 and 4, then the vectors. So 13 and 14 follow 4.5 and must land in
         // qor_User_Int_3 and qor_User_Int_4.
         v.SetUserValues(11, 12, 1.5, 2.5, 3.5, 4.5, 13, 14, {1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 4});
       },
       {{"qor_User_Float_1", {1.5f}},
        {"qor_User_Float_2", {2.5f}},
        {"qor_User_Float_3", {3.5f}},
        {"qor_User_Float_4", {4.5f}},
        {"qor_User_Vec_1", {1, 0, 0, 0}},
        {"qor_User_Vec_2", {0, 2, 0, 0}},
        {"qor_User_Vec_3", {0, 0, 3, 0}},
        {"qor_User_Vec_4", {0, 0, 0, 4}}},
       {{"qor_User_Int_1", 11}, {"qor_User_Int_2", 12}, {"qor_User_Int_3", 13}, {"qor_User_Int_4", 14}}},
      {"SetLight", [&](auto& v) { v.SetLight(lamp); },
       {{"qor_Light_Lamp_Geo_Position", {1, 2, 3}},
        {"qor_Light_Lamp_Geo_Direction", {0, -1, 0.5f}},
        {"qor_Light_Lamp_Lg_Attitution", {1, 0.5f, 0.25f}},
        {"qor_Light_Lamp_Lg_AmbientColor", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"qor_Light_Lamp_Lg_SpecularColor", {0.5f, 0.6f, 0.7f, 0.8f}},
        {"qor_Light_Lamp_Lg_DiffuseColor", {1, 0.9f, 0.6f, 0.5f}},
        {"qor_Light_Lamp_Lg_SpotCutOff", {45}},
        {"qor_Light_Lamp_Lg_SpotExponent", {2}},
        {"qor_Light_Lamp_Lg_AnglePower", {0.5f}}},
       {{"qor_Light_Lamp_Lg_LightType", 1}}},
  };
  // The cases share one program, in which uniforms keep their values between calls. Each case
  // therefore reads back just the uniforms it lists.
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.setter);
    c.call(*shader_.Variables);
    // Checked before the values are read, so that an error can be laid to the setter and not to
    // the query.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (const auto& [name, values] : c.floats) {
      EXPECT_EQ(Floats(name, static_cast<int>(values.size())), values) << name;
    }
    for (const auto& [name, value] : c.ints) EXPECT_EQ(Int(name), value) << name;
  }
}

// Without lights to set (no root, or a root whose children are no lights) nothing is written.
TEST_F(EveryUniform, SetLightsWritesNothingWithoutLights) {
  // Writes known values first; the position (1, 2, 3) must still be there after both calls of
  // SetLights.
  shader_.Variables->SetLight(Lamp());
  shader_.SetLightRoot(nullptr);
  shader_.SetLights();
  TLevel_RootObject root;
  // A plain object, no light, with the name of the declared light. If SetLights went by name and
  // not by type, it would write to the uniforms of "Lamp".
  TLevel_RootObject* marker = TLevel_RootObject::Create(root);
  marker->Name = "Lamp";
  shader_.SetLightRoot(&root);
  EXPECT_EQ(shader_.Lights, &root);
  shader_.SetLights();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(Floats("qor_Light_Lamp_Geo_Position", 3), (std::vector<float>{1, 2, 3}));
}

// Each light child writes the uniforms named after it; a marker is passed over. The program
// declares only the uniforms of "Lamp": the light "Other" writes to absent locations.
TEST_F(EveryUniform, SetLightsWritesEachLightOfTheRoot) {
  // Fills the uniforms with other values first, so that the checks below see what SetLights wrote.
  shader_.Variables->SetLight(Lamp());
  TLevel_RootObject root;
  // "Other" comes before "Lamp", so the loop has to go on after a light whose uniforms the program
  // does not have.
  TLevel_Light* other = TLevel_RootObject::Create<TLevel_Light>(root);
  other->Name = "Other";
  TLevel_RootObject::Create<TLevel_PositionMarker>(root)->Name = "Lamp";
  TLevel_Light* lamp = TLevel_RootObject::Create<TLevel_Light>(root);
  lamp->Name = "Lamp";
  lamp->SetPosition({4, 5, 6});
  lamp->SetDirection({0, 1, 0});
  lamp->SetDiffuseColor({0.25, 0.5, 0.75, 1});
  lamp->ConstantAttitution = 2;
  lamp->LinearAttitution = 0.25;
  lamp->ExponentAttitution = 0.125;
  lamp->LightType = 1;
  lamp->SpotLightCutOff = 30;
  lamp->AnglePowerFactor = 0.75;
  shader_.SetLightRoot(&root);
  shader_.SetLights();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(Floats("qor_Light_Lamp_Geo_Position", 3), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(Floats("qor_Light_Lamp_Geo_Direction", 3), (std::vector<float>{0, 1, 0}));
  // The three separate factors of the light become one vector in the order constant, linear,
  // exponent.
  EXPECT_EQ(Floats("qor_Light_Lamp_Lg_Attitution", 3), (std::vector<float>{2, 0.25f, 0.125f}));
  EXPECT_EQ(Floats("qor_Light_Lamp_Lg_DiffuseColor", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
  // The test sets no ambient colour on the light, so these zeros are the light's initial value.
  // They must replace the 0.1 to 0.4 written at the start.
  EXPECT_EQ(Floats("qor_Light_Lamp_Lg_AmbientColor", 4), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(Int("qor_Light_Lamp_Lg_LightType"), 1);
  EXPECT_EQ(Floats("qor_Light_Lamp_Lg_SpotCutOff", 1), (std::vector<float>{30}));
  EXPECT_EQ(Floats("qor_Light_Lamp_Lg_AnglePower", 1), (std::vector<float>{0.75f}));
  // The root is a local and goes away before shader_, a member of the fixture, so the pointer to
  // it is dropped first.
  shader_.SetLightRoot(nullptr);
}

TEST_F(ShaderGl, AProgramWithoutTheTableUniformsAcceptsEverySetter) {
  TEngine_Shader shader;
  SetSources(shader, "Bare", kBareVertex, kBareFragment);
  shader.Bind();
  ASSERT_TRUE(shader.IsLinked()) << shader.BuildLog;
  // The table is looked up in full although the program has none of it; a missing uniform is a
  // normal result and no build error.
  for (size_t i = 0; i < kShaderUniformCount; ++i) EXPECT_FALSE(shader.Variables->Has(static_cast<TShaderUniform>(i)));
  EXPECT_FALSE(shader.HasTexture1Height() || shader.HasTexture1Normal() || shader.HasTexture1Reflect() ||
               shader.HasTexture1Reflect2() || shader.HasReflecMatrix());
  // GL silently ignores a write to location -1 while a linked program is in use, so no setter may
  // cause an error here.
  CallEverySetter(*shader.Variables);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderGl, BindBuildsOnceAndKeepsOnlyTheProgram) {
  TEngine_Shader shader;
  SetSources(shader, "Bare", kBareVertex, kBareFragment);
  // Setting the sources builds nothing; a zero Program marks a shader that has not been built.
  EXPECT_EQ(shader.Program, 0u);
  shader.Bind();
  EXPECT_NE(shader.Program, 0u);
  // A linked program no longer needs its shader objects, so both are released and their fields are
  // back at 0.
  EXPECT_EQ(shader.VertexShader, 0u);
  EXPECT_EQ(shader.FragmentShader, 0u);
  EXPECT_EQ(CurrentProgram(), shader.Program);
  const GLuint program = shader.Program;
  // A second Bind does not build again: broken sources would fail to.
  shader.VertexSource = {"not GLSL"};
  shader.Unbind();
  EXPECT_EQ(CurrentProgram(), 0u);
  shader.Bind();
  // The same program name, although the source now is broken: Bind goes by the state of the first
  // build and does not look at the sources again.
  EXPECT_EQ(shader.Program, program);
  EXPECT_TRUE(shader.IsLinked());
  EXPECT_EQ(CurrentProgram(), program);
  shader.Unbind();
}

TEST_F(ShaderGl, AFailedBuildBindsProgramZeroOnceReportedAndNeverBuiltAgain) {
  TEngine_Shader other;
  SetSources(other, "Other", kBareVertex, kBareFragment);
  // The first case lacks a semicolon and fails to compile. The second is valid on its own, but a
  // program needs a main in its vertex shader, so it fails at the link at the latest.
  const struct {
    const char* what;
    Lines vertex;
    Lines fragment;
  } cases[] = {
      {"fragment syntax error", kBareVertex, {"#version 110", "void main() { gl_FragColor = vec4(1.0) }"}},
      {"vertex shader without main", {"#version 110", "void helper() {}"}, kBareFragment},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A direct Build is tried on a shader of its own, because the one below must not have been
    // built when its reports are counted.
    TEngine_Shader fresh;
    SetSources(fresh, "Broken", c.vertex, c.fragment);
    // Captured and dropped, to keep the expected report out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fresh.Build());
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fresh.BuildLog.empty());

    TEngine_Shader shader;
    SetSources(shader, "Broken", c.vertex, c.fragment);
    testing::internal::CaptureStderr();
    // Another program is bound first, so that the 0 afterwards comes from the failed shader's Bind
    // and is not left over. The second round shows the same once the failure is already known.
    other.Bind();
    shader.Bind();
    EXPECT_EQ(CurrentProgram(), 0u);
    other.Bind();
    shader.Bind();
    EXPECT_EQ(CurrentProgram(), 0u);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shader.IsLinked());
    EXPECT_FALSE(shader.BuildLog.empty());
    // One line, written by the one build.
    EXPECT_EQ(report.rfind("Shader \"Broken\" failed to build: ", 0), 0u) << report;
    // The first newline is also the last character, so there is exactly one line. A second report,
    // or a line break inside the driver's log, would put a newline earlier.
    EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
    // Program zero is current here, and GL answers a glUniform call in that state with an invalid
    // operation. The setters must therefore return before they make one.
    CallEverySetter(*shader.Variables);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(shader.Variables->GetLocation("qor_User_Int_1"), -1);
  }
  other.Unbind();
}

TEST_F(ShaderGl, FreeingTheListWithoutACurrentContextMakesNoGLCall) {
  auto list = std::make_unique<TEngine_ShaderList>();
  TEngine_Shader* shader = list->Add();
  SetSources(*shader, "Bare", kBareVertex, kBareFragment);
  shader->Bind();
  // Needed for the check below: glDeleteProgram only flags a program that is still in use, and
  // glIsProgram would go on returning true for it.
  shader->Unbind();
  // Copied now, because the list owns the shader and frees it in reset().
  const GLuint program = shader->Program;
  ASSERT_NE(program, 0u);
  context().Release();
  list.reset();
  // The GL calls that follow need the context back.
  context().MakeCurrent();
  // The program is still there: no delete reached the context.
  EXPECT_EQ(glIsProgram(program), GL_TRUE);
  // With the list gone nothing else holds this program, so the test deletes it itself.
  glDeleteProgram(program);
}

TEST_F(ShaderGl, GLSLSupportFollowsTheCapabilities) {
  EXPECT_TRUE(IsGLSLSupported());
  // Starts from a copy of the real capabilities and changes one field, so GLSL support is the
  // single difference between the two answers.
  TextureCapabilities withoutGLSL = CurrentTextureCapabilities();
  withoutGLSL.glsl = false;
  const test::ScopedCapabilities override(withoutGLSL);
  // The first call has already answered true, so a result remembered from it would fail here.
  EXPECT_FALSE(IsGLSLSupported());
}

}  // namespace
}  // namespace qorvex
