/*
 * Holds fog settings, moves them to and from a record and puts them into OpenGL's fixed-function
 * fog state. Assign, ReadData and WriteData share one field list, so they agree on what a fog
 * consists of; drawing ends in ApplyFog, which sets the fog state and the clear colour and
 * restores nothing afterwards.
 */
#include "level/fog.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <iterator>

#include "level/record_fields.h"

namespace qorvex {

namespace {

// GL fog modes by FogMode; bytes past the table take its last entry.
constexpr GLenum kFogModes[] = {GL_LINEAR, GL_EXP, GL_EXP2};

// The fog's stored fields after its version, in record order.
template <class Fog, class Visitor>
void VisitFogFields(Fog& Self, Visitor& Field) {
  Field(Self.Enabled);
  Field(Self.FogColor);
  Field(Self.FogMode);
  Field(Self.FogStart);
  Field(Self.FogEnd);
  Field(Self.FogDensity);
  for (auto& Byte : Self.Reserved) Field(Byte);
}

}  // namespace

TLevel_Fog::TLevel_Fog() {
  TypeID = kTypeID;
  Reset();
}

std::unique_ptr<TLevel_RootObject> TLevel_Fog::CreateLike() const {
  return std::make_unique<TLevel_Fog>();
}

void TLevel_Fog::Reset() {
  Enabled = 0;
  FogMode = 1;
  FogStart = 0.0f;
  FogEnd = 2.0f;
  FogDensity = 0.35f;
}

void TLevel_Fog::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_RootObject::Assign(Source, WithParent);
  const auto* Fog = dynamic_cast<const TLevel_Fog*>(Source);
  if (Fog == nullptr) return;
  AssignRecordFields(*this, *Fog, [](auto& Self, auto& Field) { VisitFogFields(Self, Field); });
}

void TLevel_Fog::ReadData(TLevelRecordReader& Reader) {
  TLevel_RootObject::ReadData(Reader);
  if (Reader.Failed()) return;
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  if (Version != kDataVersion) {
    Reader.Fail();
    return;
  }
  TRecordFieldReader Field(Reader);
  VisitFogFields(*this, Field);
}

void TLevel_Fog::WriteData(TStreamWriter& Writer) const {
  TLevel_RootObject::WriteData(Writer);
  Writer.WriteInt32(kDataVersion);
  TRecordFieldWriter Field(Writer);
  VisitFogFields(*this, Field);
}

void TLevel_Fog::DoRender(double DeltaTime, double TotalTime) {
  // Children draw under whatever fog state was current before; this node's fog applies to what is
  // drawn after it.
  TLevel_RootObject::DoRender(DeltaTime, TotalTime);
  ApplyFog();
}

void TLevel_Fog::ApplyFog() const {
  // Any byte but 0 counts as on.
  if (Enabled == 0) {
    glDisable(GL_FOG);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const GLfloat Color[4] = {FogColor.x, FogColor.y, FogColor.z, FogColor.w};
  // FogMode 7 becomes min(7, 2) = 2 and so GL_EXP2, which keeps the index inside the table.
  const size_t Mode = std::min<size_t>(FogMode, std::size(kFogModes) - 1);
  glEnable(GL_FOG);
  glFogfv(GL_FOG_COLOR, Color);
  glFogf(GL_FOG_MODE, static_cast<GLfloat>(kFogModes[Mode]));
  // The parameters are sent whatever the mode; OpenGL uses density for the two exponential modes
  // and start and end for the linear one.
  glFogf(GL_FOG_DENSITY, FogDensity);
  glFogf(GL_FOG_START, FogStart);
  glFogf(GL_FOG_END, FogEnd);
  glClearColor(Color[0], Color[1], Color[2], Color[3]);
}

}  // namespace qorvex
