#pragma once
// The demo map as a level in memory: two rooms joined by a doorway, eight picture places, a
// mirror, a glass pane, lights, two start places, path nodes with their route table and the
// level scripts of a folder.
#include <filesystem>

#include "level/level.h"

namespace qorvex::demo_map {

inline constexpr char kTexturePackage[] = "DemoTextures";
inline constexpr char kFloorLightmap[] = "FloorLight";
inline constexpr char kRoomNames[2][6] = {"RoomA", "RoomB"};

// Fills a fresh level with the demo map; its scripts are the units below ScriptFolder
// (script/script_folder.h). Raises std::runtime_error when the scripts cannot be read.
void BuildDemoLevel(TLevel& Level, const std::filesystem::path& ScriptFolder);

}  // namespace qorvex::demo_map
