// Polygon node records built by hand from the polygon's record table, for the polygon and plane
// tests.
#pragma once

#include <cstdint>
#include <string>

#include "level/polygon.h"

namespace qorvex::test {

// The polygon's class part as a record of Version: the rows whose first version is at most
// Version, in table order.
std::string PolygonPart(const TLevel_Polygon& P, int32_t Version);
// A whole node record of TypeID: header, the surface part of a default surface, Part, an empty
// child list.
std::string PolygonNodeRecord(int32_t TypeID, const std::string& Part);

bool LoadNode(TLevel_RootObject& Node, const std::string& Bytes);
std::string SaveNode(const TLevel_RootObject& Node);

}  // namespace qorvex::test
