#pragma once
// The pictures of the menu skin package, each generated in code.
#include <string>
#include <vector>

#include "platform/picture.h"

namespace qorvex::menu_skin {

struct NamedPicture {
  std::string Name;
  Picture Pixels;
};

// Every texture of the package in package order: "skin1" to "skin4" (the themes Dark, Blue, Green,
// Fuchsia), "cursor", "animBack", "background1", "background2", "Qorvex-Logo", "credits_opengl",
// "credits_fmod", "FMod-Logo", "no_levelpreview", "no_levelnotfound".
std::vector<NamedPicture> MenuSkinPictures();

// One skin texture, 256 x 256 RGBA: the frame band and every skin part painted at its rectangle,
// tinted by Theme (0..3). The alpha channel is the same for every theme.
Picture SkinPicture(int Theme);

}  // namespace qorvex::menu_skin
