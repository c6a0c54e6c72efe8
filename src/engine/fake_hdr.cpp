#include "engine/fake_hdr.h"

#include "core/engine_options.h"

namespace qorvex {

namespace {
// One row of the separable blur kernel; the 5 x 5 weights are its outer product (sum 1).
constexpr float kKernel[5] = {0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
}  // namespace

TQorvex_Render_FakeHDR::TQorvex_Render_FakeHDR() : GlowTexture(GenerateCopyTexture()) {}

TQorvex_Render_FakeHDR::~TQorvex_Render_FakeHDR() { DeleteCopyTexture(GlowTexture); }

void TQorvex_Render_FakeHDR::CopyGlow() const {
  glBindTexture(GL_TEXTURE_2D, GlowTexture);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, GlowWidth, GlowHeight, 0);
}

void TQorvex_Render_FakeHDR::Render() {
  if (!OnRender) return;
  const float width = static_cast<float>(ProjectionWidth), height = static_cast<float>(ProjectionHeight);
  glPushMatrix();

  // The glow image: the level drawn into a GlowWidth x GlowHeight viewport.
  ApplyClearColor();
  const int32_t renderWidth = iViewPortWidth, renderHeight = iViewPortHeight;
  iViewPortWidth = GlowWidth;
  iViewPortHeight = GlowHeight;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, GlowWidth, GlowHeight);
  glDisable(GL_TEXTURE_2D);
  OnRender();
  glEnable(GL_TEXTURE_2D);
  CopyGlow();

  // Blurred in place: 25 shifted copies, each weighted, added together.
  glPushMatrix();
  LoadTopLeftOrtho(width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindTexture(GL_TEXTURE_2D, GlowTexture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      const float weight = kKernel[i] * kKernel[j];
      glColor4f(weight, weight, weight, 1);
      DrawScreenQuad(width, height, (j - 2) / static_cast<float>(GlowWidth) * 1.5f,
                     (i - 2) / static_cast<float>(GlowHeight) * 1.5f);
    }
  }
  CopyGlow();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  RestoreView();
  glPopMatrix();

  iViewPortWidth = renderWidth;
  iViewPortHeight = renderHeight;
  glPopMatrix();

  // The main image with the glow added over it.
  ApplyClearColor();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, iViewPortWidth, iViewPortHeight);
  OnRender();
  glDisable(GL_DEPTH_TEST);
  LoadTopLeftOrtho(width, height);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, GlowTexture);
  glColor4f(GlowIntensity, GlowIntensity, GlowIntensity, 1);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  DrawScreenQuad(width, height);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  RestoreView();
  glEnable(GL_DEPTH_TEST);
}

}  // namespace qorvex
