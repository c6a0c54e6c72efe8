// The GLSL post filter with the shipped shaders and the shipped post-effect textures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "core/engine_options.h"
// Before the texture list's header: g++ 12 takes the enumerator TProcessSingleton::GlobalTextureEngine
// for a shadow of the variable GlobalTextures when the variable comes first.
#include "core/process_startup.h"
#include "core/texture_pool_entry.h"
#include "engine/hardware_blur.h"
#include "engine/post_filter_choice.h"
#include "engine/shader.h"
#include "engine/shader_list.h"
#include "platform/disk_path.h"
#include "platform/picture.h"
#include "support/gl_pixels.h"
#include "post_filter_fixture.h"

namespace qorvex {
namespace {

// Any fixed value would do as the seed, as long as the filter and the test's own reference
// generator both start from it.
constexpr uint32_t kClock = 0xCAFE1234;
uint32_t FixedClock() { return kClock; }

// Gives an empty path when the variable is unset, which SetUp turns into a skip instead of failing
// on missing files.
std::filesystem::path BinDir() {
  const char* dir = std::getenv("QORVEX_BIN_DIR");
  return dir == nullptr ? std::filesystem::path() : std::filesystem::path(dir);
}

// Draws a flat-coloured level through the filter, so the expected pixel can be worked out by hand
// from level_. SetUp loads the shader package and installs the fixed clock and the level callback.
// A test then picks a filter type through RenderType, reads back pixels or uniforms, and checks
// that the GL state was handed back as expected.
class HardwareBlurGl : public test::PostFilterGlTest {
 protected:
  void SetUp() override {
    test::PostFilterGlTest::SetUp();
    filter_.emplace();
    if (BinDir().empty()) GTEST_SKIP() << "QORVEX_BIN_DIR is not set (run through ctest)";
    shaders_.LoadFromFile(SystemPath(BinDir() / "Data" / "Shaders" / "Shaders.qSh"));
    // With a constant clock the filter's random sequence is repeatable, so a test can predict the
    // value sent to the shader.
    filter_->Clock = FixedClock;
    // The level: the whole render area in one colour.
    filter_->OnRender = [this] {
      ++renders_;
      // Identity matrices make the quad from -1 to 1 cover the whole viewport, whatever matrices
      // were set before the callback.
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      // level_ is read when the callback runs, so a test may change it after SetUp and before
      // rendering.
      glColor4ub(level_.r, level_.g, level_.b, 255);
      glBegin(GL_QUADS);
      glVertex2f(-1, -1), glVertex2f(1, -1), glVertex2f(1, 1), glVertex2f(-1, 1);
      glEnd();
    };
  }
  void TearDown() override {
    // The filter owns GL objects, so it goes before the base class tears down its side.
    filter_.reset();
    test::PostFilterGlTest::TearDown();
  }

  // Renders one frame of Type with its shipped shader.
  void RenderType(uint8_t type) {
    filter_->Type = type;
    filter_->Shader = shaders_.FindShader(PostFilterShaderName(type));
    ASSERT_NE(filter_->Shader, nullptr) << PostFilterShaderName(type);
    filter_->Render();
  }
  GLfloat UniformFloat(std::string_view name, int component = 0) const {
    // Four floats hold the largest vector uniform, since glGetUniformfv writes as many values as
    // the uniform has components. If the name is not found, the values stay zero.
    GLfloat values[4] = {};
    const GLint location = filter_->Shader->Variables->GetLocation(name);
    EXPECT_GE(location, 0) << name;
    glGetUniformfv(filter_->Shader->Program, location, values);
    return values[component];
  }
  // glGetError also reports an error left by earlier GL calls, so this covers the rendering and
  // the test's own queries before it.
  static void ExpectStateAfterwards() {
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  TEngine_ShaderList shaders_;
  // Made once the fixture's context is current: the filter generates its texture.
  std::optional<TQorvex_Render_HardwareBlur> filter_;
  test::Rgba level_{200, 100, 50, 255};
  int renders_ = 0;
};

TEST_F(HardwareBlurGl, TheShippedPackageHoldsTheSixPostFilterShadersAndEachBuilds) {
  for (uint8_t type = 1; type <= 6; ++type) {
    TEngine_Shader* shader = shaders_.FindShader(PostFilterShaderName(type));
    ASSERT_NE(shader, nullptr) << PostFilterShaderName(type);
    EXPECT_TRUE(shader->Build()) << shader->Name << ": " << shader->BuildLog;
  }
}

TEST_F(HardwareBlurGl, GrayGivesTheLuminanceAndNegativeTheInverseOverACleanScreen) {
  // The window's clear colour does not show through the filtered frame.
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  RenderType(1);
  const test::Rgba gray = test::ReadFramePixel(kWidth / 2, kHeight / 2);
  // For the level 200, 100, 50 the sum is 60 + 59 + 5.5 = 124.5, hence 125 in each channel. Alpha
  // is compared with itself, so it does not count.
  EXPECT_TRUE(test::NearRgba(gray, {125, 125, 125, gray.a}, 2)) << gray;  // 0.3 R + 0.59 G + 0.11 B
  ExpectStateAfterwards();
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.5f) << "the window's clear colour is kept";

