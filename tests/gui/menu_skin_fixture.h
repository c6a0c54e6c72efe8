#pragma once
// A menu skin for the page tests: "skin1" as a 256 x 256 RGBA picture in which every skin part
// and the check boxes' unchecked rectangle has a colour of its own on a transparent ground, in a
// texture pool opened from memory; and where the shipped skin lies.
#include <cstdint>
#include <string>

#include "core/texture_pool_entry.h"
#include "gui/gui_object.h"
#include "platform/picture.h"

namespace qorvex::test {

inline constexpr int kFixtureSkinSize = 256;
// The colour index of the unchecked rectangle, after the 19 parts.
inline constexpr int kUncheckedRectColour = 19;

struct SkinColour {
  uint8_t r, g, b;
};
// The colour of part Index (0..18) or of kUncheckedRectColour.
SkinColour FixtureSkinColour(int Index);
// The picture: each rectangle painted over the texels it covers.
Picture FixtureSkinPicture();
// Opens Pool on a package holding the picture as "skin1".
void OpenFixtureSkinPool(TLevel_TexturePoolEntry& Pool);
// The texels a texture rectangle covers in a Size x Size texture: [Left, Right) x [Top, Bottom).
struct TexelBox {
  int Left, Top, Right, Bottom;
};
TexelBox TexelsOf(const TGuiTexCoords& Rect, int Size);

// The skin package the build ships: build/bin/Data/Textures/GUIMenu.qtp.
std::string ShippedSkinPath();

}  // namespace qorvex::test
