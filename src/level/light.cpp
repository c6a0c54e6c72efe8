/*
 * Stores, copies and applies the settings of one OpenGL light. Reading, writing and Assign all go
 * through VisitFields, the one place that fixes which fields a record version has and in what
 * order, so the three stay in step. Writing uses the newest version, while reading checks the
 * stored version first and then visits just the fields it has. ApplyGLLight stands apart and hands
 * the current values to the fixed-function pipeline.
 */
#include "level/light.h"

#include <epoxy/gl.h>

#include <array>

#include "level/record_fields.h"

namespace qorvex {

namespace {

constexpr int32_t kFirstRecordVersion = 1;

std::array<GLfloat, 4> Singles(const TVec4d& V) {
  return {static_cast<GLfloat>(V.x), static_cast<GLfloat>(V.y), static_cast<GLfloat>(V.z),
          static_cast<GLfloat>(V.w)};
}

}  // namespace

TLevel_Light::TLevel_Light() { TypeID = 5001; }

std::unique_ptr<TLevel_RootObject> TLevel_Light::CreateLike() const {
  return std::make_unique<TLevel_Light>();
}

void TLevel_Light::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_PositionMarker::Assign(Source, WithParent);
  const auto* Light = dynamic_cast<const TLevel_Light*>(Source);
  if (Light == nullptr) return;
  AssignRecordFields(*this, *Light, [](auto& Self, auto& Field) {
    VisitFields(Self, Field, kRecordVersion);
  });
  MarkerColor = {0, 1, 1, 1};
}

template <class Light, class Visitor>
void TLevel_Light::VisitFields(Light& Self, Visitor& Field, int32_t Version) {
  Field(Self.AmbientColor);
  Field(Self.DiffuseColor);
  // Here the linear factor directly follows the two colours and ends the record; going on would
  // consume bytes that belong to whatever comes next.
  if (Version == 1) {
    Field(Self.LinearAttitution);
    return;
  }
  if (Version >= 5) Field(Self.SpecularColor);
  Field(Self.ConstantAttitution);
  Field(Self.LinearAttitution);
  Field(Self.ExponentAttitution);
  Field(Self.AnglePowerFactor);
  if (Version >= 3) Field(Self.Shining);
  if (Version >= 4) {
    Field(Self.LightType);
    Field(Self.SpotlightExponent);
    Field(Self.SpotLightCutOff);
  }
  if (Version >= 6) Field(Self.DistanceFactor);
  if (Version >= 7) Field(Self.MaxDistance);
}

void TLevel_Light::ReadData(TLevelRecordReader& Reader) {
  TLevel_PositionMarker::ReadData(Reader);
  if (Reader.Failed()) return;
  int32_t Version = 0;
  if (!Reader.Read(Version) || Version < kFirstRecordVersion || Version > kRecordVersion) {
    Reader.Fail();
    return;
  }
  // These defaults replace whatever the object held before, since VisitFields skips both fields
  // for these versions. Version 1 sets neither.
  if (Version == 2) Shining = 1;
  if (Version == 2 || Version == 3) LightType = 0;
  TRecordFieldReader Field(Reader);
  VisitFields(*this, Field, Version);
}

void TLevel_Light::WriteData(TStreamWriter& Writer) const {
  TLevel_PositionMarker::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitFields(*this, Field, kRecordVersion);
}

void TLevel_Light::ApplyGLLight(uint32_t LightId) const {
  GLint MaxLights = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &MaxLights);
  // The first test keeps the unsigned subtraction from wrapping. With 8 slots, GL_LIGHT0 + 7
  // passes and GL_LIGHT0 + 8 is refused; if the query leaves MaxLights at 0, every id is refused.
  if (LightId < GL_LIGHT0 || LightId - GL_LIGHT0 >= static_cast<uint32_t>(MaxLights)) return;
  glEnable(LightId);
  glLightfv(LightId, GL_AMBIENT, Singles(AmbientColor).data());
  glLightfv(LightId, GL_DIFFUSE, Singles(DiffuseColor).data());
  glLightfv(LightId, GL_SPECULAR, Singles(SpecularColor).data());
  // A w of 1 makes this a positional light; 0 would make it directional and switch attenuation
  // off.
  glLightfv(LightId, GL_POSITION, Singles({Position.x, Position.y, Position.z, 1.0}).data());
  glLightf(LightId, GL_CONSTANT_ATTENUATION, static_cast<GLfloat>(ConstantAttitution));
  glLightf(LightId, GL_LINEAR_ATTENUATION, static_cast<GLfloat>(LinearAttitution));
  glLightf(LightId, GL_QUADRATIC_ATTENUATION, static_cast<GLfloat>(ExponentAttitution));
}

}  // namespace qorvex
