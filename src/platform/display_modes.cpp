/*
 * Lists the modes of display 0 and picks from such a list the one nearest to a wanted size, depth
 * and refresh rate. Size is a hard condition, the other two only rank the candidates. Depths are
 * compared after one shared mapping, so a 24-bit mode and a wish for 32 bits differ by nothing.
 */
#include "platform/display_modes.h"

#include <cstdlib>
#include <tuple>

namespace qorvex {
namespace {

int32_t SystemBits(int32_t bits) { return bits == 24 ? 32 : bits; }

}  // namespace

std::vector<SDL_DisplayMode> ListDisplayModes() {
  std::vector<SDL_DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) modes.push_back(mode);
  }
  SDL_DisplayMode desktop{};
  if (modes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
    modes.push_back(desktop);
  return modes;
}

int32_t SystemBitsPerPixel(const SDL_DisplayMode& mode) {
  return SystemBits(static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format)));
}

bool SameDisplayDepth(int32_t A, int32_t B) { return SystemBits(A) == SystemBits(B); }

std::optional<SDL_DisplayMode> FindDisplayMode(const std::vector<SDL_DisplayMode>& modes,
                                               int32_t Width, int32_t Height,
                                               int32_t BitsPerPixel, int32_t Frequency) {
  // 64-bit differences: the wanted values come from a settings file and may be anything.
  const int64_t bits = SystemBits(BitsPerPixel);
  const SDL_DisplayMode* closest = nullptr;
  const auto distance = [&](const SDL_DisplayMode& mode) {
    // Tuples compare depth first: for a wish of 32 bits at 60 Hz, a 32-bit mode at 75 gives (0,
    // 15) and beats a 16-bit mode at 60 with (16, 0).
    return std::make_tuple(std::abs(SystemBitsPerPixel(mode) - bits),
                           std::abs(int64_t{mode.refresh_rate} - Frequency));
  };
  for (const SDL_DisplayMode& mode : modes) {
    if (mode.w != Width || mode.h != Height) continue;
    // The strict comparison keeps the earlier mode on a tie.
    if (!closest || distance(mode) < distance(*closest)) closest = &mode;
  }
  if (!closest) return std::nullopt;
  return *closest;
}

}  // namespace qorvex
