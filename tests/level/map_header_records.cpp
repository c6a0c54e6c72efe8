/*
 * Builds level header records field by field for a chosen format version and checks a loaded
 * TLevel against the same values. HeaderRecord writes the plain fields itself, then appends the
 * sky box record it is given and a fog record; both of the ready-made records come from the
 * objects' own SaveToStream. The ExpectStored functions repeat the values set here, so both sides
 * have to be changed together.
 */
#include "map_header_records.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "support/record_bytes.h"

namespace qorvex::test {

std::string SkyBoxRecord() {
  TLevel_Cube SkyBox;
  SkyBox.Name = "Stars";
  // Three different sizes, so that swapped width, height and depth would be noticed.
  SkyBox.SetWidth(20);
  SkyBox.SetHeight(30);
  SkyBox.SetDepth(40);
  TMemoryStream Stream;
  SkyBox.SaveToStream(Stream);
  return std::string(Stream.Bytes());
}

std::string FogRecord() {
  TLevel_Fog Fog;
  Fog.Name = "Mist";
  Fog.Enabled = 1;
  Fog.FogColor = {0.5f, 0.25f, 0.125f, 1.0f};
  Fog.FogEnd = 64.0f;
  TMemoryStream Stream;
  Fog.SaveToStream(Stream);
  return std::string(Stream.Bytes());
}

// Parts are added by version: 2 brings the description, 3 the sky box and 4 the fog, so a version
// 3 record ends after the sky box.
std::string HeaderRecord(int16_t Version, const HeaderFields& Fields, std::string_view Magic,
                         const std::string& SkyBox) {
  RecordBytes Record;
  Record.Int16(Version).Raw(Magic).String(Fields.Name).String(Fields.Author);
  if (Version >= 2) Record.String(Fields.Description);
  Record.Int32(Fields.LevelType).Double(Fields.Date);
  Record.Int32(Fields.HeaderValue).Int32(Fields.Version).Int32(Fields.EngineVersion);
  for (const int32_t Param : Fields.LevelParams) Record.Int32(Param);
  if (Version >= 3) Record.Raw(SkyBox);
  if (Version >= 4) Record.Raw(FogRecord());
  return Record.Bytes();
}

void ExpectHeaderFields(const TLevel& Level, const HeaderFields& Fields, int16_t Version) {
  EXPECT_EQ(Level.Name, Fields.Name);
  EXPECT_EQ(Level.Author, Fields.Author);
  // Version 1 stores no description, so the level must show an empty one.
  EXPECT_EQ(Level.Description, Version >= 2 ? Fields.Description : "");
  EXPECT_EQ(Level.LevelType, Fields.LevelType);
  EXPECT_EQ(Level.Date, Fields.Date);
  EXPECT_EQ(Level.HeaderValue, Fields.HeaderValue);
  EXPECT_EQ(Level.Version, Fields.Version);
  EXPECT_EQ(Level.EngineVersion, Fields.EngineVersion);
  EXPECT_EQ(Level.LevelParams, Fields.LevelParams);
}

void ExpectStoredSkyBox(const TLevel& Level) {
  EXPECT_EQ(Level.SkyBox->Name, "Stars");
  EXPECT_EQ(Level.SkyBox->Width, 20);
  EXPECT_EQ(Level.SkyBox->Height, 30);
  EXPECT_EQ(Level.SkyBox->Depth, 40);
}

void ExpectStoredFog(const TLevel& Level) {
  EXPECT_EQ(Level.Fog->Name, "Mist");
  EXPECT_EQ(Level.Fog->Enabled, 1);
  EXPECT_EQ(Level.Fog->FogEnd, 64.0f);
  EXPECT_EQ(Level.Fog->FogColor.x, 0.5f);
}

}  // namespace qorvex::test
