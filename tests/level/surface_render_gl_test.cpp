// A surface's drawing state: blend codes, culling, polygon offset and colour read back from GL,
// invisible surfaces, and the shader steps against a recording shader.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/engine_options.h"
#include "core/render_view.h"
#include "level/simple_object.h"
#include "level/surface_shader.h"
#include "recording_node.h"
#include "recording_shader.h"
#include "support/gl_test_context.h"
#include "support/recording_script_target.h"

namespace qorvex {
namespace {

// GL writes nothing for a name it rejects, so the result is then 0 and the error stays pending for
// glGetError.
GLint Integer(GLenum Name) {
  GLint Value = 0;
  glGetIntegerv(Name, &Value);
  return Value;
}

float Float(GLenum Name) {
  GLfloat Value = 0;
  glGetFloatv(Name, &Value);
  return Value;
}

class SurfaceRender : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    // The engine options, the script target and the shader source are global. The options are
    // copied here and put back in TearDown, so a test may switch shaders on without affecting the
    // next one.
    SavedOptions_ = EngineOptions;
    SetScriptEventTarget(&Scripts);
    SetSurfaceShaderSource(&Shaders);
    // The source offers the recording shader under this one name, so a surface linked to another
    // name, such as "Lava", finds none.
    Shaders.Name = "Water";
    Shaders.Shader = &Shader;
  }
  void TearDown() override {
    // The globals point at members of this fixture and must let go of them before it is destroyed.
    SetSurfaceShaderSource(nullptr);
    SetScriptEventTarget(nullptr);
    EngineOptions = SavedOptions_;
    // One test points this at a node on its own stack, which is gone by the time TearDown runs.
    EngineLightRoot = nullptr;
    test::GlTest::TearDown();
  }
  // Shaders on and the surface asking for the shader Name.
  void LinkShader(const std::string& Name) {
    // Both this option and the surface's own flag have to be on. Nothing is looked up yet: that
    // happens in the next DoRender.
    EngineOptions.iUseShaders = 1;
    Surface.ShaderActive = true;
    Surface.LinkedShader = Name;
  }
  // One whole frame: DoRender sets the state and draws the children, AfterRender ends it. Tests
  // that need the state in between call DoRender alone.
  void Frame() {
    Surface.DoRender(0.25, 4.0);
    Surface.AfterRender();
  }

  test::TNodeLog Log;  // outlives Surface, whose recording children write to it
  TLevel_SimpleObject Surface;
  test::RecordingScriptTarget Scripts;
  test::TRecordingShader Shader;
  test::TRecordingShaderSource Shaders;

 private:
  TEngineOptions SavedOptions_;
};

// A blend code as the surface stores it and the GL factor it must turn into.
struct BlendCase {
  uint8_t Code;
  GLenum Factor;
};

class SurfaceBlendCodes : public SurfaceRender, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(SurfaceBlendCodes, SourceAndDestinationFactorsReadBack) {
  Surface.DoBlending = true;
  // The code under test goes into one slot while the other holds 1, which is GL_ONE. Swapping the
  // two below tests the source and the destination separately, so mixing them up would show for
  // codes with another factor.
  Surface.BlendFunc1 = GetParam().Code;
  Surface.BlendFunc2 = 1;
  Surface.DoRender(0, 0);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(Integer(GL_BLEND_SRC), static_cast<GLint>(GetParam().Factor));