  RenderType(2);
  const test::Rgba negative = test::ReadFramePixel(kWidth / 3, kHeight / 4);
  // Each channel is 255 minus the level: 255 - 200 = 55, 255 - 100 = 155, 255 - 50 = 205.
  EXPECT_TRUE(test::NearRgba(negative, {55, 155, 205, negative.a}, 2)) << negative;
  ExpectStateAfterwards();
}

TEST_F(HardwareBlurGl, BlurAddsItsTwoPassesOverTheKeptFrameWithItsOffsets) {
  // A darker level than the default keeps the sum below 255: 100 x 1.96 = 196, whereas 200 would
  // saturate and hide a wrong factor.
  level_ = {100, 50, 20, 255};
  RenderType(6);
  // Each pass adds 0.4 of what is on screen: 1.4, then 1.4 x 1.4 of the level's colour.
  const test::Rgba blurred = test::ReadFramePixel(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(test::NearRgba(blurred, {196, 98, 39, blurred.a}, 4)) << blurred;
  EXPECT_EQ(filter_->QuarterWidth, kWidth / 4);
  EXPECT_EQ(filter_->QuarterHeight, kHeight / 4);
  // A program keeps its uniform values after the frame, so these are the second pass's: no
  // horizontal step and one quarter-height texel vertically.
  EXPECT_FLOAT_EQ(UniformFloat("blur_offset", 0), 0);
  EXPECT_FLOAT_EQ(UniformFloat("blur_offset", 1), 1.0f / (kHeight / 4));
  EXPECT_FLOAT_EQ(UniformFloat("blur_offset", 3), 1);
  ExpectStateAfterwards();
}

TEST_F(HardwareBlurGl, TheFirstPassOffsetIsHorizontalAndARandomComesFromTheClockSeededGenerator) {
  RenderType(6);
  // Type is set directly because RenderType would also swap the shader, and the blur program's
  // uniforms are the ones to read.
  filter_->Type = 1;  // one pass only: the first pass's values stay
  filter_->Render();
  EXPECT_FLOAT_EQ(UniformFloat("blur_offset", 0), 1.0f / (kWidth / 4));
  EXPECT_FLOAT_EQ(UniformFloat("blur_offset", 1), 0);

  RenderType(3);
  // Same seed as the filter, so its first draw below 1000, divided by 1000, must equal the
  // uniform.
  TRandomGenerator reference(kClock);
  EXPECT_FLOAT_EQ(UniformFloat("aRandom"), static_cast<float>(reference.NextBelow(1000)) / 1000.0f);
  // Three frames, three level draws: the two-pass blur draws the level just once.
  EXPECT_EQ(renders_, 3);
}

TEST_F(HardwareBlurGl, ThePostEffectPoolLendsItsRandomTextureOnUnitOne) {
  TLevel_TexturePoolEntry pool;
  ASSERT_TRUE(pool.OpenFile((BinDir() / "Data" / "Textures" / "PostEffectTextures.qtp").string()));
  EXPECT_EQ(pool.PoolName, "PostEffectTextures");
  ASSERT_TRUE(pool.HasTexture("random"));
  Picture noise;
  pool.LoadPicture(noise, "random");
  ASSERT_EQ(noise.width, 64);
  ASSERT_EQ(noise.height, 64);
  ASSERT_EQ(noise.format, PixelFormat::Rgb8) << "a grey 24-bit TGA";
  std::set<uint8_t> greys;
  // Walks whole RGB triplets and requires three equal bytes in each, so one byte per pixel is
  // enough to count the greys.
  for (size_t i = 0; i + 2 < noise.pixels.size(); i += 3) {
    ASSERT_EQ(noise.pixels[i], noise.pixels[i + 1]);
    ASSERT_EQ(noise.pixels[i], noise.pixels[i + 2]);
    greys.insert(noise.pixels[i]);
  }
  EXPECT_GT(greys.size(), 200u);
  filter_->TexturePool = &pool;
  // On white, the noise's darkening is the only source of differing shades.
  level_ = {255, 255, 255, 255};
  RenderType(4);
  TglBitmap2D* random = pool.Textures.FindTexture("random");
  ASSERT_NE(random, nullptr) << "bound on demand";
  EXPECT_NE(random->ID(), 0u);
  GLint unit = -1;
  glGetUniformiv(filter_->Shader->Program, filter_->Shader->Variables->GetLocation("random_tex"), &unit);
  // A sampler uniform holds a texture unit index, so 1 means GL_TEXTURE1.
  EXPECT_EQ(unit, 1);
  // The noise shows: a white frame darkened by differing amounts.
  std::set<int> shades;
  for (int x = 0; x < kWidth; x += 3) shades.insert(test::ReadFramePixel(x, kHeight / 2).r);
  EXPECT_GT(shades.size(), 4u);
  // The binding and the GL_TEXTURE_2D switch belong to the active unit, so unit one must be
  // selected to see that the filter released it.
  glActiveTexture(GL_TEXTURE1);
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glActiveTexture(GL_TEXTURE0);
  ExpectStateAfterwards();
}

TEST_F(HardwareBlurGl, WithoutShaderOrOnRenderTheFrameStaysAsItWas) {
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  filter_->Type = 1;
  filter_->Render();  // no shader: the lookup is the render layer's, repeated next frame
  // Without a shader the level is not even drawn.
  EXPECT_EQ(renders_, 0);
  filter_->Shader = shaders_.FindShader(PostFilterShaderName(1));
  filter_->OnRender = nullptr;
  filter_->Render();
  // The clear colour survives both calls: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(kWidth / 2, kHeight / 2), {51, 102, 153, 255}, 1));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HardwareBlurGl, TinyRenderAreasDrawWithoutErrors) {
  // One filter goes through all three sizes, shrinking and then growing, so its textures must cope
  // with a change of size between frames.
  for (const int size : {2, 1, 3}) {
    iViewPortWidth = iViewPortHeight = size;
    glViewport(0, 0, size, size);
    RenderType(6);
    // Integer division gives 0 for each size, as in 3 / 4, and the offset would divide by zero if
    // the filter did not count it as 1.
    EXPECT_EQ(filter_->QuarterWidth, 0);
    EXPECT_FLOAT_EQ(UniformFloat("blur_offset", 1), 1) << "the quarter size counts as 1";
    ExpectStateAfterwards();
  }
}

TEST_F(HardwareBlurGl, AFreedFilterLeavesNoTextureBehind) {
  GLuint texture = 0;
  {
    // A separate filter in its own scope, so that its destructor runs while the context is still
    // current and glIsTexture can be asked afterwards.
    TQorvex_Render_HardwareBlur filter;
    texture = filter.FrameBuffer->GetTexture(0);
    // glIsTexture is true only for a name that has been bound at least once, so the constructor
    // must do more than generate it.
    ASSERT_TRUE(glIsTexture(texture));
    EXPECT_FALSE(filter.FrameBuffer->Enabled);
    EXPECT_EQ(filter.FrameBuffer->Textures.size(), 2u);
    EXPECT_EQ(filter.FrameBuffer->FrameBuffer, -1);
  }
  EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
}  // namespace qorvex
