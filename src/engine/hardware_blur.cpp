/*
 * Draws the level through a callback, copies the frame into a texture and draws that texture back
 * through a shader with additive blending. The blur type takes two passes, horizontal then
 * vertical, and copies the frame again between them; other types clear the frame first and take
 * one pass. The frame buffer object stays disabled and only holds the copy texture.
 */
#include "engine/hardware_blur.h"

#include <algorithm>

#include "core/engine_options.h"
#include "core/texture_pool_entry.h"
#include "engine/shader.h"

namespace qorvex {

TQorvex_Render_HardwareBlur::TQorvex_Render_HardwareBlur() : FrameBuffer(std::make_unique<TGLFrameBufferObject>()) {
  FrameBuffer->Enabled = false;
  FrameBuffer->SetTextureCount(2);
  FrameBuffer->SetSize(512, 512);
  FrameBuffer->SetTexture(0, GenerateCopyTexture());
}

TQorvex_Render_HardwareBlur::~TQorvex_Render_HardwareBlur() {
  // The switched-off frame buffer skips every GL step when released: the copy texture is ours.
  GLuint texture = FrameBuffer->GetTexture(0);
  DeleteCopyTexture(texture);
  // The frame buffer is destroyed after this body, so its slot must not keep the deleted name.
  FrameBuffer->SetTexture(0, 0);
}

void TQorvex_Render_HardwareBlur::CopyFrame() const {
  glBindTexture(GL_TEXTURE_2D, FrameBuffer->GetTexture(0));
  // Each call respecifies the texture's storage, so the copy follows a changed viewport; a
  // negative size would be a GL error.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, std::max(iViewPortWidth, 0), std::max(iViewPortHeight, 0), 0);
}

void TQorvex_Render_HardwareBlur::DrawPass(const TVec4f& BlurOffset, bool WithRandomTexture) {
  Shader->Variables->SetVec4f("blur_offset", BlurOffset);
  glColor4f(1, 1, 1, 0.4f);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, FrameBuffer->GetTexture(0));
  if (WithRandomTexture) {
    glActiveTexture(GL_TEXTURE1);
    TexturePool->BindTexture("random", true, GL_TEXTURE_2D);
    Shader->Variables->SetInt("random_tex", 1);
  }
  // The quarter sizes count as at least 1: a render area under 4 pixels still gets a projection.
  DrawScreenQuad(static_cast<float>(std::max(QuarterWidth, 1)), static_cast<float>(std::max(QuarterHeight, 1)), 0, 0,
                 WithRandomTexture);
  // Unit 0 must be active again, or the next CopyFrame would bind the copy texture to unit 1.
  if (WithRandomTexture) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
  }
}

void TQorvex_Render_HardwareBlur::Render() {
  if (!OnRender || Shader == nullptr) return;
  glDisable(GL_TEXTURE_2D);
  QuarterWidth = iViewPortWidth / 4;
  QuarterHeight = iViewPortHeight / 4;
  OnRender();
  glEnable(GL_TEXTURE_2D);
  CopyFrame();
  // The blur type keeps the drawn level in the frame and adds its passes on top.
  if (Type != kPostFilterBlur) {
    // Cleared to ClearColor, so the window's clear colour does not add into the filtered frame.
    GLfloat windowClear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, windowClear);
    ApplyClearColor();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(windowClear[0], windowClear[1], windowClear[2], windowClear[3]);
  }

  glDisable(GL_DEPTH_TEST);
  Shader->Bind();
  SeedFromClock();
  const float quarterWidth = static_cast<float>(std::max(QuarterWidth, 1));
  const float quarterHeight = static_cast<float>(std::max(QuarterHeight, 1));
  Shader->Variables->SetFloat("aRandom", static_cast<float>(Random.NextBelow(1000)) / 1000.0f);
  LoadTopLeftOrtho(quarterWidth, quarterHeight);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // A shader without this uniform gives a negative location, and unit 1 is then left alone.
  const bool withRandomTexture = TexturePool != nullptr && Shader->Variables->GetLocation("random_tex") >= 0;
  // The step is one quarter-size pixel in texture coordinates: a width of 640 gives 640 / 4 = 160
  // and 1 / 160 = 0.00625, four pixels of the copy.
  DrawPass({1 / quarterWidth, 0, 0, 1}, withRandomTexture);
  if (Type == kPostFilterBlur) {
    // The vertical pass must read the level with the horizontal pass already added.
    CopyFrame();
    DrawPass({0, 1 / quarterHeight, 0, 1}, false);
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  Shader->Unbind();
  FrameBuffer->Unbind();
}

}  // namespace qorvex
