// The frame-buffer wrapper on the headless context, and with the extension switched off.
#include <gtest/gtest.h>

#include <optional>

#include "platform/gl_frame_buffer_object.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/scoped_capabilities.h"

namespace qorvex {
namespace {

using FrameBufferObjectGl = test::GlTest;

// The wrapper keeps its handles in 64 bits, so that -1 can mean "none" without taking a value from
// the GLuint names. Call this on a handle that is not -1.
GLuint Name(int64_t handle) { return static_cast<GLuint>(handle); }

void ClearTo(float r, float g, float b) {
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Attachment 0 is cleared to blue and attachment 1 to red. If Bind ignored its index, both clears
// would land in one texture and one of the two reads below would fail.
TEST_F(FrameBufferObjectGl, TwoTexturesAreCompleteAndEachAttachmentDrawsIntoItsOwnTexture) {
  TGLFrameBufferObject fbo;
  ASSERT_TRUE(fbo.IsSupported());
  fbo.SetTextureCount(2);
  fbo.Setup(64, 64);
  ASSERT_GE(fbo.FrameBuffer, 0);
  ASSERT_GE(fbo.DepthBuffer, 0);
  ASSERT_EQ(fbo.Textures.size(), 2u);
  EXPECT_NE(fbo.GetTexture(0), 0u);
  EXPECT_NE(fbo.GetTexture(1), 0u);

  ASSERT_TRUE(fbo.Bind(0));
  EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  ClearTo(0, 0, 1);
  ASSERT_TRUE(fbo.Bind(1));
  ClearTo(1, 0, 0);
  // Textures are read back after Unbind, when they are no longer the target being drawn to.
  fbo.Unbind();
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(test::ReadTexture(fbo.GetTexture(1)).At(10, 10), (test::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(test::ReadTexture(fbo.GetTexture(0)).At(10, 10), (test::Rgba{0, 0, 255, 255}));
  EXPECT_EQ(test::ReadFramePixel(10, 10), (test::Rgba{0, 0, 0, 0})) << "the window's frame stays untouched";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameBufferObjectGl, SameSizeKeepsTheHandlesAndAnotherSizeSetsUpAgain) {
  TGLFrameBufferObject fbo;
  fbo.Setup(64, 64);
  const int64_t frameBuffer = fbo.FrameBuffer;
  const GLuint texture = fbo.GetTexture(0);
  // Asking for the current size must not rebuild, because code that holds the texture name would
  // be left with a deleted one.
  fbo.SetSize(64, 64);
  EXPECT_EQ(fbo.FrameBuffer, frameBuffer);
  EXPECT_EQ(fbo.GetTexture(0), texture);
  // Width and height differ, so a mix-up of the two would show.
  fbo.SetSize(32, 16);
  EXPECT_EQ(fbo.Width, 32);
  EXPECT_EQ(fbo.Height, 16);
  EXPECT_FALSE(glIsTexture(texture)) << "the old texture is released";
  EXPECT_EQ(test::TextureLevelParameter(fbo.GetTexture(0), GL_TEXTURE_WIDTH), 32);
  EXPECT_TRUE(fbo.Bind(0));
  fbo.Unbind();
}

TEST_F(FrameBufferObjectGl, TextureCountBelowOneCountsAsOneAndSetsAnExistingFrameBufferUpAgain) {
  TGLFrameBufferObject fbo;
  fbo.SetTextureCount(2);
  fbo.Setup(64, 64);
  const GLuint second = fbo.GetTexture(1);
  // Zero is raised to one, and the change from two textures to one rebuilds at the stored 64 x 64
  // size. The texture that was at index 1 has to be deleted along the way.
  fbo.SetTextureCount(0);
  EXPECT_EQ(fbo.TextureCount, 1);
  ASSERT_EQ(fbo.Textures.size(), 1u);
  EXPECT_NE(fbo.GetTexture(0), 0u);
  EXPECT_FALSE(glIsTexture(second));
  EXPECT_EQ(fbo.Width, 64);
  ASSERT_TRUE(fbo.Bind(0));
  EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  fbo.Unbind();

  // Without an earlier Setup there is no size to build with, so the new count waits for the next
  // Setup.
  TGLFrameBufferObject unset;
  unset.SetTextureCount(3);
  EXPECT_EQ(unset.FrameBuffer, -1) << "without a frame buffer only the count changes";
  EXPECT_TRUE(unset.Textures.empty());
}

TEST_F(FrameBufferObjectGl, TextureAccessOutOfRangeGivesZeroAndChangesNothing) {
  TGLFrameBufferObject fbo;
  fbo.SetTextureCount(2);
  fbo.Setup(16, 16);
  const std::vector<GLuint> textures = fbo.Textures;
  // With two textures the valid indexes are 0 and 1. The value 2 is the first one past the end,
  // and -1 would become a huge index if it were converted to unsigned unchecked.
  for (int32_t index : {-1, 2, 100}) {
    EXPECT_EQ(fbo.GetTexture(index), 0u) << index;
    fbo.SetTexture(index, 99);
    EXPECT_EQ(fbo.Textures, textures) << index;
  }
  // An index in range is written as given, even with 0. The object then no longer knows the second
  // texture, so the test deletes it through the saved name.
  fbo.SetTexture(1, 0);
  EXPECT_EQ(fbo.GetTexture(1), 0u);
  glDeleteTextures(1, &textures[1]);
}

TEST_F(FrameBufferObjectGl, ReleaseDeletesEverythingAndResetsTheHandles) {
  TGLFrameBufferObject fbo;
  fbo.SetTextureCount(2);
  fbo.Setup(64, 64);
  // The names are copied first, since Release resets the handles and they could not be asked about
  // afterwards.
  const GLuint frameBuffer = Name(fbo.FrameBuffer), depthBuffer = Name(fbo.DepthBuffer);
  const std::vector<GLuint> textures = fbo.Textures;
  fbo.Release();
  EXPECT_FALSE(glIsFramebufferEXT(frameBuffer));
  EXPECT_FALSE(glIsRenderbufferEXT(depthBuffer));
  for (GLuint texture : textures) EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(fbo.FrameBuffer, -1);
  EXPECT_EQ(fbo.DepthBuffer, -1);
  EXPECT_EQ(fbo.GetTexture(0), 0u);
  EXPECT_FALSE(fbo.Bind(0));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Release is not called here; leaving the scope has to free the objects.
TEST_F(FrameBufferObjectGl, FreeingTheObjectDeletesItsFrameBuffer) {
  GLuint frameBuffer = 0, texture = 0;
  {
    TGLFrameBufferObject fbo;
    fbo.Setup(8, 8);
    frameBuffer = Name(fbo.FrameBuffer);
    texture = fbo.GetTexture(0);
  }
  EXPECT_FALSE(glIsFramebufferEXT(frameBuffer));
  EXPECT_FALSE(glIsTexture(texture));
}

// Switched off, or on a driver without the extension: no GL step, one handle 0 per texture.
TEST_F(FrameBufferObjectGl, SwitchedOffOrUnsupportedItCreatesNoObjectAndStoresZeroHandles) {
  // The first pass keeps the driver's abilities and clears Enabled; the second leaves Enabled on
  // and hides the extension. Either one alone has to be enough to refuse.
  for (const bool override : {false, true}) {
    SCOPED_TRACE(override ? "extension missing" : "switched off");
    TextureCapabilities capabilities = CurrentTextureCapabilities();
    capabilities.framebufferObjects = false;
    // The optional lets the override exist in the second pass only; it ends with that pass.
    std::optional<test::ScopedCapabilities> without;
    if (override) without.emplace(capabilities);
    TGLFrameBufferObject fbo;
    fbo.Enabled = override;
    EXPECT_FALSE(fbo.IsSupported());
    fbo.SetTextureCount(2);
    fbo.Setup(64, 64);
    EXPECT_EQ(fbo.Textures, (std::vector<GLuint>{0, 0}));
    EXPECT_EQ(fbo.FrameBuffer, -1);
    EXPECT_EQ(fbo.DepthBuffer, -1);
    // The size is recorded even though no object was made.
    EXPECT_EQ(fbo.Width, 64);
    EXPECT_FALSE(fbo.Bind(0));
    // These calls are made without a frame buffer on purpose: they must do nothing, which the
    // binding of 0 and the empty error state confirm.
    fbo.SetDrawBuffer(0);
    fbo.Unbind();
    fbo.Release();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// A frame buffer the driver cannot complete is released at once, so Bind answers false.
TEST_F(FrameBufferObjectGl, AnIncompleteSizeLeavesNoFrameBufferAndBindAnswersFalse) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &maxSize);
  // The cases cover both sides zero, either one zero, a negative side, and a width one above what
  // the driver allows for a renderbuffer.
  const struct {
    int32_t width, height;
  } cases[] = {{0, 0}, {0, 64}, {64, 0}, {-5, 8}, {maxSize + 1, 8}};
  for (const auto& size : cases) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    TGLFrameBufferObject fbo;
    fbo.Setup(size.width, size.height);
    EXPECT_EQ(fbo.FrameBuffer, -1);
    EXPECT_EQ(fbo.DepthBuffer, -1);
    EXPECT_FALSE(fbo.Bind(0));
    // GL keeps an error until it is asked for, so a refused size must not leave one behind for the
    // caller's next check.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
}  // namespace qorvex
