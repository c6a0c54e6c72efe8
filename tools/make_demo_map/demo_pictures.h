#pragma once
// The pictures of the demo map's texture packages, drawn in code: the flat surface colours, the
// editor icons, the floor lightmap and the floor-plan preview.
#include <array>
#include <cstdint>
#include <string>

#include "platform/picture.h"

namespace qorvex::demo_map {

struct Rgb {
  uint8_t r, g, b;
};

struct FlatTexture {
  const char* Name;
  Rgb Colour;
};

// The surface textures of the package "DemoTextures", each 64 x 64 of one colour.
inline constexpr std::array<FlatTexture, 6> kFlatTextures = {{
    {"WallA", {200, 170, 120}},
    {"WallB", {100, 140, 200}},
    {"Floor", {120, 105, 90}},
    {"Ceiling", {235, 232, 225}},
    {"Frame", {70, 45, 30}},
    {"Glass", {170, 215, 225}},
}};
inline constexpr int kFlatTextureSide = 64;

// The icons of the package "EditorTextures", as the developer mode's path editor names them.
inline constexpr std::array<const char*, 5> kEditorIcons = {"positionmarker", "light", "lensflare",
                                                            "soundermitter", "smokeengine"};

Picture FlatPicture(Rgb Colour);
// A 32 x 32 RGBA icon: a disc in its own colour with a sign of its kind, transparent around it.
Picture EditorIcon(const std::string& Name);
// "FloorLight": a radial gradient, bright in the middle, darker towards the edges.
Picture FloorLight();
// The floor plan of the two rooms seen from above: walls, doorway, picture places and mirror.
Picture FloorPlan();

}  // namespace qorvex::demo_map
