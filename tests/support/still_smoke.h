#pragma once
// Smoke generators for drawing tests: particles that stay where they are born and a particle
// placed at a chosen age.
#include "level/smoke_generator.h"

namespace qorvex::test {

// No spread, no drift, no growth: each particle a quad 2 x StartSize across at the generator.
inline void HoldSmokeStill(TSmokeGenerator& Smoke, double StartSize) {
  Smoke.SetDirection({0, 0, 0});
  Smoke.StartAccModif = {0, 0, 0};
  Smoke.SpreadModifiction = 0;
  Smoke.AccModifiction = 0;
  Smoke.MaxRiseRate = 0;
  Smoke.StartSize = StartSize;
}

// One live particle in slot 0 at AgeShare of a 4-second life, emission off. The next frame
// sets its alpha to AgeShare x StartAlpha.
inline void PlaceSmokeParticle(TSmokeGenerator& Smoke, double AgeShare, double StartAlpha) {
  Smoke.ActiveState = false;
  Smoke.EmitParticle(0);
  TSmokeParticle& P = Smoke.Particles[0];
  P.LifeTime = 4;
  P.LifeLeft = 4 * (1 - AgeShare);
  P.StartAlpha = StartAlpha;
}

}  // namespace qorvex::test
