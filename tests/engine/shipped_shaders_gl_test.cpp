// The shipped shader package on the headless context: every shader builds, and "Surface_Basic"
// draws a surface's texture 1 modulated by its colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/engine_options.h"
#include "engine/shader_list.h"
#include "level/simple_object.h"
#include "level/surface_shader.h"
#include "platform/disk_path.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

class ShippedShadersGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    const char* dir = std::getenv("QORVEX_BIN_DIR");
    if (dir == nullptr) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
    shaders_.LoadFromFile(SystemPath(std::filesystem::path(dir) / "Data" / "Shaders" / "Shaders.qSh"));
    ASSERT_GT(shaders_.Count(), 0);
  }
  TEngine_ShaderList shaders_;
};

TEST_F(ShippedShadersGl, EveryShaderBuilds) {
  for (int i = 0; i < shaders_.Count(); ++i) {
    TEngine_Shader& shader = *shaders_.GetShader(i);
    EXPECT_TRUE(shader.Build()) << shader.Name << ": " << shader.BuildLog;
  }
}

// What a surface's drawing does with the shader it links (the calling order of surfaces), with
// a one-texel texture 1 on unit 0 and the surface colour as the current colour.
TEST_F(ShippedShadersGl, SurfaceBasicModulatesTextureOneByTheSurfaceColour) {
  SetSurfaceShaderSource(&shaders_);
  const int8_t useShaders = EngineOptions.iUseShaders;
  EngineOptions.iUseShaders = 1;
  TLevel_SimpleObject surface;
  surface.LinkedShader = "Surface_Basic";
  surface.ShaderActive = true;
  surface.Color = {1, 0.5, 1, 1};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const uint8_t texel[4] = {128, 255, 64, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  const auto draw = [&] {
    ASSERT_TRUE(surface.ShaderActive && EngineOptions.iUseShaders == 1);
    TSurfaceShader* shader = SurfaceShaderSource()->FindShader(surface.LinkedShader);
    ASSERT_NE(shader, nullptr);
    shader->Bind();
    shader->SetLightRoot(EngineLightRoot);
    shader->SetLights();
    shader->SetRenderValues(vCameraPosition, vCameraView, 0.01, 1.0);
    shader->SetObjectFlags(surface.DoLightIntersect, surface.DoTexture1, surface.DoTexture2, surface.DoLightmap);
    shader->SetUserValues(surface.ShVarInt1, surface.ShVarInt2, surface.ShVarFloat1, surface.ShVarFloat2,
                          surface.ShVarFloat3, surface.ShVarFloat4, surface.ShVarInt3, surface.ShVarInt4,
                          surface.ShVarVec1, surface.ShVarVec2, surface.ShVarVec3, surface.ShVarVec4);
    shader->SetTextureUnits(0, 0, 0, 0, 0, 0, 0, 0, 0);
    glColor4d(surface.Color.x, surface.Color.y, surface.Color.z, surface.Color.w);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glEnd();
    shader->Unbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  };
  draw();
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(kWidth / 2, kHeight / 2), {128, 128, 64, 255}, 2))
      << test::ReadFramePixel(kWidth / 2, kHeight / 2);
  surface.DoTexture1 = false;
  draw();
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(kWidth / 2, kHeight / 2), {255, 128, 255, 255}, 2))
      << test::ReadFramePixel(kWidth / 2, kHeight / 2);

  glDeleteTextures(1, &texture);
  EngineOptions.iUseShaders = useShaders;
  SetSurfaceShaderSource(nullptr);
}

}  // namespace
}  // namespace qorvex
