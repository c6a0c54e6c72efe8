#pragma once
// SaveMapPackage: writes a whole map package from a level, for tests and content builders (the
// programs themselves write maps only through TLevel::SavePathNodes).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "level/level.h"

namespace qorvex {

class TFileEngine;

// The entries a level does not keep as objects, as their stored bytes; an empty optional or a
// room without lightmaps leaves that entry out.
struct TMapPackageExtras {
  std::optional<std::string> IngameMenus;
  // Room name and the texture-pool package of its lightmaps.
  std::vector<std::pair<std::string, std::string>> Lightmaps;
  std::optional<std::string> Preview;
};

// Opens Package on a new empty package in a memory copy it owns (read-write).
bool OpenEmptyPackage(TFileEngine& Package);

// Header, room list, portals, "pathnodes" ("DATA" and "Table"), the script tree and Extras,
// written to FileName through a temporary file and a rename. False, FileName untouched, when it
// cannot be written.
bool SaveMapPackage(TLevel& Level, const TMapPackageExtras& Extras, const std::string& FileName);

}  // namespace qorvex
