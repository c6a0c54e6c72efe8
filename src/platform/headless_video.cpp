/*
 * Both answers rest on SDL's current video state, so they are false until SDL's video subsystem is
 * initialised; an empty SDL_VIDEODRIVER counts as unset.
 */
#include "platform/headless_video.h"

#include <SDL.h>

#include <cstdlib>

namespace qorvex {

bool HeadlessVideoDriver() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const std::string_view name(driver);
  return name == "offscreen" || name == "dummy";
}

bool NoDisplayFound() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return HeadlessVideoDriver() && (!asked || *asked == '\0');
}

}  // namespace qorvex
