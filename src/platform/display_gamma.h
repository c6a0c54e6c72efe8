#pragma once
// The display's gamma ramp of a window: 256 16-bit entries for each of red, green and blue, as
// SDL reads and sets it (the system applies it to the whole display while the window has the
// focus). Offscreen and Wayland displays have none: reading may give SDL's identity ramp and
// writing fails there.
//
// Reads and writes go through the process's gamma control: SDL's, or an override that tests
// install (as the render window's swap-interval pair lets them stand in for the driver).
#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>

namespace qorvex {

struct TGammaRamp {
  std::array<uint16_t, 256> Red{};
  std::array<uint16_t, 256> Green{};
  std::array<uint16_t, 256> Blue{};
  bool operator==(const TGammaRamp&) const = default;
};

// The ramp of gamma G: entry i of each colour is v x 256 with v = round(255 x (i / 255) to the
// power 1 / G) (ties to even), at most 255. Defined for every G: 0, negative and NaN give finite
// entries too.
TGammaRamp GammaRamp(double G);

// Get reads Window's ramp, Set makes Ramp the display's; both false when that fails (no window,
// no ramp on this display).
struct TDisplayGammaControl {
  std::function<bool(SDL_Window* Window, TGammaRamp& Ramp)> Get;
  std::function<bool(SDL_Window* Window, const TGammaRamp& Ramp)> Set;
};
TDisplayGammaControl SdlDisplayGammaControl();

// Through the override when one is installed, else through SDL.
bool ReadDisplayGammaRamp(SDL_Window* Window, TGammaRamp& Ramp);
bool WriteDisplayGammaRamp(SDL_Window* Window, const TGammaRamp& Ramp);
// Installs an override (not owned; it must outlive its installation); nullptr removes it.
void OverrideDisplayGammaControl(const TDisplayGammaControl* Control);

}  // namespace qorvex
