// Polygon drawing with shaders and reflections on a live context: the units of a shader's maps
// and reflections, the values handed to the shader, the projective reflection of mirrors, the
// separate lightmap pass and the reflection textures' life.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/render_view.h"
#include "engine/shader.h"
#include "level/surface_shader.h"
#include "platform/gl_texture_support.h"
#include "support/polygon_render_fixture.h"
#include "support/scoped_capabilities.h"

namespace qorvex {
namespace {

using test::BoundOnUnit;
using test::Integer;
using test::kGreen;
using test::kRed;
using test::Rgba;
using Lines = std::vector<std::string>;

// Declares and uses the five texture-1 samplers, the geometry vectors and the reflection matrix.
const Lines kMapsVertex = {
    "#version 110",
    "uniform vec4 qor_Object_Geo_NormalVec, qor_Object_Geo_TangentVec, qor_Object_Geo_BiNormalVec;",
    "uniform mat4 qor_Object_Prop_ReflecMatrix;",
    "varying vec4 geometry;",
    "void main() {",
    "  geometry = qor_Object_Geo_NormalVec + qor_Object_Geo_TangentVec + qor_Object_Geo_BiNormalVec;",
    "  gl_Position = gl_ModelViewProjectionMatrix * (qor_Object_Prop_ReflecMatrix * gl_Vertex);",
    "}"};
// Every sampler is read and every uniform enters the colour, because a linker may drop an unused
// uniform and its location would then be -1. The factor 0.001 keeps the geometry and the
// reflection type live with hardly any effect on the colour.
const Lines kMapsFragment = {
    "#version 110",
    "uniform sampler2D qor_Object_Texture_1, qor_Object_Texture_1_Height, qor_Object_Texture_1_Normal;",
    "uniform sampler2D qor_Object_Texture_1_Reflect, qor_Object_Texture_1_Reflect2;",
    "uniform int qor_Object_Prop_Reflection;",
    "varying vec4 geometry;",
    "void main() {",
    "  vec2 c = vec2(0.5);",
    "  gl_FragColor = (geometry + float(qor_Object_Prop_Reflection)) * 0.001 + texture2D(qor_Object_Texture_1, c) + texture2D(qor_Object_Texture_1_Height, c)",
    "      + texture2D(qor_Object_Texture_1_Normal, c) + texture2D(qor_Object_Texture_1_Reflect, c)",
    "      + texture2D(qor_Object_Texture_1_Reflect2, c);",
    "}"};
const Lines kWhiteVertex = {"#version 110", "void main() { gl_Position = ftransform(); }"};
const Lines kWhiteFragment = {"#version 110", "void main() { gl_FragColor = vec4(1.0); }"};

// A GL texture of Width x 1 whose left half is red and right half green.
GLuint RedGreenTexture(int Width) {
  // One row of Width texels; Width 4 gives two red and two green. The caller owns the name and
  // hands it to Texture for deletion.
  std::vector<uint8_t> Pixels;
  for (int x = 0; x < Width; ++x) {
    const bool Left = x < Width / 2;
    Pixels.insert(Pixels.end(), {uint8_t(Left ? 255 : 0), uint8_t(Left ? 0 : 255), 0, 255});
  }
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return Name;
}

class PolygonReflection : public test::PolygonRender {
 protected:
  void SetUp() override {
    PolygonRender::SetUp();
    SavedMemory_ = iLoadedTextureMemory;
  }
  // Frees what Quad holds first, then the registered names; a name that is gone already is ignored
  // by GL. The raw textures given to Quad were never counted in iLoadedTextureMemory, so the count
  // is put back by hand.
  void TearDown() override {
    Quad.FreeReflectionTextures();
    for (GLuint Name : Textures) glDeleteTextures(1, &Name);
    glUseProgram(0);
    iLoadedTextureMemory = SavedMemory_;
    PolygonRender::TearDown();
  }
  // A built shader linked to Quad and bound, as the surface's DoRender leaves it.
  TEngine_Shader& LinkShader(const Lines& Vertex, const Lines& Fragment) {
    // Build has to come before Bind and the link. The program stays current on return, which the
    // glUniform1i calls in the tests rely on.
    Shader = std::make_unique<TEngine_Shader>();
    Shader->Name = "Fixture";
    Shader->VertexSource = Vertex;
    Shader->FragmentSource = Fragment;
    EXPECT_TRUE(Shader->Build()) << Shader->BuildLog;
    Shader->Bind();
    Quad.LinkedShaderObject = Shader.get();
    return *Shader;
  }
  // A sampler's unit or another int uniform.
  GLint SamplerUnit(std::string_view Name) const {
    // -7 is no texture unit. If the uniform is missing, GL reports an error and leaves Value
    // alone, so the miss cannot pass for unit 0.
    GLint Value = -7;
    glGetUniformiv(Shader->Program, glGetUniformLocation(Shader->Program, std::string(Name).c_str()), &Value);
    return Value;
  }
  std::vector<float> Uniform(std::string_view Name, int Count) const {
    // Count must be the uniform's number of floats, 4 for a vec4 and 16 for a mat4, since GL
    // writes that many into Values.
    std::vector<float> Values(static_cast<size_t>(Count));
    glGetUniformfv(Shader->Program, glGetUniformLocation(Shader->Program, std::string(Name).c_str()), Values.data());
    return Values;
  }
  GLuint Texture(GLuint Name) {
    Textures.push_back(Name);
    return Name;
  }
  // Records, at every script, the active unit and the texture bound there.
  void ProbeUnits() {
    // This takes the single onRun handler, so a test uses either ProbeUnits or a handler of its
    // own.
    Scripts.onRun = [this](std::string_view Name) {
      const int Unit = Integer(GL_ACTIVE_TEXTURE) - GL_TEXTURE0;
      Probes.push_back({std::string(Name), Unit, static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D))});
    };
  }

