/*
 * Computes gamma ramps and routes each read or write of a window's ramp to one of two controls,
 * chosen anew at each call: the installed override if there is one, else a freshly built pair of
 * SDL calls.
 */
#include "platform/display_gamma.h"

#include <cmath>

namespace qorvex {
namespace {

const TDisplayGammaControl* gammaOverride = nullptr;

}  // namespace

TGammaRamp GammaRamp(double G) {
  TGammaRamp Ramp;
  for (size_t I = 0; I < Ramp.Red.size(); ++I) {
    // With G = 2, entry 64 is 255 x sqrt(64 / 255) = 127.75, rounded to 128 and stored as 32768.
    double V = std::nearbyint(255 * std::pow(static_cast<double>(I) / 255, 1 / G));
    // Also catches NaN and infinity.
    if (!(V <= 255)) V = 255;
    // The cap at 255 keeps the product at 65280 or less, so it fits 16 bits.
    const auto Entry = static_cast<uint16_t>(static_cast<int>(V) * 256);
    Ramp.Red[I] = Entry;
    Ramp.Green[I] = Entry;
    Ramp.Blue[I] = Entry;
  }
  return Ramp;
}

TDisplayGammaControl SdlDisplayGammaControl() {
  return {[](SDL_Window* Window, TGammaRamp& Ramp) {
            return Window != nullptr &&
                   SDL_GetWindowGammaRamp(Window, Ramp.Red.data(), Ramp.Green.data(), Ramp.Blue.data()) == 0;
          },
          [](SDL_Window* Window, const TGammaRamp& Ramp) {
            return Window != nullptr &&
                   SDL_SetWindowGammaRamp(Window, Ramp.Red.data(), Ramp.Green.data(), Ramp.Blue.data()) == 0;
          }};
}

bool ReadDisplayGammaRamp(SDL_Window* Window, TGammaRamp& Ramp) {
  if (gammaOverride != nullptr) return gammaOverride->Get(Window, Ramp);
  return SdlDisplayGammaControl().Get(Window, Ramp);
}

bool WriteDisplayGammaRamp(SDL_Window* Window, const TGammaRamp& Ramp) {
  if (gammaOverride != nullptr) return gammaOverride->Set(Window, Ramp);
  return SdlDisplayGammaControl().Set(Window, Ramp);
}

void OverrideDisplayGammaControl(const TDisplayGammaControl* Control) { gammaOverride = Control; }

}  // namespace qorvex
