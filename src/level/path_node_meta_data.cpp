/*
 * Reads and writes the settings record through one field walk, VisitFields, so both directions
 * share a single order. Loading resets to defaults, checks the version and then visits only the
 * fields that version holds; saving visits them all with the current version.
 */
#include "level/path_node_meta_data.h"

#include "level/record_fields.h"

namespace qorvex {

namespace {

// The record's fields in stored order for Version; Data is the settings, const when writing.
template <class TData, class TVisitor>
void VisitFields(TData& Data, TVisitor& Field, int32_t Version) {
  Field(Data.IsKeyNode);
  Field(Data.AlwaysUseStrafing);
  Field(Data.NeverUseStrafing);
  Field(Data.AcceptRange);
  Field(Data.HasImage);
  Field(Data.UseCustomRotation);
  Field(Data.DesiredRotation);
  Field(Data.NeverWait);
  Field(Data.ForceWait);
  Field(Data.CostScale);
  Field(Data.IsReachable);
  // The calls follow the byte order of the stream, not the age of the fields: this version 3 byte
  // comes before the version 2 group, and moving it would shift the fields after it in stored
  // records.
  if (Version >= 3) Field(Data.TempNotReachable);
  if (Version >= 2) {
    Field(Data.ForceRunning);
    Field(Data.NeverRunning);
    Field(Data.ForceJump);
    Field(Data.NeverJump);
  }
  Field(Data.ScriptTagI1);
  Field(Data.ScriptTagI2);
  Field(Data.ScriptTagI3);
  Field(Data.ScriptTagF1);
  Field(Data.ScriptTagF2);
  Field(Data.ScriptTagF3);
  Field(Data.ScriptTagS1);
  Field(Data.ScriptTagS2);
  Field(Data.ScriptTagS3);
  Field(Data.ArrivedScript);
  Field(Data.LeaveScript);
}

}  // namespace

void TLevel_PathNodeMetaData::LoadFromStream(TLevelRecordReader& Reader) {
  SetDefaults();
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  if (Version < 1 || Version > kRecordVersion) {
    Reader.Fail();
    return;
  }
  TRecordFieldReader Field(Reader);
  VisitFields(*this, Field, Version);
}

void TLevel_PathNodeMetaData::SaveToStream(TStreamWriter& Writer) const {
  Writer.WriteInt32(kRecordVersion);
  TRecordFieldWriter Field(Writer);
  VisitFields(*this, Field, kRecordVersion);
}

}  // namespace qorvex
