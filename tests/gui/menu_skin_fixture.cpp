/*
 * Paints a menu skin in which the colour of a texel tells which rectangle it belongs to, and puts
 * it into a texture pool. FixtureSkinPicture starts from a transparent picture and fills each
 * rectangle, taking its texels from TexelsOf and its colour from FixtureSkinColour.
 * OpenFixtureSkinPool encodes the result as TGA, which keeps the alpha, and opens the pool on it.
 */
#include "gui/menu_skin_fixture.h"

#include <cmath>
#include <filesystem>

#include "gui/menu_skin_parts.h"
#include "platform/picture_writer.h"
#include "support/picture_patterns.h"
#include "support/texture_pool_fixture.h"
#include "support/tool_run.h"

namespace qorvex::test {

// Red rises by 11 per index, so no two colours are equal. Index 19, the highest, gives (239, 69,
// 111): red and green stay within a byte, and blue wraps, 1903 % 256 being 111.
SkinColour FixtureSkinColour(int Index) {
  return {static_cast<uint8_t>(30 + Index * 11), static_cast<uint8_t>(240 - Index * 9),
          static_cast<uint8_t>((60 + Index * 97) % 256)};
}

// Rounds outwards, so texels covered in part count as covered: at size 256, edges 0.1 and 0.2 fall
// on 25.6 and 51.2 and give [25, 52).
TexelBox TexelsOf(const TGuiTexCoords& Rect, int Size) {
  return {static_cast<int>(std::floor(Rect.S1 * Size)), static_cast<int>(std::floor(Rect.T1 * Size)),
          static_cast<int>(std::ceil(Rect.S2 * Size)), static_cast<int>(std::ceil(Rect.T2 * Size))};
}

Picture FixtureSkinPicture() {
  Picture Skin = SolidPicture(kFixtureSkinSize, kFixtureSkinSize, PixelFormat::Rgba8, 0, 0, 0, 0);
  const auto Paint = [&Skin](const TGuiTexCoords& Rect, SkinColour Colour) {
    const TexelBox Box = TexelsOf(Rect, kFixtureSkinSize);
    for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
      for (int X = Box.Left; X < Box.Right; ++X) {
        uint8_t* Texel = &Skin.pixels[static_cast<size_t>((Y * kFixtureSkinSize + X) * 4)];
        Texel[0] = Colour.r, Texel[1] = Colour.g, Texel[2] = Colour.b, Texel[3] = 255;
      }
    }
  };
  for (int Part = 0; Part < kSkinPartCount; ++Part) Paint(kSkinParts[Part], FixtureSkinColour(Part));
  // Painted last, so its colour wins wherever it overlaps a part.
  Paint(kCheckBoxUncheckedRect, FixtureSkinColour(kUncheckedRectColour));
  return Skin;
}

void OpenFixtureSkinPool(TLevel_TexturePoolEntry& Pool) {
  OpenPoolFromFiles(Pool, {TextureFile("skin1", "DATA", AsString(WriteTga(FixtureSkinPicture()))),
                           TextureFile("skin1", "EXTENSION", ".tga")});
}

std::string ShippedSkinPath() {
  return ShippedPath("Data/Textures/GUIMenu.qtp");
}

}  // namespace qorvex::test
