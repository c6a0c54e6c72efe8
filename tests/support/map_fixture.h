// Small maps built in memory for the level and engine tests, and their map files.
#pragma once

#include <string>
#include <vector>

#include "level/level.h"
#include "level/map_package_writer.h"

namespace qorvex::test {

// Names used by the fixture level.
inline constexpr char kHallRoom[] = "Hall";
inline constexpr char kGalleryRoom[] = "Gallery";
inline constexpr char kWallsPackage[] = "Walls";
inline constexpr char kFloorPackage[] = "Floors";
inline constexpr int kFixturePathNodeCount = 7;

// Fills a fresh level: header "Fixture Hall"; room "Hall" (a 20-wide bounds cube at the origin,
// a plane textured from "Walls" and "Floors", start markers 0 and 1) and room "Gallery" (a cube
// at x = 40, a plane from "Walls", start marker 2), both naming the portal "Door" and "Gallery"
// also "Window"; portals "Door" (Hall to Gallery) and "Window" (Gallery to a room "Garden" that
// does not exist); seven path nodes in a ring of six joined both ways with a one-way spur, with
// their route table; the script "Level.Start".
void BuildFixtureLevel(TLevel& Level);

// A texture-pool package named PoolName holding one texture per name in Textures.
std::string TexturePoolPackage(const std::string& PoolName, const std::vector<std::string>& Textures);

// In-game menu bytes, a lightmap package for "Hall" and a preview gallery of two pictures.
TMapPackageExtras FixtureExtras();

// The fixture level with its extras written as FileName.
void WriteFixtureMap(const std::string& FileName);

// Rewrites the package file without the file File of the folder Folder ("" for the whole
// folder).
void RemoveMapEntry(const std::string& FileName, const std::string& Folder,
                    const std::string& File = "");

}  // namespace qorvex::test
