#pragma once
// SDL's video drivers without a display ("offscreen", "dummy"). SDL falls back to one of them
// when it finds no display, so a program that did not ask for one (SDL_VIDEODRIVER unset) and
// got one would run with no window a person can see.
#include <string_view>

namespace qorvex {

// The line a program writes when it found no display, with the way to run headless.
inline constexpr std::string_view kNoDisplayFoundMessage =
    "No display found: run under xvfb-run, or headless with SDL_VIDEODRIVER=offscreen "
    "SDL_AUDIODRIVER=dummy";

// SDL video runs on a driver without a display.
bool HeadlessVideoDriver();
// SDL video runs on a driver without a display that SDL_VIDEODRIVER did not name.
bool NoDisplayFound();

}  // namespace qorvex
