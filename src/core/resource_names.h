#pragma once
// Names shared by several subsystems when they look up textures, scripts and models.
#include <string_view>

namespace qorvex {

// Separates a texture name from a sub-texture file name ("Wall/SUBTEXTURE.NORMALMAP").
inline constexpr std::string_view kSubTextureSeparator = "/";
// Marks sub-texture files inside a texture pool.
inline constexpr std::string_view kSubTextureMarker = "SUBTEXTURE.";
// Sub-texture roles that the level's polygon renderer binds.
inline constexpr std::string_view kSubTextureNormalMap = "NORMALMAP";
inline constexpr std::string_view kSubTextureHeightMap = "HEIGHTMAP";
// Suffix of a texture's bind-script file.
inline constexpr std::string_view kBindScriptSuffix = "_BINDSCRIPT";
// A pool's script run before it binds a texture.
inline constexpr std::string_view kBeforeBindScriptFile = "BeforeBindScript.qSc";
// Prefix of the render textures of script-built in-game menus.
inline constexpr std::string_view kMenuTexturePrefix = "MENU_";
// Player model used when none is chosen.
inline constexpr std::string_view kDefaultPlayerModel = "Monkey";

}  // namespace qorvex
