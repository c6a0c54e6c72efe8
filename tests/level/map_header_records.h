// Map header records and map packages built by hand for the level tests: the header laid out
// from its record table (not through TLevel::WriteHeader), with a skybox and a fog that differ
// from a new level's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "level/level.h"

namespace qorvex::test {

struct HeaderFields {
  std::string Name = "Gallery Hall";
  std::string Author = "A. Painter";
  std::string Description = "Three rooms of pictures";
  int32_t LevelType = 3;
  double Date = 45123.25;
  int32_t HeaderValue = 77;
  int32_t Version = 12;
  int32_t EngineVersion = 1053;
  std::array<int32_t, 8> LevelParams{10, 20, 30, 40, 50, 60, 70, 80};
};

// The stored skybox and fog: a skybox of 20 x 30 x 40 named "Stars", an enabled fog ending at 64.
std::string SkyBoxRecord();
std::string FogRecord();
// A header record of Version (the fields its version stores; the skybox from version 3, the fog
// in version 4) with Magic in place of "QORVEX-LV" and SkyBox in place of SkyBoxRecord().
std::string HeaderRecord(int16_t Version, const HeaderFields& Fields = {},
                         std::string_view Magic = "QORVEX-LV",
                         const std::string& SkyBox = SkyBoxRecord());
// Expects Level to hold every field of Fields that a header of Version stores.
void ExpectHeaderFields(const TLevel& Level, const HeaderFields& Fields, int16_t Version);
// Expects the skybox and fog of SkyBoxRecord and FogRecord in Level.
void ExpectStoredSkyBox(const TLevel& Level);
void ExpectStoredFog(const TLevel& Level);

}  // namespace qorvex::test
