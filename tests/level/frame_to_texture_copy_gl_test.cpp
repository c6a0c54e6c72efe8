// The mirror pass's frame-to-texture copy gives the bytes glCopyTexSubImage2D gives, at odd sizes
// and whatever pixel storage the caller left, and leaves that storage as it was.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "level/frame_to_texture_copy.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

// Both tests copy the same corner of a drawn frame twice, through CopyFrameToTexture and through
// glCopyTexSubImage2D, and compare the two textures pixel by pixel. The fixture draws the frame
// and owns the texture names. MakeTexture leaves its new texture bound, and a copy writes to the
// bound texture, so a copy has to follow its own MakeTexture. The second test sets unusual pixel
// storage around the copy under test only.
constexpr int kCopyWidth = 37;
constexpr int kCopyHeight = 23;

class FrameToTextureCopy : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    UsePixelProjection();
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Quads of different colours and alphas over the copied corner.
    const std::array<std::array<float, 8>, 3> Quads = {{{0, 0, 20, 12, 1, 0, 0, 1},
                                                        {15, 5, 40, 30, 0, 1, 0.5f, 0.25f},
                                                        {3, 14, 9, 64, 0.2f, 0.4f, 1, 0.75f}}};
    // The first four numbers are the corners of the rectangle, the last four its colour. Quads two
    // and three run past 37 x 23, so the copy also cuts through them.
    for (const auto& Q : Quads) {
      glColor4f(Q[4], Q[5], Q[6], Q[7]);
      glRectf(Q[0], Q[1], Q[2], Q[3]);
    }
  }
  void TearDown() override {
    // A name stays 0 when the test ended before making that texture.
    for (GLuint& Name : Textures)
      if (Name != 0) glDeleteTextures(1, &Name);
    test::GlTest::TearDown();
  }

  GLuint MakeTexture(int Index) {
    GLuint& Name = Textures[static_cast<size_t>(Index)];
    glGenTextures(1, &Name);
    glBindTexture(GL_TEXTURE_2D, Name);
    // The 64 x 32 texture is larger than the copy and starts with undefined contents, so only the
    // copied corner can be compared.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return Name;
  }

  // The copied corner of two textures, pixel by pixel.
  static void ExpectSameCorner(GLuint Copied, GLuint Reference) {
    const test::TextureImage A = test::ReadTexture(Copied);
    const test::TextureImage B = test::ReadTexture(Reference);
    for (int y = 0; y < kCopyHeight; ++y) {
      for (int x = 0; x < kCopyWidth; ++x) ASSERT_EQ(A.At(x, y), B.At(x, y)) << x << ", " << y;
    }
  }

  std::array<GLuint, 2> Textures{};
};

TEST_F(FrameToTextureCopy, GivesTheBytesOfTheGlCopy) {
  const GLuint Copied = MakeTexture(0);
  CopyFrameToTexture(kCopyWidth, kCopyHeight);
  const GLuint Reference = MakeTexture(1);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kCopyWidth, kCopyHeight);
  glBindTexture(GL_TEXTURE_2D, 0);
  ExpectSameCorner(Copied, Reference);
  // Pixel (0, 0) lies in the red quad alone, so two equally empty textures cannot pass.
  EXPECT_EQ(test::ReadTexture(Copied).At(0, 0), (test::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameToTextureCopy, CallersPixelStorageIsNeitherUsedNorChanged) {
  // A row of 37 RGBA pixels takes 148 bytes, but these pack values stretch it to 50 pixels, 200
  // bytes. A copy that used them would shift its rows.
  const std::array<std::pair<GLenum, GLint>, 5> Storage = {{{GL_PACK_ALIGNMENT, 8},
                                                            {GL_PACK_ROW_LENGTH, 50},
                                                            {GL_UNPACK_ALIGNMENT, 1},
                                                            {GL_UNPACK_ROW_LENGTH, 41},
                                                            {GL_UNPACK_SKIP_PIXELS, 3}}};
  const GLuint Copied = MakeTexture(0);
  for (const auto& [Name, Value] : Storage) glPixelStorei(Name, Value);
  CopyFrameToTexture(kCopyWidth, kCopyHeight);
  for (const auto& [Name, Value] : Storage) {
    GLint Now = 0;
    glGetIntegerv(Name, &Now);
    EXPECT_EQ(Now, Value) << Name;
  }
  // GL's initial values return before the reference copy and the read-backs, which are meant to
  // run without the caller's settings.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  const GLuint Reference = MakeTexture(1);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kCopyWidth, kCopyHeight);
  glBindTexture(GL_TEXTURE_2D, 0);
  ExpectSameCorner(Copied, Reference);
}

}  // namespace
}  // namespace qorvex
