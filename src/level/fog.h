#pragma once
// TLevel_Fog: the level's fog, a scene node of type id 5003 that the map header stores (never a
// child record, so the type-id factory does not know it). Rendering it switches OpenGL fog on
// or off and sets the clear colour, so the background of every frame takes the fog colour.
//
// Class data (after the root's empty part), 76 bytes, little-endian:
//   int32 version 1 | Enabled: byte | FogColor: 4 singles (r, g, b, a) | FogMode: byte |
//   FogStart | FogEnd | FogDensity (singles) | Reserved: 42 bytes
// The reserved block (four 4-byte values, two bytes, two blocks of 12 bytes) is kept as raw
// bytes, so a record reads and writes back bit for bit. A version other than 1, or a version
// word cut short, reads nothing more, keeps every field and fails the reader.
//
// Enabled and FogMode keep any byte read or set. The mode picks GL_LINEAR, GL_EXP or GL_EXP2
// for 0, 1 and 2; a byte above 2 renders as GL_EXP2.
//
// Creating, reading and freeing a fog touch no GL: list threads read map headers with fogs of
// their own. DoRender and ApplyFog need the current GL context (main thread).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/vector_math.h"
#include "level/root_object.h"

namespace qorvex {

class TLevel_Fog : public TLevel_RootObject {
  QORVEX_SCRIPT_CLASS("TQor_Level_Fog", &TLevel_RootObject::StaticScriptClass())

 public:
  static constexpr int32_t kTypeID = 5003;
  static constexpr int32_t kDataVersion = 1;
  static constexpr size_t kReservedSize = 42;

  // Create(nil): TypeID 5003, the defaults of Reset, colour and reserved bytes 0.
  TLevel_Fog();

  using TLevel_RootObject::CreateLike;
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;

  // Enabled 0, FogMode 1, FogStart 0, FogEnd 2, FogDensity 0.35; colour and reserved kept.
  void Reset();
  // The root's Assign, then every fog field (reserved bytes too) when Source is a fog.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;
  // The children, then ApplyFog.
  void DoRender(double DeltaTime, double TotalTime) override;
  // Enabled: GL_FOG on with colour, mode, density, start and end, clear colour FogColor.
  // Otherwise GL_FOG off and clear colour (0, 0, 0, 0).
  void ApplyFog() const;

  // The constructor gives these their defaults through Reset.
  uint8_t Enabled = 0;
  TVec4f FogColor;
  uint8_t FogMode = 0;  // 0 linear, 1 exponential, 2 squared exponential
  float FogStart = 0.0f;
  float FogEnd = 0.0f;
  float FogDensity = 0.0f;
  std::array<uint8_t, kReservedSize> Reserved{};
};

}  // namespace qorvex
