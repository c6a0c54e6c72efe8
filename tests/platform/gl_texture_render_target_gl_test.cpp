// The render target into a caller's texture on the headless context, and with the extension
// switched off.
#include <gtest/gtest.h>

#include "platform/gl_frame_buffer_object.h"
#include "platform/gl_texture_render_target.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/scoped_capabilities.h"

namespace qorvex {
namespace {

// Gives each test a 32 x 32 texture that belongs to the test and not to the render target. It is
// deleted before GlTest::TearDown, while the fixture's context is still there to delete it in.
class TextureRenderTargetGl : public test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer reserves storage without filling it, so the green found later can only come
    // from drawing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 32, 32, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  void TearDown() override {
    glDeleteTextures(1, &texture);
    GlTest::TearDown();
  }
  static GLint Bound() {
    GLint Binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &Binding);
    return Binding;
  }
  GLuint texture = 0;
};

TEST_F(TextureRenderTargetGl, DrawsIntoTheTextureAndKeepsItWhenReleased) {
  // Another frame buffer is bound meanwhile and stays so.
  TGLFrameBufferObject Other;
  Other.Setup(16, 16);
  // With a frame buffer other than 0 bound, Setup has to restore the earlier binding; simply
  // binding 0 at its end would be noticed.
  ASSERT_TRUE(Other.Bind(0));
  const GLint OtherName = Bound();
  TGLTextureRenderTarget Target;
  ASSERT_TRUE(Target.Setup(texture, 32, 32));
  EXPECT_EQ(Bound(), OtherName);
  EXPECT_TRUE(Target.IsReadyFor(texture));
  EXPECT_FALSE(Target.IsReadyFor(texture + 1));
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, Target.FrameBuffer());
  glViewport(0, 0, 32, 32);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // This leads back to the window's frame, so the texture is no longer a drawing target when it is
  // read.
  Other.Unbind();
  EXPECT_EQ(test::ReadTexture(texture).At(5, 5), (test::Rgba{0, 255, 0, 255}));
  Target.Release();
  EXPECT_FALSE(Target.IsReadyFor(texture));
  EXPECT_EQ(glIsTexture(texture), GL_TRUE);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureRenderTargetGl, RefusedWithoutTheExtensionOrATexture) {
  TGLTextureRenderTarget Target;
  EXPECT_FALSE(Target.Setup(0, 32, 32));
  EXPECT_FALSE(Target.Setup(texture, 0, 32));
  // The real record is copied and one field changed, so the refusal can only come from the missing
  // extension.
  TextureCapabilities Capabilities = CurrentTextureCapabilities();
  Capabilities.framebufferObjects = false;
  const test::ScopedCapabilities Override(Capabilities);
  EXPECT_FALSE(Target.Setup(texture, 32, 32));
  EXPECT_EQ(Target.FrameBuffer(), 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace qorvex