  struct Probe {
    std::string Script;
    int Unit;
    GLuint Bound;
    bool operator==(const Probe&) const = default;
  };
  std::unique_ptr<TEngine_Shader> Shader;
  std::vector<GLuint> Textures;
  std::vector<Probe> Probes;
  // The drawing view, from the engine's start values.
  TRenderView View = PublishedRenderView();
  // Declared after View because members are built in order and this one takes View. Later edits to
  // View reach the drawing, which the tests use to set matrices and sizes.
  const TDrawingViewScope Drawing{View};

 private:
  int32_t SavedMemory_ = 0;
};

class ShaderUnits : public PolygonReflection, public testing::WithParamInterface<int32_t> {};

TEST_P(ShaderUnits, FiveTexture1SamplersGetUnitsZeroToFour) {
  if (!IsGLSLSupported()) GTEST_SKIP() << "no GLSL";
  // With 4 the fifth sampler's unit 4 lies outside iMultiTexCount. The expected units are the same
  // for 8 and 4, so the shader's maps must not be bound by that count.
  iMultiTexCount = GetParam();
  test::OpenPoolFromFiles(Pool, {{"", "ENTRYNAME", "Walls", ccStored},
                                 test::TextureFile("wall", "DATA", test::SolidBmp(4, 4, 255, 0, 0)),
                                 test::TextureFile("wall", "SUBTEXTURE.HEIGHTMAP", test::SolidBmp(4, 4, 0, 255, 0)),
                                 test::TextureFile("wall", "SUBTEXTURE.NORMALMAP", test::SolidBmp(4, 4, 0, 0, 255))});
  WithTexture1(Quad, "wall");
  LinkShader(kMapsVertex, kMapsFragment);
  // Two separate names, so the probes show which reflection texture sits on which unit;
  // AfterReflectionScript runs once for each.
  Quad.ReflectionTexture = Texture(RedGreenTexture(4));
  Quad.ReflectionTexture2 = Texture(RedGreenTexture(8));
  Quad.AfterTexture1Script = "T1";
  Quad.AfterHeightMapScript = "Height";
  Quad.AfterNormalMapScript = "Normal";
  Quad.AfterReflectionScript = "Reflect";
  ProbeUnits();
  Draw();
  const std::vector<Probe> Expected = {{"T1", 0, PoolTexture("wall")->ID()},
                                       {"Height", 1, PoolTexture("wall/SUBTEXTURE.HEIGHTMAP")->ID()},
                                       {"Normal", 2, PoolTexture("wall/SUBTEXTURE.NORMALMAP")->ID()},
                                       {"Reflect", 3, Quad.ReflectionTexture},
                                       {"Reflect", 4, Quad.ReflectionTexture2}};
  EXPECT_EQ(Probes, Expected);
  EXPECT_EQ(SamplerUnit("qor_Object_Texture_1"), 0);
  EXPECT_EQ(SamplerUnit("qor_Object_Texture_1_Height"), 1);
  EXPECT_EQ(SamplerUnit("qor_Object_Texture_1_Normal"), 2);
  EXPECT_EQ(SamplerUnit("qor_Object_Texture_1_Reflect"), 3);
  EXPECT_EQ(SamplerUnit("qor_Object_Texture_1_Reflect2"), 4);
  EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

INSTANTIATE_TEST_SUITE_P(MultiTexCounts, ShaderUnits, testing::Values(8, 4));

TEST_F(PolygonReflection, WithoutTexture1TheSamplersReadZeroAndTheGeometryReachesTheShader) {
  if (!IsGLSLSupported()) GTEST_SKIP() << "no GLSL";
  LinkShader(kMapsVertex, kMapsFragment);
  Quad.ReflectionTexture = Texture(RedGreenTexture(4));
  Quad.ReflectionType = 1;
  // A stale unit from an earlier surface must not survive.
  glUniform1i(glGetUniformLocation(Shader->Program, "qor_Object_Texture_1"), 3);
  glUniform1i(glGetUniformLocation(Shader->Program, "qor_Object_Texture_1_Reflect"), 2);
  // Sixteen different values from 0 to 7.5, so a transposed or shifted matrix would not compare
  // equal.
  for (int k = 0; k < 16; ++k) View.Matrix[static_cast<size_t>(k)] = static_cast<float>(k) * 0.5f;
  Draw();
  EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
  EXPECT_EQ(SamplerUnit("qor_Object_Texture_1"), 0);
  EXPECT_EQ(SamplerUnit("qor_Object_Texture_1_Reflect"), 0);
  // The square (0,0) (64,0) (64,64) (0,64) faces +z: tangent (0,1,0), binormal (0,1,0) x (0,0,1).
  EXPECT_EQ(Uniform("qor_Object_Geo_NormalVec", 4), (std::vector<float>{0, 0, 1, 0}));
  EXPECT_EQ(Uniform("qor_Object_Geo_TangentVec", 4), (std::vector<float>{0, 1, 0, 0}));
  EXPECT_EQ(Uniform("qor_Object_Geo_BiNormalVec", 4), (std::vector<float>{1, 0, 0, 0}));
  EXPECT_EQ(Uniform("qor_Object_Prop_ReflecMatrix", 16), std::vector<float>(View.Matrix.begin(), View.Matrix.end()));
  EXPECT_EQ(SamplerUnit("qor_Object_Prop_Reflection"), 1);

  // Two vertices span no plane, so tangent and binormal must go out as zero and not keep (0,1,0)
  // and (1,0,0) from the first draw.
  Quad.Vertices.resize(2);
  Draw();
  EXPECT_EQ(Uniform("qor_Object_Geo_TangentVec", 4), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(Uniform("qor_Object_Geo_BiNormalVec", 4), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

// A mirror filling the frame under a perspective whose texture matrix is the reflection's own.
class ProjectiveReflection : public PolygonReflection {
 protected:
  // View and the GL matrices must describe the same camera. The frustum's half width 0.5 at
  // distance 0.5 is 45 degrees to each side, hence the field of view of 90. At distance 1 it is 1
  // unit to each side, so the quad from -1 to 1 fills the frame exactly.
  void SetUp() override {
    PolygonReflection::SetUp();
    View.FieldOfView = 90;
    View.ViewportWidth = kWidth;
    View.ViewportHeight = kHeight;
    View.Aspect = static_cast<double>(kWidth) / kHeight;
    View.Near = 0.5;
    View.Far = 10;
    View.Matrix = Matrix4fIdentity();
    View.Matrix[14] = -1;  // the camera one unit in front of the z = 0 plane
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 0.5, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(View.Matrix.data());
    Quad.Vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Quad.CalcHesseNormal();
    Quad.ReflectionType = 2;
    Quad.ReflectionTexture = Texture(RedGreenTexture(16));
  }
};

TEST_F(ProjectiveReflection, TextureOnUnitZeroIsProjectedAsTheCameraSeesIt) {
  Quad.AfterReflectionScript = "Reflect";
  ProbeUnits();
  Draw();
  EXPECT_EQ(Probes, (std::vector<Probe>{{"Reflect", 0, Quad.ReflectionTexture}}));
  EXPECT_EQ(test::ReadFramePixel(2, kHeight / 2), kRed);
  // At a frame width of 64 each of the 16 texels covers 4 pixels. Three pixels off the middle is
  // past the centres of the two middle texels, so linear filtering cannot mix red and green there.
  EXPECT_EQ(test::ReadFramePixel(kWidth / 2 - 3, kHeight / 2), kRed);
  EXPECT_EQ(test::ReadFramePixel(kWidth / 2 + 3, kHeight / 2), kGreen);
  EXPECT_EQ(test::ReadFramePixel(kWidth - 3, 5), kGreen);
  EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

TEST_F(ProjectiveReflection, GenerationEndsOffOnTheReflectionUnit) {
  WithTexture1(Quad, "white");
  Quad.ReflectGenFlags = 0x03;
  Quad.AfterReflectionScript = "Reflect";
  ProbeUnits();
  Draw();
  ASSERT_EQ(Probes, (std::vector<Probe>{{"Reflect", 1, Quad.ReflectionTexture}}));
  for (int Unit : {0, 1}) {
    // Texture generation is switched per unit, so each unit has to be active when it is asked.
    // Unit 0 is made active again after the loop.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Unit));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << Unit;
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T)) << Unit;
  }
  glActiveTexture(GL_TEXTURE0);
}

// The units expected for the two reflection passes. Texture 1 takes unit 0 when present, which
// moves the pair from 0 and 1 to 1 and 2.
struct SecondUnitCase {
  bool Texture1;
  int First, Second;
};

class SecondReflectionUnit : public ProjectiveReflection, public testing::WithParamInterface<SecondUnitCase> {};

TEST_P(SecondReflectionUnit, TypeFourWithoutShaderShowsTheFirstTextureOnTheNextUnit) {
  const SecondUnitCase& C = GetParam();
  if (C.Texture1) WithTexture1(Quad, "white");
  Quad.ReflectionType = 4;
  Quad.AfterReflectionScript = "Reflect";
  ProbeUnits();
  Draw();
  EXPECT_EQ(Probes, (std::vector<Probe>{{"Reflect", C.First, Quad.ReflectionTexture},
                                        {"Reflect", C.Second, Quad.ReflectionTexture}}));
  EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondReflectionUnit,
                         testing::Values(SecondUnitCase{false, 0, 1}, SecondUnitCase{true, 1, 2}));

TEST_F(ProjectiveReflection, GenerationFlagsSetTheirModesDisableTheOthersAndKeepTheMatrix) {
  Quad.ReflectionType = 4;
  // Flag 0x01 asks for S alone, and mode 1 must arrive as GL_OBJECT_LINEAR. T is expected off
  // although it was on before.
  Quad.ReflectGenFlags = 0x01;
  Quad.ReflectGenSMode = 1;
  glEnable(GL_TEXTURE_GEN_T);  // left on by earlier drawing
  // The second unit's script runs after the first unit is set up.
  Quad.BeforeReflectionScript = "Reflect";
  // GenS and GenT start at the opposite of what is expected, so a handler that never runs fails
  // the checks.
  bool GenS = false, GenT = true;
  GLint Mode = 0;
  std::vector<float> Matrix(16);
  // Runs before each of the two units. The second run overwrites the first, so the values left
  // over show unit 0 after its setup. The active unit is put back because the drawing goes on
  // where the script interrupted it.
  Scripts.onRun = [&](std::string_view) {
    const GLint Active = Integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    GenS = glIsEnabled(GL_TEXTURE_GEN_S);
    GenT = glIsEnabled(GL_TEXTURE_GEN_T);
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &Mode);
    glGetFloatv(GL_TEXTURE_MATRIX, Matrix.data());
    glActiveTexture(static_cast<GLenum>(Active));
  };
  Draw();
  ASSERT_EQ(Scripts.calls.size(), 2u);
  EXPECT_TRUE(GenS);
  EXPECT_FALSE(GenT);
  EXPECT_EQ(Mode, GL_OBJECT_LINEAR);
  // With generation flags set, unit 0's texture matrix has to stay the identity.
  const TMatrix4f Identity = Matrix4fIdentity();
  EXPECT_EQ(Matrix, std::vector<float>(Identity.begin(), Identity.end()));
  for (int Unit : {0, 1}) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Unit));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << Unit;
  }
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

