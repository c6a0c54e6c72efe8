#pragma once
// TLevel_Light (type id 5001): a marker carrying the settings of one OpenGL light. The fields
// without a fixed-function use (Shining, LightType, spot, distance and angle factors) are
// stored and copied for the engine runtime and its shaders.
//
// Record part (after the marker's): int32 version 1 to 7 (written 7), then by version:
//   1    AmbientColor, DiffuseColor (four doubles each), LinearAttitution
//   2    AmbientColor, DiffuseColor, Constant-, Linear-, ExponentAttitution, AnglePowerFactor;
//        Shining := 1, LightType := 0
//   3    as 2, then Shining (byte); LightType := 0
//   4    as 3, then LightType (byte), SpotlightExponent, SpotLightCutOff
//   5    AmbientColor, DiffuseColor, SpecularColor, then the rest as 4
//   6    as 5, then DistanceFactor
//   7    as 6, then MaxDistance
// Fields a version does not carry keep their values. Another version, or a part cut before
// its version word, reads nothing more and fails the read.
#include <cstdint>
#include <memory>

#include "core/vector_math.h"
#include "level/position_marker.h"

namespace qorvex {

class TLevel_Light : public TLevel_PositionMarker {
  QORVEX_SCRIPT_CLASS("TLevel_Light", &TLevel_RootObject::StaticScriptClass())

 public:
  static constexpr int32_t kRecordVersion = 7;

  // The marker's defaults, TypeID 5001 and the light defaults below.
  TLevel_Light();
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The marker's Assign; from another light all thirteen light fields, then MarkerColor
  // (0, 1, 1, 1).
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;

  void SetAmbientColor(const TVec4d& Value) { AmbientColor = Value; }
  void SetDiffuseColor(const TVec4d& Value) { DiffuseColor = Value; }

  // Enables LightId and sets its colours, position (Position, 1) under the current model-view
  // matrix and its three attenuations. No GL call unless LightId names one of the current
  // context's light slots (GL_LIGHT0 to GL_LIGHT0 + GL_MAX_LIGHTS - 1). Context current.
  void ApplyGLLight(uint32_t LightId) const;

  TVec4d DiffuseColor{0.5, 0.6, 0.9, 1.0};
  TVec4d AmbientColor{0, 0, 0, 0};
  TVec4d SpecularColor{0, 0, 0, 0};
  double ConstantAttitution = 1.0;
  double LinearAttitution = 0.5;
  double ExponentAttitution = 0.0;
  uint8_t Shining = 1;
  uint8_t LightType = 0;
  double SpotlightExponent = 0.0;
  double SpotLightCutOff = 45.0;
  double DistanceFactor = 0.0;
  double MaxDistance = 10000.0;
  double AnglePowerFactor = 0.5;

 private:
  // The light fields of record version Version, read or written through Field in stored order.
  template <class Light, class Visitor>
  static void VisitFields(Light& Self, Visitor& Field, int32_t Version);
};

}  // namespace qorvex
