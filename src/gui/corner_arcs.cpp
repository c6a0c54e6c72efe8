/*
 * Turns a range of steps into glVertex2f calls for one quarter circle: First 7 emits steps 8 to 14
 * and ends at the bottom, (Centre.x, Centre.y + Radius).
 */
#include "gui/corner_arcs.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>

namespace qorvex {

int CornerArcVertices(const TVec2f& Centre, float Radius, int First) {
  constexpr float kStep = std::numbers::pi_v<float> / 2 / kCornerArcPoints;
  for (int Step = First + 1; Step <= First + kCornerArcPoints; ++Step) {
    const float Angle = static_cast<float>(Step) * kStep;
    glVertex2f(Centre.x - Radius * std::sin(Angle), Centre.y - Radius * std::cos(Angle));
  }
  return kCornerArcPoints;
}

}  // namespace qorvex