TEST_F(ProjectiveReflection, ViewportHeightZeroGivesAFiniteMatrix) {
  // A height of 0 would divide by zero in width / height, which would show as an infinite or NaN
  // entry in the texture matrix.
  View.ViewportHeight = 0;
  View.Aspect = kWidth;  // as the published view counts a height of 0
  Quad.ReflectionType = 4;
  // The second unit's script runs after the first unit's matrix is loaded.
  Quad.BeforeReflectionScript = "Reflect";
  std::vector<float> Matrix(16);
  Scripts.onRun = [&](std::string_view) {
    const GLint Active = Integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    glGetFloatv(GL_TEXTURE_MATRIX, Matrix.data());
    glActiveTexture(static_cast<GLenum>(Active));
  };
  Draw();
  EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
  ASSERT_EQ(Scripts.calls.size(), 2u);
  for (float Value : Matrix) EXPECT_TRUE(std::isfinite(Value));
  // Matrix starts as zeros, which are finite too; this shows that the handler really read one.
  EXPECT_NE(Matrix, std::vector<float>(16, 0.0f));
  EXPECT_NE(test::ReadFramePixel(kWidth / 2, kHeight / 2), test::kCleared);
}

TEST_F(PolygonReflection, SeparateLightmapPassMultipliesWithProgramZeroAndItsOffset) {
  if (!IsGLSLSupported()) GTEST_SKIP() << "no GLSL";
  LinkShader(kWhiteVertex, kWhiteFragment);
  WithLightmap(Quad, "cyan");
  Quad.DoLightmapOffset = true;
  Quad.LightmapOffsetFactor = 2;
  Quad.LightmapOffsetUnits = 3;
  Quad.BeforeLightmapScript = "Lightmap";
  // Starts at -1, because 0 is the expected value and a script that never ran would otherwise
  // pass.
  GLint Program = -1;
  Scripts.onRun = [&](std::string_view) { Program = Integer(GL_CURRENT_PROGRAM); };
  Draw();
  EXPECT_EQ(Program, 0);
  EXPECT_EQ(Centre(), (Rgba{0, 255, 255, 255}));  // white shader output times the cyan lightmap
  // Draw leaves the lightmap's offset on; it is AfterRender, called at the end of the test, that
  // switches it off.
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  GLfloat Factor = 0;
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &Factor);
  EXPECT_EQ(Factor, 2.0f);
  glBindTexture(GL_TEXTURE_2D, PoolTexture("cyan")->ID());
  for (GLenum Wrap : {GLenum{GL_TEXTURE_WRAP_S}, GLenum{GL_TEXTURE_WRAP_T}}) {
    GLint Value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, Wrap, &Value);
    EXPECT_EQ(Value, GL_REPEAT);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  Quad.AfterRender();
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(ProjectiveReflection, MirrorGetsTheSeparateLightmapPass) {
  Quad.ReflectionTexture = Texture(RedGreenTexture(2));
  WithLightmap(Quad, "yellow");
  Draw();
  EXPECT_EQ(test::ReadFramePixel(2, kHeight / 2), kRed);  // red times yellow
  EXPECT_EQ(test::ReadFramePixel(kWidth - 3, kHeight / 2), kGreen);
  Quad.LightmapName = "cyan";
  Draw();
  // Red (255,0,0) times cyan (0,255,255) is black in each channel, while green keeps its value
  // under both lightmaps. Alpha stays 255.
  EXPECT_EQ(test::ReadFramePixel(2, kHeight / 2), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(test::ReadFramePixel(kWidth - 3, kHeight / 2), kGreen);
}

// Asks GL for the size of level 0, so the tests check the real texture and not the polygon's
// fields. Leaves no texture bound.
GLint LevelSize(GLuint Name, GLenum Which) {
  glBindTexture(GL_TEXTURE_2D, Name);
  GLint Value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, Which, &Value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return Value;
}

TEST_F(PolygonReflection, CreateMakesTexturesAtTheClampedSizeAndKeepsTheFields) {
  test::ScopedCapabilities Small(TextureCapabilities{.maxTextureSize = 256});
  View.ViewportWidth = View.ViewportHeight = 0;
  const int32_t Memory = iLoadedTextureMemory;
  // Width and height are clamped on their own: -5 is raised to 2 and 300 cut to the limit 256. The
  // raised width is written back to its field, while the height field stays 300.
  Quad.ReflectionTexWidth = -5;
  Quad.ReflectionTexHeight = 300;
  Quad.CreateReflectionTextures();
  EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
  ASSERT_NE(Quad.ReflectionTexture, 0u);
  EXPECT_EQ(Quad.ReflectionTexture2, 0u);
  EXPECT_EQ(LevelSize(Quad.ReflectionTexture, GL_TEXTURE_WIDTH), 2);
  EXPECT_EQ(LevelSize(Quad.ReflectionTexture, GL_TEXTURE_HEIGHT), 256);
  EXPECT_EQ(Quad.ReflectionTexWidth, 2);
  EXPECT_EQ(Quad.ReflectionTexHeight, 300);
  // Three bytes for each texel of the real size: 2 * 256 * 3 = 1536.
  EXPECT_EQ(iLoadedTextureMemory, Memory + 2 * 256 * 3);
  Quad.ReflectionTexWidth = 100;  // a script changes the field; the count must not drift
  Quad.FreeReflectionTextures();
  EXPECT_EQ(iLoadedTextureMemory, Memory);
  EXPECT_EQ(Quad.ReflectionTexture, 0u);
}

struct SecondCase {
  uint8_t Type;
  int8_t UseShaders;
  bool Second;
};

class SecondTexture : public PolygonReflection, public testing::WithParamInterface<SecondCase> {};

TEST_P(SecondTexture, OnlyTypeFourWithShadersMakesTheSecondAndTheDestructorDeletesBoth) {
  const SecondCase& C = GetParam();
  EngineOptions.iUseShaders = C.UseShaders;
  const int32_t Memory = iLoadedTextureMemory;
  // Kept outside the inner scope, so the names can still be checked once Mirror's destructor has
  // run.
  GLuint Names[2] = {0, 0};
  {
    TLevel_Polygon Mirror;
    Mirror.ReflectionType = C.Type;
    Mirror.ReflectionTexWidth = 16;
    Mirror.ReflectionTexHeight = 8;
    Mirror.CreateReflectionTextures();
    Mirror.CreateReflectionTextures();  // recreating frees the first ones
    Names[0] = Mirror.ReflectionTexture;
    Names[1] = Mirror.ReflectionTexture2;
    EXPECT_TRUE(glIsTexture(Names[0]));
    EXPECT_EQ(Names[1] != 0, C.Second);
    // After two create calls just one set is counted: 16 * 8 * 3 = 384 bytes, or 768 with the
    // second texture. If recreating kept the first set, the count would be double.
    EXPECT_EQ(iLoadedTextureMemory, Memory + 16 * 8 * 3 * (C.Second ? 2 : 1));
  }
  EXPECT_FALSE(glIsTexture(Names[0]));
  if (C.Second) {
    EXPECT_FALSE(glIsTexture(Names[1]));
  }
  EXPECT_EQ(iLoadedTextureMemory, Memory);
}

// Type 4 with iUseShaders 1 is the one case that wants a second texture; 0 and -1 both count as
// off, and type 2 gets none even with shaders.
INSTANTIATE_TEST_SUITE_P(Cases, SecondTexture,
                         testing::Values(SecondCase{4, 1, true}, SecondCase{4, 0, false}, SecondCase{4, -1, false},
                                         SecondCase{2, 1, false}));

}  // namespace
}  // namespace qorvex
