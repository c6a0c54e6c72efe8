/*
 * Turns the spectrum into a picture in two steps. Update reads the magnitudes, reduces them to
 * bands, draws the bars into the current framebuffer and copies them to a texture; Render puts
 * that texture on the screen. Update clears the framebuffer before and after drawing, so it must
 * run before anything else of the frame is drawn. Both need the GL context current, and so does
 * the destructor once a texture exists.
 */
#include "sound/spectrum_display.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/engine_options.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"

namespace qorvex {

namespace {

float Limit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Three bytes per RGB pixel: 256 x 128 counts as 98304.
int32_t TextureBytes(int32_t width, int32_t height) { return width * height * 3; }

}  // namespace

TQorSound_Specturm::TQorSound_Specturm(int32_t textureWidth, int32_t textureHeight)
    : TextureWidth(textureWidth), TextureHeight(textureHeight) {}

TQorSound_Specturm::~TQorSound_Specturm() {
  // Only a texture that exists leaves the count.
  if (Texture != 0) {
    glDeleteTextures(1, &Texture);
    // This balances what Update added only while TextureWidth and TextureHeight keep the values
    // they had when the texture was made.
    iLoadedTextureMemory -= TextureBytes(TextureWidth, TextureHeight);
  }
  if (TQorSound_SoundEngine* engine = ProcessSoundEngine()) engine->SetSpectrumActive(false);
}

void TQorSound_Specturm::SetActive(bool Value) {
  if (!SoundLibraryAvailable()) return;
  Active = Value;
  if (TQorSound_SoundEngine* engine = ProcessSoundEngine()) engine->SetSpectrumActive(Value);
}

void TQorSound_Specturm::ComputeBands() {
  // Starts at zero, so without a Source and an engine the bands are 0.
  TMixSpectrum::TBins bins{};
  if (Source) {
    Source(bins);
  } else if (TQorSound_SoundEngine* engine = ProcessSoundEngine()) {
    engine->GetSpectrum(bins);
  }
  for (int i = 0; i < kBands; ++i) {
    const auto first = bins.begin() + 4 * i;
    const float value = *std::max_element(first, first + 4) * Gain;
    // With Gain 4 and HighBoost 4.5, a magnitude of 0.02 gives 0.08 in band 0, but 0.08 + 0.36 =
    // 0.44 in band 127.
    Bands[static_cast<size_t>(i)] =
        std::min(value + static_cast<float>(i) * value / 127 * HighBoost, 1.0f);
  }
}

void TQorSound_Specturm::DrawBars() const {
  const auto w = static_cast<float>(TextureWidth);
  const auto h = static_cast<float>(TextureHeight);
  glBegin(GL_QUADS);
  // The loop runs over the last band of each group: 3, 7, up to 127, which makes 32 bars.
  for (int last = 3; last < kBands; last += 4) {
    const auto first = Bands.begin() + last - 3;
    const float v = *std::max_element(first, first + 4);
    const float a = static_cast<float>(last) / 127;
    const float right = static_cast<float>(last) * w / 127;
    const float left = right - 3 * w / 127;
    // The projection has y growing downwards, so a taller bar has a smaller top: v = 0.25 at
    // height 128 gives 96.
    const float top = h - v * h;
    glColor3f(0, Limit(1 - a), Limit(a));
    glVertex2f(left, h);
    glVertex2f(right, h);
    glColor3f(Limit(v), Limit(1 - a - v), Limit(a - v));
    glVertex2f(right, top);
    glVertex2f(left, top);
  }
  glEnd();
}

void TQorSound_Specturm::Update(double Time) {
  if (!Active || !SoundLibraryAvailable() || Time - LastUpdate < RefreshInterval) return;
  LastUpdate = Time;
  if (Texture == 0) {
    glGenTextures(1, &Texture);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, TextureWidth, TextureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    iLoadedTextureMemory += TextureBytes(TextureWidth, TextureHeight);
  }
  ComputeBands();

  // Only the viewport is saved here. Afterwards culling, depth test and texturing are on, blending
  // is off and Texture is bound, whatever the caller had set.
  glPushAttrib(GL_VIEWPORT_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, TextureWidth, TextureHeight);
  glOrtho(0, TextureWidth, TextureHeight, 0, 1, -1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  DrawBars();
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, Texture);
  // Copies from the lower left corner of the framebuffer, which must be at least as large as the
  // texture. The feet of the bars land at texture coordinate t = 0.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, TextureWidth, TextureHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

void TQorSound_Specturm::Render() {
  if (Texture == 0) return;
  // Covers enables, blending, colour, texture binding and matrix mode, but not the matrices; those
  // are pushed separately. Without OwnProjection the quad is placed by the caller's matrices.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  if (OwnProjection) {
    const double width = UseScreenSize ? iViewPortWidth : AreaWidth;
    const double height = UseScreenSize ? iViewPortHeight : AreaHeight;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, Texture);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(Color.x, Color.y, Color.z, Color.w);
  glBegin(GL_QUADS);
  // The top edge takes t = 1 because the copied picture is stored bottom row first; this keeps the
  // bars upright.
  glTexCoord2f(0, 1);
  glVertex2f(QuadX, QuadY);
  glTexCoord2f(0, 0);
  glVertex2f(QuadX, QuadY + QuadHeight);
  glTexCoord2f(1, 0);
  glVertex2f(QuadX + QuadWidth, QuadY + QuadHeight);
  glTexCoord2f(1, 1);
  glVertex2f(QuadX + QuadWidth, QuadY);
  glEnd();
  if (OwnProjection) {
    // The modelview matrix is still the current one, so it is popped before switching to the
    // projection.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  glPopAttrib();
}

}  // namespace qorvex