  Surface.BlendFunc1 = 1;
  Surface.BlendFunc2 = GetParam().Code;
  Surface.DoRender(0, 0);
  EXPECT_EQ(Integer(GL_BLEND_DST), static_cast<GLint>(GetParam().Factor));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Codes 0 to 10 each have a factor of their own. 11, the first beyond them, and 255, the largest a
// byte holds, check that an unknown code falls back to GL_ONE.
INSTANTIATE_TEST_SUITE_P(Codes, SurfaceBlendCodes,
                         ::testing::Values(BlendCase{0, GL_ZERO}, BlendCase{1, GL_ONE}, BlendCase{2, GL_SRC_COLOR},
                                           BlendCase{3, GL_ONE_MINUS_SRC_COLOR}, BlendCase{4, GL_SRC_ALPHA},
                                           BlendCase{5, GL_ONE_MINUS_SRC_ALPHA}, BlendCase{6, GL_DST_ALPHA},
                                           BlendCase{7, GL_ONE_MINUS_DST_ALPHA}, BlendCase{8, GL_DST_COLOR},
                                           BlendCase{9, GL_ONE_MINUS_DST_COLOR},
                                           BlendCase{10, GL_SRC_ALPHA_SATURATE}, BlendCase{11, GL_ONE},
                                           BlendCase{255, GL_ONE}));

TEST_F(SurfaceRender, BlendingAndCullingFollowTheirFlags) {
  // Both states start as the opposite of what the flags ask for, so the draw has to change them
  // rather than happen to find them right.
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  Surface.DoBlending = false;
  Surface.DoCullFace = true;
  Surface.DoRender(0, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

  // Culling is still on from the draw above, so a cleared flag must actively switch it off.
  Surface.DoCullFace = false;
  Surface.DoRender(0, 0);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(SurfaceRender, PolygonOffsetHoldsWhileTheChildrenDrawAndEndsAfterRender) {
  bool OffsetOn = false;
  float Factor = 0, Units = 0;
  // The child's callback runs inside the surface's DoRender, so it records the offset that is in
  // force while children draw.
  test::AddRecording(Surface, "child", Log)->OnRender = [&](test::TRecordingNode&) {
    OffsetOn = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    Factor = Float(GL_POLYGON_OFFSET_FACTOR);
    Units = Float(GL_POLYGON_OFFSET_UNITS);
  };
  Surface.DoPolygonOffset = true;
  Surface.PolygonOffsetFactor = -2.0f;
  Surface.PolygonOffsetUnits = -3.0f;
  Surface.DoRender(0, 0);
  EXPECT_TRUE(OffsetOn);
  EXPECT_EQ(Factor, -2.0f);
  EXPECT_EQ(Units, -3.0f);

  // Ending the offset takes both steps, disabling it and setting factor and units back to 0;
  // otherwise the old values would return when a later surface enables it.
  Surface.AfterRender();
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_EQ(Float(GL_POLYGON_OFFSET_FACTOR), 0.0f);
  EXPECT_EQ(Float(GL_POLYGON_OFFSET_UNITS), 0.0f);
}

TEST_F(SurfaceRender, LightmapOffsetAloneAlsoEndsTheOffset) {
  // The offset is switched on by hand here and the test sets no flag but DoLightmapOffset, so the
  // frame must end the offset for that flag as well.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1, 1);
  Surface.DoLightmapOffset = true;
  Frame();
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_EQ(Float(GL_POLYGON_OFFSET_UNITS), 0.0f);
}

TEST_F(SurfaceRender, ColorIsTheCurrentColourForTheChildren) {
  Surface.Color = {0.25, 0.5, 0.75, 0.5};
  Surface.DoRender(0, 0);
  // The colour is read back after DoRender, as a child without a colour of its own would find it.
  // The tolerance allows for the precision GL keeps it in.
  GLdouble Current[4] = {};
  glGetDoublev(GL_CURRENT_COLOR, Current);
  EXPECT_NEAR(Current[0], 0.25, 1e-6);
  EXPECT_NEAR(Current[1], 0.5, 1e-6);
  EXPECT_NEAR(Current[2], 0.75, 1e-6);
  EXPECT_NEAR(Current[3], 0.5, 1e-6);
}

TEST_F(SurfaceRender, VisibleSurfaceFiresBothScriptsAroundItsChildren) {
  test::AddRecording(Surface, "child", Log);
  Surface.BeforeRenderScript = "Level.Before";
  Surface.AfterRenderScript = "Level.After";
  Frame();
  // The recorded calls hold the node as well as the script name, so this also checks that the
  // surface passes itself to its scripts.
  EXPECT_EQ(Scripts.calls, (std::vector<test::RecordingScriptTarget::Call>{{&Surface, "Level.Before"},
                                                                          {&Surface, "Level.After"}}));
  EXPECT_EQ(Log.Calls, (std::vector<std::string>{"child.DoRender", "child.AfterRender"}));
}

TEST_F(SurfaceRender, InvisibleSurfaceFiresOnlyItsBeforeScriptEveryFrame) {
  test::AddRecording(Surface, "child", Log);
  Surface.BeforeRenderScript = "Level.Before";
  Surface.AfterRenderScript = "Level.After";
  Surface.SetIsVisible(false);
  Frame();
  Frame();
  // Hiding stops the after script and the children but not the before script: two frames give two
  // Level.Before calls and an empty node log.
  EXPECT_EQ(Scripts.calls, (std::vector<test::RecordingScriptTarget::Call>{{&Surface, "Level.Before"},
                                                                          {&Surface, "Level.Before"}}));
  EXPECT_TRUE(Log.Calls.empty());
}

TEST_F(SurfaceRender, ShadersOffLeaveShaderActiveWithoutEffect) {
  // Zero and negative settings both mean off. LinkShader is not used here, since it would set the
  // option to 1.
  for (int8_t Setting : {int8_t{0}, int8_t{-1}}) {
    EngineOptions.iUseShaders = Setting;
    Surface.ShaderActive = true;
    Surface.LinkedShader = "Water";
    Frame();
    // The option is tested before the source is asked, so not even a lookup takes place.
    EXPECT_EQ(Shaders.Lookups, 0);
    EXPECT_TRUE(Shader.Calls.empty());
    EXPECT_EQ(Surface.LinkedShaderObject, nullptr);
  }
}

TEST_F(SurfaceRender, FoundShaderIsLookedUpOnceAndGetsTheSurfaceValues) {
  TLevel_RootObject Lights;
  EngineLightRoot = &Lights;
  TRenderView View;
  View.Position = {1, 2, 3};
  View.Angles = {10, 20, 30};
  // Makes View the one being drawn until the end of the scope; the surface takes the position and
  // angles it gives the shader from there.
  const TDrawingViewScope Drawing(View);
  LinkShader("Water");
  Surface.DoLightIntersect = false;
  Surface.DoTexture1 = true;
  Surface.DoTexture2 = true;
  Surface.DoLightmap = false;
  Surface.DoRender(0.25, 4.0);
  Surface.AfterRender();
  // A second draw after a finished frame must bind and fill the shader again from the kept link,
  // without another lookup.
  Surface.DoRender(0.25, 4.0);

  EXPECT_EQ(Shaders.Lookups, 1);
  EXPECT_EQ(Surface.LinkedShaderObject, &Shader);
  const std::vector<std::string> OneFrame{"Bind", "SetLightRoot", "SetLights", "SetRenderValues",
                                          "SetObjectFlags", "SetUserValues"};
  // The full trace is the six calls of a frame, one Unbind from AfterRender, then the same six
  // again: 13 in all.
  std::vector<std::string> Expected = OneFrame;
  Expected.push_back("Unbind");
  Expected.insert(Expected.end(), OneFrame.begin(), OneFrame.end());
  EXPECT_EQ(Shader.Calls, Expected);
  EXPECT_EQ(Shader.LightRoot, &Lights);
  EXPECT_EQ(Shader.Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(Shader.View, (TVec3d{10, 20, 30}));
  EXPECT_EQ(Shader.Times[0], 0.25);
  EXPECT_EQ(Shader.Times[1], 4.0);
  // These are the four flags set above, light intersection and lightmap off, both textures on.
  EXPECT_EQ(Shader.Flags, (std::vector<bool>{false, true, true, false}));
}

// One user value of the surface and the slot of the shader's user values it must arrive in.
struct UserValueCase {
  // Becomes the end of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* Name;
  // Set writes one value on the surface, and Arrived tells whether it reached the matching slot of
  // the shader.
  std::function<void(TLevel_SimpleObject&)> Set;
  std::function<bool(const test::TRecordingShader::TUserValues&)> Arrived;
};

class SurfaceUserValues : public SurfaceRender, public ::testing::WithParamInterface<UserValueCase> {};

TEST_P(SurfaceUserValues, EachValueReachesItsOwnSlot) {
  LinkShader("Water");
  GetParam().Set(Surface);
  Surface.DoRender(0, 0);
  EXPECT_TRUE(GetParam().Arrived(Shader.User));
  // Nothing else than that one value is non-zero.
  int NonZero = 0;
  // Each of the 12 slots adds at most 1, a vector counting once however many components it has.
  // Together with the check above, a total of 1 rules out a value that also landed in a second
  // slot.
  for (int k = 0; k < 4; ++k) {
    NonZero += Shader.User.Ints[k] != 0;
    NonZero += Shader.User.Floats[k] != 0;
    NonZero += !(Shader.User.Vecs[k] == TVec4d{});
  }
  EXPECT_EQ(NonZero, 1);
}

// Four different non-zero components, so a swapped or dropped one would break the comparison.
const TVec4d kVec{1, 2, 3, 4};

// The floats use 0.5, which binary floating point holds exactly, so the comparison with == works
// whether the value travels as float or double.
INSTANTIATE_TEST_SUITE_P(
    Slots, SurfaceUserValues,
    ::testing::Values(
        UserValueCase{"Int1", [](auto& S) { S.ShVarInt1 = 7; }, [](const auto& U) { return U.Ints[0] == 7; }},
        UserValueCase{"Int2", [](auto& S) { S.ShVarInt2 = 7; }, [](const auto& U) { return U.Ints[1] == 7; }},
        UserValueCase{"Int3", [](auto& S) { S.ShVarInt3 = 7; }, [](const auto& U) { return U.Ints[2] == 7; }},
        UserValueCase{"Int4", [](auto& S) { S.ShVarInt4 = 7; }, [](const auto& U) { return U.Ints[3] == 7; }},
        UserValueCase{"Float1", [](auto& S) { S.ShVarFloat1 = 0.5; },
                      [](const auto& U) { return U.Floats[0] == 0.5; }},
        UserValueCase{"Float2", [](auto& S) { S.ShVarFloat2 = 0.5; },
                      [](const auto& U) { return U.Floats[1] == 0.5; }},
        UserValueCase{"Float3", [](auto& S) { S.ShVarFloat3 = 0.5; },
                      [](const auto& U) { return U.Floats[2] == 0.5; }},
        UserValueCase{"Float4", [](auto& S) { S.ShVarFloat4 = 0.5; },
                      [](const auto& U) { return U.Floats[3] == 0.5; }},
        UserValueCase{"Vec1", [](auto& S) { S.ShVarVec1 = kVec; }, [](const auto& U) { return U.Vecs[0] == kVec; }},
        UserValueCase{"Vec2", [](auto& S) { S.ShVarVec2 = kVec; }, [](const auto& U) { return U.Vecs[1] == kVec; }},
        UserValueCase{"Vec3", [](auto& S) { S.ShVarVec3 = kVec; }, [](const auto& U) { return U.Vecs[2] == kVec; }},
        UserValueCase{"Vec4", [](auto& S) { S.ShVarVec4 = kVec; }, [](const auto& U) { return U.Vecs[3] == kVec; }}),
    [](const ::testing::TestParamInfo<UserValueCase>& Info) { return std::string(Info.param.Name); });

TEST_F(SurfaceRender, MissingShaderIsLookedUpEveryFrameAndTheSurfaceStillDraws) {
  test::AddRecording(Surface, "child", Log);
  LinkShader("Lava");
  Frame();
  Frame();
  Frame();
  // A failed lookup is not remembered, so three frames ask three times, whereas a found shader is
  // asked for once.
  EXPECT_EQ(Shaders.Lookups, 3);
  EXPECT_EQ(Surface.LinkedShaderObject, nullptr);
  EXPECT_TRUE(Shader.Calls.empty());
  // The missing shader does not stop the drawing: three frames with DoRender and AfterRender of
  // the child make 6 calls.
  EXPECT_EQ(Log.Calls.size(), 6u);
}

TEST_F(SurfaceRender, SwitchingShadersOffUnbindsAndDropsTheLink) {
  LinkShader("Water");
  Surface.DoRender(0, 0);
  // Drops the calls of the first draw, so what follows shows just the effect of switching off.
  Shader.Calls.clear();

  EngineOptions.iUseShaders = 0;
  Surface.DoRender(0, 0);
  // The option is read again at each draw: the linked shader is unbound and gets no values, and
  // the link is cleared.
  EXPECT_EQ(Shader.Calls, std::vector<std::string>{"Unbind"});
  EXPECT_EQ(Surface.LinkedShaderObject, nullptr);

  // Wanted again: looked up afresh.
  EngineOptions.iUseShaders = 1;
  Surface.DoRender(0, 0);
  // One lookup from the first draw and one from this draw, because the link was dropped in
  // between.
  EXPECT_EQ(Shaders.Lookups, 2);
}

TEST_F(SurfaceRender, AfterRenderUnbindsALinkedShaderAndKeepsIt) {
  LinkShader("Water");
  Surface.DoRender(0, 0);
  Shader.Calls.clear();
  Surface.AfterRender();
  EXPECT_EQ(Shader.Calls, std::vector<std::string>{"Unbind"});
  // The end of a frame only unbinds. The link stays, which spares the next frame a lookup, unlike
  // switching shaders off.
  EXPECT_EQ(Surface.LinkedShaderObject, &Shader);
}

}  // namespace
}  // namespace qorvex
