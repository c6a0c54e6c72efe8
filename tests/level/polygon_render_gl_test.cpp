// Polygon drawing on a live context: the texture passes read back as pixels and GL state on
// small pools of solid-colour textures, the lightmap cache, the counters, damaged textures,
// short arrays, display-list compilation and the outline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/surface_textures.h"
#include "support/polygon_render_fixture.h"

namespace qorvex {
namespace {

using test::BoundOnUnit;
using test::Integer;
using test::kBlue;
using test::kCleared;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::PolygonRender;
using test::Rgba;

TEST_F(PolygonRender, UntexturedDrawsALineLoopInTheCurrentColourWhateverTheMode) {
  // Half-pixel coordinates put the outline on the centres of pixel columns and rows 8 and 55, so
  // the lines rasterise onto the pixels read below.
  Quad.Vertices = {{8.5, 8.5, 0}, {55.5, 8.5, 0}, {55.5, 55.5, 0}, {8.5, 55.5, 0}};
  WithTexture1(Quad, "green");
  const int32_t Vertices = RenderedVertexCount;
  const double Time = PolygonRenderTimeMs;
  // Fans and quads would fill the centre and points would leave the edges bare, so red edges
  // around a cleared centre prove that the requested mode was replaced. Red modulated by the green
  // texture would be black.
  for (GLenum Mode : {GLenum{GL_TRIANGLE_FAN}, GLenum{GL_QUADS}, GLenum{GL_POINTS}}) {
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 0);
    Quad.Render(Mode, false, -1, -1);
    EXPECT_EQ(test::ReadFramePixel(8, 32), kRed);
    EXPECT_EQ(test::ReadFramePixel(32, 55), kRed);
    EXPECT_EQ(Centre(), kCleared);
  }
  EXPECT_EQ(RenderedVertexCount, Vertices);
  EXPECT_EQ(PolygonRenderTimeMs, Time);
  EXPECT_TRUE(Scripts.calls.empty());
}

TEST_F(PolygonRender, InvisiblePolygonDrawsNothing) {
  glColor3f(1, 1, 1);
  Quad.SetIsVisible(false);
  Draw();
  Quad.Render(GL_TRIANGLE_FAN, false, -1, -1);
  EXPECT_EQ(Centre(), kCleared);
}

TEST_F(PolygonRender, Texture1IsOnUnitZeroModulatedByTheColour) {
  WithTexture1(Quad, "yellow");
  Quad.BeforeTexture1Script = "T.Before";
  Quad.AfterTexture1Script = "T.After";
  // Cyan times yellow is (0*1, 1*1, 1*0), pure green. The texture alone would give yellow and the
  // colour alone cyan, so the pixel tells modulation from both.
  glColor3f(0, 1, 1);
  Draw();
  EXPECT_EQ(Centre(), kGreen);
  EXPECT_EQ(ScriptCount("T.Before"), 1);
  EXPECT_EQ(ScriptCount("T.After"), 1);
}

// An in-game-menu surface shows its render texture whatever texture 1 says.
struct MenuCase {
  const char* Name;
  bool DoTexture1;
  bool WithPool;
};

class PolygonMenuTexture : public PolygonRender, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(PolygonMenuTexture, MenuTextureIsOnUnitZero) {
  AddMenuTexture("MENU_7", 0, 0, 255);
  // A decoy whose name starts with MENU_7: a lookup by prefix could pick it and turn the centre
  // red instead of blue.
  AddMenuTexture("MENU_70", 255, 0, 0);
  Quad.TagOneI = 2;
  Quad.TagTwoI = 7;
  Quad.DoTexture1 = GetParam().DoTexture1;
  Quad.Texture1Pool = GetParam().WithPool ? &Pool : nullptr;
  Quad.Texture1Name = "green";
  glColor3f(1, 1, 1);
  Draw();
  EXPECT_EQ(Centre(), kBlue);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolygonMenuTexture,
                         ::testing::Values(MenuCase{"WithTexture1", true, true},
                                           MenuCase{"Texture1Off", false, true},
                                           MenuCase{"NoPool", true, false}, MenuCase{"Neither", false, false}),
                         [](const ::testing::TestParamInfo<MenuCase>& Info) { return std::string(Info.param.Name); });

TEST_F(PolygonRender, MissingMenuTextureFallsBackToTexture1) {
  Quad.TagOneI = 2;
  Quad.TagTwoI = 8;
  Quad.Texture1Pool = &Pool;
  Quad.Texture1Name = "green";
  glColor3f(1, 1, 1);
  Quad.DoTexture1 = false;
  Draw();
  EXPECT_EQ(Centre(), kWhite);  // the fallback needs DoTexture1
  Quad.DoTexture1 = true;
  Draw();
  EXPECT_EQ(Centre(), kGreen);
}

TEST_F(PolygonRender, LightmapWithoutTexture1IsOnUnitZeroWithTheLightmapCoordinates) {
  WithLightmap(Quad, "cyan");
  // Texture-1 coordinates far outside: only the lightmap coordinates may reach unit 0.
  Quad.TexCoords1 = {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}};
  bool Unit0 = false;
  // The active unit of the pass can only be seen while it is running, so the check sits in the
  // script hook. Unit0 stays false if L.After is never run, which makes a skipped pass fail too.
  Scripts.onRun = [&](std::string_view Name) {
    if (Name == "L.After") Unit0 = Integer(GL_ACTIVE_TEXTURE) == GL_TEXTURE0;
  };
  Quad.AfterLightmapScript = "L.After";
  glColor3f(1, 1, 1);
  Draw();
  EXPECT_TRUE(Unit0);
  EXPECT_EQ(Centre(), (Rgba{0, 255, 255, 255}));
}

