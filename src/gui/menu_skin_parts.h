#pragma once
// The menu skin's layout: the 19 texture rectangles ("skin parts") that every skin texture
// ("skin1" to "skin4") holds at the same place, and the two box images of check boxes. The
// control factories of the menu pages texture their controls with these rectangles; the skin
// package's generator paints its textures by the same table.
//
// Rectangles are texture coordinates (0..1 across the texture, T from its top row down).
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "gui/gui_object.h"

namespace qorvex {

inline constexpr int kSkinPartCount = 19;

// Indexed by part number; what each part is drawn on is named beside it.
inline constexpr TGuiTexCoords kSkinParts[] = {
    {0.09375f, 0, 0.90625f, 0.03125f},             // 0 form frame, top edge
    {0, 0.09375f, 0.03125f, 0.90625f},             // 1 form frame, left edge
    {0.96875f, 0.09375f, 1, 0.90625f},             // 2 form frame, right edge
    {0.09375f, 0.96875f, 0.90625f, 1},             // 3 form frame, bottom edge
    {0, 0, 0.03125f, 0.09375f},                    // 4 top-left corner, upright piece
    {0.03125f, 0, 0.09375f, 0.03125f},             // 5 top-left corner, flat piece
    {0.96875f, 0.03125f, 1, 0.09375f},             // 6 top-right corner, upright piece
    {0.90625f, 0, 1, 0.03125f},                    // 7 top-right corner, flat piece
    {0, 0.90625f, 0.03125f, 1},                    // 8 bottom-left corner, upright piece
    {0.03125f, 0.96875f, 0.09375f, 1},             // 9 bottom-left corner, flat piece
    {0.96875f, 0.90625f, 1, 0.96875f},             // 10 bottom-right corner, upright piece
    {0.90625f, 0.96875f, 1, 1},                    // 11 bottom-right corner, flat piece
    {0.14f, 0.0321875f, 0.16f, 0.055625f},         // 12 face of buttons, edits, labels, lists...
    {0.58f, 0.235f, 0.7f, 0.35f},                  // 13 check box image (kept, never shown)
    {0.7f, 0.235f, 0.82f, 0.35f},                  // 14 check box image, checked
    {0.6929f, 0.4881f, 0.8031f, 0.5984f},          // 15 arrow left (horizontal scroll bars)
    {0.8188f, 0.4881f, 0.9291f, 0.5984f},          // 16 arrow right
    {0.6929f, 0.6141f, 0.8031f, 0.7244f},          // 17 arrow up (vertical scroll bars)
    {0.8188f, 0.6141f, 0.9291f, 0.7244f},          // 18 arrow down
};
static_assert(std::size(kSkinParts) == kSkinPartCount);

// Parts the factories name.
inline constexpr int kSkinPartFace = 12;
inline constexpr int kSkinPartCheckBox = 13;
inline constexpr int kSkinPartChecked = 14;
inline constexpr int kSkinPartArrowLeft = 15;
inline constexpr int kSkinPartArrowRight = 16;
inline constexpr int kSkinPartArrowUp = 17;
inline constexpr int kSkinPartArrowDown = 18;

// The box images of factory-made check boxes. The unchecked one lies apart from part 13, which
// the box keeps from SetSkinPart until its image is set.
inline constexpr TGuiTexCoords kCheckBoxUncheckedRect{0.582f, 0.36f, 0.702f, 0.475f};
inline constexpr TGuiTexCoords kCheckBoxCheckedRect = kSkinParts[kSkinPartChecked];

// The skin textures, in the order of the options' skin list; the factories use the first.
inline constexpr std::array<std::string_view, 4> kSkinTextureNames = {"skin1", "skin2", "skin3", "skin4"};

// TextureName := "skin1", TexCoords := the part's rectangle. A part outside 0..18 leaves the
// control unchanged.
void SetSkinPart(TDGL_Framework_GUIObject& Control, int Part);

}  // namespace qorvex
