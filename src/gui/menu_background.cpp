/*
 * Draws one texture twice over the view, both times adding to the picture below. Update turns the
 * time into texture offsets and stores it; Draw takes the offsets, the scale and the brightness
 * from what Update left, so Update has to run first in a frame. Draw changes GL state and the
 * host's projection and puts both back.
 */
#include "gui/menu_background.h"

#include <cmath>

#include "engine/engine_host.h"

namespace qorvex {
namespace {

constexpr float kFirstLayerColour[3] = {0.65098f, 0.79216f, 0.94118f};
constexpr float kSecondLayerColour[3] = {0.21961f, 0.52941f, 0.87059f};

// The quad over (-1, -1) .. (1, 1) at z 0, the texture shifted by (U, V) and repeated.
void LayerQuad(float U, float V) {
  glBegin(GL_QUADS);
  glTexCoord2f(U, V), glVertex3f(-1, 1, 0);
  glTexCoord2f(U, V + 1), glVertex3f(-1, -1, 0);
  glTexCoord2f(U + 1, V + 1), glVertex3f(1, -1, 0);
  glTexCoord2f(U + 1, V), glVertex3f(1, 1, 0);
  glEnd();
}

}  // namespace

void TMenuManager_Background::Init(GLuint Value) {
  Texture = Value;
  Layer1U = 0;
  Layer1V = 0;
  Layer2U = 0;
  Layer2V = 0;
  Time = 0;
}

void TMenuManager_Background::Update(double TotalTime) {
  const double T = TotalTime * 1000;
  Time = T;
  Layer1U = static_cast<float>(std::sin(T / 1000) * 0.05);
  // The linear term moves V by 0.09 a second and has no bound, so the texture has to repeat.
  Layer1V = static_cast<float>(std::sin(T / 1000) * 0.05 - T * 0.00009);
  Layer2U = static_cast<float>(-std::sin((T + 2000) / 1200) * 0.08);
  Layer2V = static_cast<float>(std::sin((T + 1000) / 1200) * 0.1 - T * 0.00006);
}

// At T 0 the cosine is 1, which gives 1 - 0.9 = 0.1; half a period later, near 10996 ms, it is -1
// and gives 1.
double TMenuManager_Background::SecondLayerFactor(double T) { return 1 - (std::cos(T / 3500) + 1) / 2 * 0.9; }

void TMenuManager_Background::Draw() {
  const double T = Time;
  const double PreviousFieldOfView = host_.GetFieldOfView();
  host_.SetFieldOfView(kFieldOfView);
  host_.SetupProjection(-1, -1);

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDepthMask(GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_COLOR, GL_ONE);
  glDisable(GL_LIGHTING);

  glPushMatrix();
  glBindTexture(GL_TEXTURE_2D, Texture);
  glColor4f(kFirstLayerColour[0], kFirstLayerColour[1], kFirstLayerColour[2], 1);
  glScaled(1 + 0.1 * std::sin((T - 500) / 800), 1 + 0.2 * std::sin(T / 1800), 1);
  LayerQuad(Layer1U, Layer1V);
  glPopMatrix();

  glPushMatrix();
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, Texture);
  const auto D = static_cast<float>(SecondLayerFactor(T));
  glColor3f(kSecondLayerColour[0] * D, kSecondLayerColour[1] * D, kSecondLayerColour[2] * D);
  glScaled(1 + 0.1 * std::sin(T / 800), 1 + 0.08 * std::sin((T + 1000) / 800), 1);
  LayerQuad(Layer2U, Layer2V);
  glPopMatrix();

  glPopAttrib();
  // The attribute stack does not hold the host's field of view, so it is set back separately.
  host_.SetFieldOfView(PreviousFieldOfView);
  host_.SetupProjection(-1, -1);
}

}  // namespace qorvex