TEST_F(PolygonRender, LightmapWithTexture1IsOnUnitOneAndMultiplies) {
  WithTexture1(Quad, "yellow");
  WithLightmap(Quad, "cyan");
  // White keeps the vertex colour neutral: yellow (1, 1, 0) times cyan (0, 1, 1) leaves (0, 1, 0),
  // so both units must have contributed.
  glColor3f(1, 1, 1);
  for (int Frame = 0; Frame < 2; ++Frame) {  // loaded into the cache, then from the cache
    glClear(GL_COLOR_BUFFER_BIT);
    Draw();
    EXPECT_EQ(Centre(), kGreen) << "frame " << Frame;
  }
  EXPECT_EQ(test::TextureParameter(PoolTexture("cyan")->ID(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
}

TEST_F(PolygonRender, Texture2PassDrawsWithColorsAndItsBlendCodesAndLeavesBlendingOn) {
  WithTexture2(Quad, "white");
  Quad.Tex2BlendFunc1 = 1;  // GL_ONE
  Quad.Tex2BlendFunc2 = 1;
  // The first pass leaves (1, 0, 0) and the second adds white times blue, (0, 0, 1), with factors
  // one and one, giving magenta. Keeping the current colour instead of Colors would leave red.
  Quad.Colors = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
  Quad.Texture2Script = "T2";
  glColor3f(1, 0, 0);  // the first pass, untextured
  Draw();
  EXPECT_EQ(Centre(), (Rgba{255, 0, 255, 255}));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_ONE);
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
  EXPECT_EQ(ScriptCount("T2"), 1);
}

TEST_F(PolygonRender, ClampTexture1IsTheTexturesWrap) {
  WithTexture1(Quad, "red");
  // Returning to true after false shows that the wrap follows the field on each draw, even for a
  // texture that is already loaded.
  for (bool Clamp : {true, false, true}) {
    Quad.ClampTexture1 = Clamp;
    Draw();
    const GLuint Texture = PoolTexture("red")->ID();
    const GLint Expected = Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    EXPECT_EQ(test::TextureParameter(Texture, GL_TEXTURE_WRAP_S), Expected);
    EXPECT_EQ(test::TextureParameter(Texture, GL_TEXTURE_WRAP_T), Expected);
    EXPECT_EQ(test::TextureParameter(Texture, GL_TEXTURE_WRAP_R), Expected);
  }
}

TEST_F(PolygonRender, TwoUnitsResetOnlyUnitsOneAndZero) {
  GLuint Kept = 0;
  glGenTextures(1, &Kept);
  iMultiTexCount = 2;
  // Unit 2 lies just beyond the two units in use and keeps its binding as a witness; unit 1 lies
  // inside and must end at zero.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, Kept);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, Kept);
  glActiveTexture(GL_TEXTURE0);
  Draw();
  EXPECT_EQ(BoundOnUnit(2), Kept);
  EXPECT_EQ(BoundOnUnit(1), 0u);
  EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  glDeleteTextures(1, &Kept);
}

TEST_F(PolygonRender, Texture1GenerationModesAreSetAndTheEnablesEndOff) {
  WithTexture1(Quad, "red");
  // Turns generation on for S, T, R and Q together. In the mode codes below, 0 is eye linear, 1
  // object linear and 2 sphere map.
  Quad.Tex1GenFlags = 0x0F;
  Quad.Tex1GenSMode = 2;  // sphere maps exist for S and T only
  Quad.Tex1GenTMode = 1;
  Quad.Tex1GenRMode = 0;
  Quad.Tex1GenQMode = 1;
  Draw();
  const GLenum Coords[4] = {GL_S, GL_T, GL_R, GL_Q};
  const GLint Modes[4] = {GL_SPHERE_MAP, GL_OBJECT_LINEAR, GL_EYE_LINEAR, GL_OBJECT_LINEAR};
  const GLenum Enables[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
  for (int k = 0; k < 4; ++k) {
    GLint Mode = 0;
    glGetTexGeniv(Coords[k], GL_TEXTURE_GEN_MODE, &Mode);
    EXPECT_EQ(Mode, Modes[k]) << k;
    EXPECT_FALSE(glIsEnabled(Enables[k])) << k;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The current normal after drawing: per-vertex normals only from a full array whose first
// entry is not zero.
struct NormalCase {
  const char* Name;
  std::vector<TVec3f> Normals;
  TVec3f Expected;
};

class PolygonNormals : public PolygonRender, public ::testing::WithParamInterface<NormalCase> {};

TEST_P(PolygonNormals, CurrentNormalAfterDrawing) {
  Quad.Normal = {0, 0, 1};
  Quad.Normals = GetParam().Normals;
  Draw();
  // GL keeps the last normal it was given, so the fourth entry is what a per-vertex draw leaves
  // behind. PerVertex therefore ends with (0, 1, 0), while its first three entries are (1, 0, 0).
  GLfloat Current[3] = {};
  glGetFloatv(GL_CURRENT_NORMAL, Current);
  EXPECT_EQ((TVec3f{Current[0], Current[1], Current[2]}), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonNormals,
    ::testing::Values(NormalCase{"Empty", {}, {0, 0, 1}},
                      NormalCase{"ZeroFirst", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
                      NormalCase{"Short", {{1, 0, 0}, {1, 0, 0}}, {0, 0, 1}},
                      NormalCase{"PerVertex", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 0}}),
    [](const ::testing::TestParamInfo<NormalCase>& Info) { return std::string(Info.param.Name); });

TEST_F(PolygonRender, LightmapIsCachedUntilItsNameChanges) {
  WithLightmap(Quad, "cyan");
  // The scripts run when the lightmap is loaded into the cache and not when it is reused, so their
  // counts reveal how often that happened: once for three draws.
  Quad.BeforeLightmapScript = "L.Before";
  Quad.AfterLightmapScript = "L.After";
  Draw();
  EXPECT_EQ(Quad.CachedLightmap, PoolTexture("cyan"));
  EXPECT_EQ(Quad.CachedLightmapName, "cyan");
  Draw();
  Draw();
  EXPECT_EQ(ScriptCount("L.Before"), 1);
  EXPECT_EQ(ScriptCount("L.After"), 1);

  Quad.LightmapName = "yellow";
  glColor3f(1, 1, 1);
  Draw();
  EXPECT_EQ(ScriptCount("L.Before"), 2);
  EXPECT_EQ(Quad.CachedLightmap, PoolTexture("yellow"));
  EXPECT_EQ(Quad.CachedLightmapName, "yellow");
  EXPECT_EQ(Centre(), (Rgba{255, 255, 0, 255}));

  // The cached pointer refers to an entry of the pool, so losing the pool must drop it together
  // with the cached name.
  Quad.LightmapPool = nullptr;
  Draw();
  EXPECT_EQ(Quad.CachedLightmap, nullptr);
  EXPECT_EQ(Quad.CachedLightmapName, "");
}

TEST_F(PolygonRender, CountersGrowByTheVerticesOfEachPassAndTheTime) {
  const int32_t Before = RenderedVertexCount;
  Draw();
  EXPECT_EQ(RenderedVertexCount, Before + 4);
  // A second texture adds a second pass: 4 vertices twice make 8. The range 1, 2 then covers two
  // vertices in both passes, adding 4, for 16 in total.
  WithTexture2(Quad, "white");
  Draw();
  EXPECT_EQ(RenderedVertexCount, Before + 4 + 8);
  Quad.Render(GL_TRIANGLE_FAN, true, 1, 2);
  EXPECT_EQ(RenderedVertexCount, Before + 12 + 4);
  EXPECT_GT(PolygonRenderTimeMs, 0.0);

  // Ticks cannot be turned into milliseconds with a frequency of zero, so the time must stand
  // still rather than become infinite or NaN.
  PerformanceFrequency = 0;
  const double Time = PolygonRenderTimeMs;
  Draw();
  EXPECT_EQ(PolygonRenderTimeMs, Time);
}

TEST_F(PolygonRender, UndecodableTextureDrawsUntexturedFrameAfterFrame) {
  WithTexture1(Quad, "broken");
  WithLightmap(Quad, "broken");
  glColor3f(0, 1, 0);
  for (int Frame = 0; Frame < 2; ++Frame) {
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_NO_THROW(Draw()) << "frame " << Frame;
    EXPECT_EQ(Centre(), kGreen) << "frame " << Frame;
  }
  EXPECT_NO_THROW(UploadSurfaceTextures(Quad));
}

TEST_F(PolygonRender, RangePastShortArraysIsHeldToTheVertices) {
  WithTexture1(Quad, "red");
  WithLightmap(Quad, "cyan");
  WithTexture2(Quad, "white");
  // Vertex 3 now has no entry in either texture array, the lightmap array or the colours, so the
  // draw has to cope without reading past their ends.
  Quad.TexCoords1.resize(2);
  Quad.TexCoords2.clear();
  Quad.LightmapCoords.clear();
  Quad.Colors.clear();
  Quad.Normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  const int32_t Before = RenderedVertexCount;
  Quad.Render(GL_TRIANGLE_FAN, true, 3, 10);
  EXPECT_EQ(RenderedVertexCount, Before + 2);  // vertex 3 in both passes
  // None of these calls may add to the count: a start past the last vertex, the untextured branch,
  // and a polygon with no vertices.
  Quad.Render(GL_TRIANGLE_FAN, true, 5, 10);
  Quad.Render(GL_TRIANGLE_FAN, false, 3, 1);
  Quad.Vertices.clear();
  Draw();
  Quad.Render(GL_TRIANGLE_FAN, false, -1, -1);
  EXPECT_EQ(RenderedVertexCount, Before + 2);
}

TEST_F(PolygonRender, CompiledAfterUploadTheListDrawsItsTextureWithItsClamp) {
  TLevel_RootObject Room;
  auto* Wall = TLevel_RootObject::Create<TLevel_Polygon>(Room);
  Wall->Assign(&Quad, false);
  WithTexture1(*Wall, "red");
  Wall->ClampTexture1 = true;
  WithLightmap(*Wall, "white");
  // Loads the textures before the list is opened, so that compiling it finds them ready; the
  // memory counter below must not move during compilation or replay.
  UploadSurfaceTextures(Room);
  ASSERT_NE(PoolTexture("red"), nullptr);
  ASSERT_NE(PoolTexture("white"), nullptr);
  EXPECT_EQ(Scripts.calls.size(), 0u);  // no bind scripts

  // Another texture bound before the list: a binding-restoring setter would record it.
  TLevel_TexturePoolEntry Other;
  test::OpenPoolFromFiles(Other, {test::TextureFile("green", "DATA", test::SolidBmp(4, 4, 0, 255, 0))});
  ASSERT_TRUE(Other.BindTexture("green", true, GL_TEXTURE_2D));
  const int32_t Memory = iLoadedTextureMemory;
  const GLuint List = glGenLists(1);
  // GL_COMPILE records without executing, so the clamp reaches the texture only when the list is
  // called: the wrap reads GL_REPEAT after glEndList and GL_CLAMP_TO_EDGE after glCallList.
  glNewList(List, GL_COMPILE);
  glColor3f(1, 1, 1);
  Wall->Render(GL_TRIANGLE_FAN, true, -1, -1);
  glEndList();
  EXPECT_EQ(iLoadedTextureMemory, Memory);
  EXPECT_EQ(test::TextureParameter(PoolTexture("red")->ID(), GL_TEXTURE_WRAP_S), GL_REPEAT);

  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(List);
  EXPECT_EQ(Centre(), kRed);
  EXPECT_EQ(test::TextureParameter(PoolTexture("red")->ID(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(iLoadedTextureMemory, Memory);
  glDeleteLists(List, 1);
  Other.Close(false, true);
}

TEST_F(PolygonRender, OutlineIsGreenWithTexturingAndBlendingOff) {
  Quad.Vertices = {{8.5, 8.5, 0}, {55.5, 8.5, 0}, {55.5, 55.5, 0}, {8.5, 55.5, 0}};
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // Zero factors would turn each drawn pixel black, so green edges show that blending was off
  // before the lines were drawn.
  glBlendFunc(GL_ZERO, GL_ZERO);
  // One level above the bottom of the stack, an unmatched glPopMatrix changes the depth; at the
  // bottom it would raise an error and leave the depth as it was.
  glPushMatrix();
  const GLint Depth = Integer(GL_MODELVIEW_STACK_DEPTH);
  Quad.DrawOutline();
  EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), Depth);
  glPopMatrix();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(test::ReadFramePixel(8, 32), kGreen);
  EXPECT_EQ(test::ReadFramePixel(55, 32), kGreen);
  EXPECT_EQ(test::ReadFramePixel(32, 8), kGreen);
  EXPECT_EQ(test::ReadFramePixel(32, 55), kGreen);
  EXPECT_EQ(Centre(), kCleared);
}

}  // namespace
}  // namespace qorvex
