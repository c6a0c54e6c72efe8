/*
 * Supplies the GL helpers for filters derived from the class: a texture to hold a copied frame, a
 * projection measured in pixels from the top left, and a textured quad. LoadTopLeftOrtho comes
 * before DrawScreenQuad, since the quad's corners are given in that projection's units.
 */
#include "engine/post_filter.h"

#include <chrono>

#include "platform/gl_texture_support.h"
#include "platform/scoped_texture_binding.h"

namespace qorvex {

uint32_t PostFilterClockNow() {
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

TQorvex_Render_PostFilter::TQorvex_Render_PostFilter() = default;

void TQorvex_Render_PostFilter::RestoreView() const {
  if (OnRestoreView) OnRestoreView(false);
}

void TQorvex_Render_PostFilter::ApplyClearColor() const {
  glClearColor(ClearColor.x, ClearColor.y, ClearColor.z, ClearColor.w);
}

GLuint TQorvex_Render_PostFilter::GenerateCopyTexture() {
  if (!IsGLContextCurrent()) return 0;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  ScopedTextureBinding binding(texture);
  // Only one image level is needed this way; GL's default minifying filter expects mipmaps and
  // would leave such a texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

void TQorvex_Render_PostFilter::DeleteCopyTexture(GLuint& Texture) {
  if (Texture != 0 && IsGLContextCurrent()) glDeleteTextures(1, &Texture);
  // Cleared even without a context, so a second call does nothing.
  Texture = 0;
}

void TQorvex_Render_PostFilter::LoadTopLeftOrtho(double Width, double Height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is Height and top is 0, which makes y grow downwards.
  glOrtho(0, Width, Height, 0, 1, -1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void TQorvex_Render_PostFilter::DrawScreenQuad(float Width, float Height, float ShiftS, float ShiftT,
                                               bool SecondUnit) {
  struct Corner {
    float x, y, s, t;
  };
  // y grows downwards but t upwards, so the top corners take t = 1 to keep the picture upright.
  const Corner corners[] = {{0, 0, 0, 1}, {0, Height, 0, 0}, {Width, Height, 1, 0}, {Width, 0, 1, 1}};
  glBegin(GL_QUADS);
  for (const Corner& c : corners) {
    glMultiTexCoord2f(GL_TEXTURE0, c.s + ShiftS, c.t + ShiftT);
    if (SecondUnit) glMultiTexCoord2f(GL_TEXTURE1, c.s * 2, c.t * 2);
    glVertex2f(c.x, c.y);
  }
  glEnd();
}

}  // namespace qorvex
