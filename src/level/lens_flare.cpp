/*
 * Creates, copies and stores lens flares; no drawing happens here. Copying, reading and writing
 * all run through VisitFields, so one field list keeps the three in step. The marker's part is
 * handled first each time.
 */
#include "level/lens_flare.h"

#include "level/record_fields.h"

namespace qorvex {

TLevel_LensFlare::TLevel_LensFlare() { TypeID = 5002; }

std::unique_ptr<TLevel_RootObject> TLevel_LensFlare::CreateLike() const {
  return std::make_unique<TLevel_LensFlare>();
}

template <class Flare, class Visitor>
void TLevel_LensFlare::VisitFields(Flare& Self, Visitor& Field) {
  Field(Self.FlareSize);
  Field(Self.FlareYScale);
  Field(Self.FlareSeed);
  Field(Self.RayCount);
  Field(Self.RayWidth);
  Field(Self.GhostCount);
  Field(Self.Segments);
  Field(Self.FadeStartDistance);
  Field(Self.MaxDistance);
  Field(Self.FadeSpeed);
  Field(Self.FlareParts);
  // The pairs are visited in this order, inner colour before outer, and records depend on it.
  for (auto* Pair : {&Self.GlowColors, &Self.RingColors, &Self.RayColors, &Self.StreakColors,
                     &Self.HaloColors}) {
    Field((*Pair)[0]);
    Field((*Pair)[1]);
  }
}

void TLevel_LensFlare::Assign(const TLevel_RootObject* Source, bool WithParent) {
  TLevel_PositionMarker::Assign(Source, WithParent);
  const auto* Flare = dynamic_cast<const TLevel_LensFlare*>(Source);
  if (Flare == nullptr) return;
  // A field added to VisitFields is copied here as well, with no change to this method.
  AssignRecordFields(*this, *Flare, [](auto& Self, auto& Field) { VisitFields(Self, Field); });
}

void TLevel_LensFlare::ReadData(TLevelRecordReader& Reader) {
  TLevel_PositionMarker::ReadData(Reader);
  // On a failed read or another version the flare's own fields keep their values.
  if (Reader.Failed() || !Reader.ReadVersion(kRecordVersion)) return;
  TRecordFieldReader Field(Reader);
  VisitFields(*this, Field);
}

void TLevel_LensFlare::WriteData(TStreamWriter& Writer) const {
  TLevel_PositionMarker::WriteData(Writer);
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitFields(*this, Field);
}

}  // namespace qorvex
