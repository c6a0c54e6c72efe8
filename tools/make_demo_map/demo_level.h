#pragma once
// The demo map as a level in memory: two rooms joined by a doorway, eight picture places, a
// mirror, a glass pane, an in-game menu board, lights, two start places, path nodes with their
// route table and the level scripts of a folder.
#include <cstdint>
#include <filesystem>
#include <string>

#include "level/level.h"

namespace qorvex::demo_map {

inline constexpr char kTexturePackage[] = "DemoTextures";
inline constexpr char kFloorLightmap[] = "FloorLight";
inline constexpr char kRoomNames[2][6] = {"RoomA", "RoomB"};

// The in-game menu board on room A's end wall: its menu, its side and centre height, and the
// distance from which the player can aim at it.
inline constexpr int32_t kBoardMenuID = 1;
inline constexpr double kBoardSize = 1.0, kBoardHeight = 1.5, kBoardReach = 3.0;
inline constexpr int32_t kBoardPixels = 256;

// Fills a fresh level with the demo map; its scripts are the units below ScriptFolder
// (script/script_folder.h). Raises std::runtime_error when the scripts cannot be read.
void BuildDemoLevel(TLevel& Level, const std::filesystem::path& ScriptFolder);

// The map's "ingamemenus" entry: the board's menu, 256 x 256 on a dark translucent background,
// built and updated by the scripts of the "IngameMenus" folder.
std::string DemoIngameMenus();

}  // namespace qorvex::demo_map
