#pragma once
// Full-screen display modes of display 0 as the system sees them: width, height, refresh rate
// and bits per pixel. SDL gives 24 bits for the modes Windows lists as 32 (the padding byte is
// not counted), so 24 and 32 count as the same depth and are reported as 32.
//
// The list comes from a source that tests can replace; the default source is SDL's list for
// display 0 without the empty placeholder entries some drivers add, or, when nothing is left,
// the desktop mode alone.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qorvex {

using TDisplayModeSource = std::function<std::vector<SDL_DisplayMode>()>;

std::vector<SDL_DisplayMode> ListDisplayModes();

// Bits per pixel of an SDL mode as the system counts them (24 becomes 32).
int32_t SystemBitsPerPixel(const SDL_DisplayMode& mode);
// Whether two bit depths count as the same (24 and 32 do).
bool SameDisplayDepth(int32_t A, int32_t B);

// The listed mode equal to all four values; else, among the listed modes of that width and
// height, the closest in depth and then in refresh rate; nullopt when no mode has that size.
std::optional<SDL_DisplayMode> FindDisplayMode(const std::vector<SDL_DisplayMode>& modes,
                                               int32_t Width, int32_t Height,
                                               int32_t BitsPerPixel, int32_t Frequency);

}  // namespace qorvex
