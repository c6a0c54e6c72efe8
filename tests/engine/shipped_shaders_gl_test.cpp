// The shipped shader package on the headless context: every shader builds, and "Surface_Basic"
// draws a surface's texture 1 modulated by its colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/engine_options.h"
#include "engine/shader_list.h"
#include "level/plane.h"
#include "level/surface_shader.h"
#include "platform/disk_path.h"
#include "support/gl_pixels.h"
#include "support/polygon_render_fixture.h"

namespace qorvex {
namespace {

using test::Integer;
using test::Rgba;

// The built package as the surfaces' shader source, on the polygon drawing fixture.
class ShippedShadersGl : public test::PolygonRender {
 protected:
  void SetUp() override {
    test::PolygonRender::SetUp();
    const char* dir = std::getenv("QORVEX_BIN_DIR");
    if (dir == nullptr) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
    shaders_.LoadFromFile(SystemPath(std::filesystem::path(dir) / "Data" / "Shaders" / "Shaders.qSh"));
    ASSERT_GT(shaders_.Count(), 0);
    SetSurfaceShaderSource(&shaders_);
  }
  void TearDown() override {
    SetSurfaceShaderSource(nullptr);
    test::PolygonRender::TearDown();
  }
  TEngine_ShaderList shaders_;
};

TEST_F(ShippedShadersGl, EveryShaderBuilds) {
  for (int i = 0; i < shaders_.Count(); ++i) {
    TEngine_Shader& shader = *shaders_.GetShader(i);
    EXPECT_TRUE(shader.Build()) << shader.Name << ": " << shader.BuildLog;
  }
}

// A plane over the frame linking "Surface_Basic", with the yellow texture 1 of the pool, drawn as
// level drawing draws it: the shipped program is current while the plane draws and none after,
// and the pixel is texture 1 times the colour, or the colour alone without texture 1.
TEST_F(ShippedShadersGl, SurfaceBasicModulatesTextureOneByTheSurfaceColour) {
  EngineOptions.iUseShaders = 1;
  TLevel_Plane plane;
  plane.SetCorner1({0, 0, 0});
  plane.SetCorner2({0, kHeight, 0});
  plane.SetCorner3({kWidth, kHeight, 0});
  plane.SetCorner4({kWidth, 0, 0});
  plane.CalcHesseNormal();
  plane.DoCullFace = false;
  plane.LinkedShader = "Surface_Basic";
  plane.ShaderActive = true;
  plane.Color = {0.5, 1, 0.25, 1};
  WithTexture1(plane, "yellow");
  GLint drawingProgram = -1;
  plane.OnRender = [&](TLevel_Polygon&, double, double) { drawingProgram = Integer(GL_CURRENT_PROGRAM); };
  const TEngine_Shader* shipped = shaders_.FindShader("Surface_Basic");
  ASSERT_NE(shipped, nullptr);

  for (const auto& [doTexture1, expected] : {std::pair{true, Rgba{128, 255, 0, 255}}, {false, Rgba{128, 255, 64, 255}}}) {
    SCOPED_TRACE(doTexture1 ? "with texture 1" : "without texture 1");
    plane.DoTexture1 = doTexture1;
    glClear(GL_COLOR_BUFFER_BIT);
    plane.DoRender(0.25, 4);
    plane.AfterRender();
    ASSERT_NE(shipped->Program, 0u) << shipped->BuildLog;
    EXPECT_EQ(drawingProgram, static_cast<GLint>(shipped->Program));
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_TRUE(test::NearRgba(Centre(), expected, 2)) << Centre();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
}  // namespace qorvex
