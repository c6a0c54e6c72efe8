/*
 * Holds the record from CurrentTextureCapabilities against GL's own answers, then against two
 * special situations: no current context, and an override set by a test. The separate size queries
 * have to agree with the record, since callers may use either. Without a context they fall back to
 * the defaults of TextureCapabilities.
 */
#include "platform/gl_texture_support.h"

#include <gtest/gtest.h>

#include "support/gl_test_context.h"
#include "support/scoped_capabilities.h"

namespace qorvex {
namespace {

using GLCapabilitiesGl = test::GlTest;

// Mesa's compatibility context offers everything the renderer can use.
TEST_F(GLCapabilitiesGl, TheHeadlessContextReportsVersionGLSLAndThePostFilterExtensions) {
  const TextureCapabilities capabilities = CurrentTextureCapabilities();
  // Major times ten plus minor makes versions comparable as one number: 2.0 gives 20.
  EXPECT_GE(capabilities.glMajorVersion * 10 + capabilities.glMinorVersion, 20);
  GLint major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  EXPECT_EQ(capabilities.glMajorVersion, major);
  EXPECT_TRUE(capabilities.glsl);
  EXPECT_TRUE(capabilities.npotTextures);
  EXPECT_TRUE(capabilities.framebufferObjects);
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  EXPECT_GE(units, 2);
  EXPECT_EQ(capabilities.textureUnits, units);
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  EXPECT_EQ(capabilities.maxTextureSize, size);
  EXPECT_EQ(CurrentMaxTextureSize(), size);
  EXPECT_EQ(MaxTextureSizeWhileDrawing(), size);
}

TEST_F(GLCapabilitiesGl, WithoutACurrentContextTheRecordHasVersionZeroAndNoGLSL) {
  // Both queries run while no context is current, and the context is back before the checks, so a
  // failing check does not leave the fixture without it.
  context().Release();
  const TextureCapabilities capabilities = CurrentTextureCapabilities();
  const int size = CurrentMaxTextureSize();
  context().MakeCurrent();
  EXPECT_EQ(size, TextureCapabilities{}.maxTextureSize);
  EXPECT_EQ(capabilities.glMajorVersion, 0);
  EXPECT_EQ(capabilities.glMinorVersion, 0);
  EXPECT_FALSE(capabilities.glsl || capabilities.npotTextures || capabilities.framebufferObjects);
  EXPECT_EQ(capabilities.textureUnits, 0);
}

TEST_F(GLCapabilitiesGl, TheOverrideReplacesTheWholeRecord) {
  {
    // Fields not named here take their defaults. GLSL therefore reads as false although the driver
    // has it, which shows that the override is not merged with the real values.
    const test::ScopedCapabilities old({.maxTextureSize = 256, .glMajorVersion = 1, .glMinorVersion = 2});
    const TextureCapabilities capabilities = CurrentTextureCapabilities();
    EXPECT_EQ(capabilities.maxTextureSize, 256);
    EXPECT_EQ(CurrentMaxTextureSize(), 256);
    EXPECT_EQ(MaxTextureSizeWhileDrawing(), 256);
    EXPECT_EQ(capabilities.glMajorVersion, 1);
    EXPECT_EQ(capabilities.glMinorVersion, 2);
    EXPECT_FALSE(capabilities.glsl || capabilities.npotTextures || capabilities.framebufferObjects);
  }
  EXPECT_TRUE(CurrentTextureCapabilities().glsl);
}

}  // namespace
}  // namespace qorvex
