/*
 * Textures a control with one skin rectangle, checking the part number before indexing the table.
 */
#include "gui/menu_skin_parts.h"

namespace qorvex {

void SetSkinPart(TDGL_Framework_GUIObject& Control, int Part) {
  if (Part < 0 || Part >= kSkinPartCount) return;
  Control.TextureName = kSkinTextureNames[0];
  Control.TexCoords = kSkinParts[Part];
}

}  // namespace qorvex
