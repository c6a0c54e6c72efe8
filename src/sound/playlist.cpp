/*
 * Holds a playlist's entries and options and converts them to and from a versioned binary record.
 * The loader accepts version 1 up to kRecordVersion, while the writer produces only
 * kRecordVersion, so a loaded older record is upgraded when saved. Reading and writing must keep
 * the same field order, because the record carries no field names.
 */
#include "sound/playlist.h"

#include <type_traits>

#include "core/stream_reader.h"

namespace qorvex {

namespace {

// The least an entry takes in a record: two empty strings and two values, then two singles.
constexpr int64_t kMinEntryBytes = 16;
// The 16 bytes above plus two singles of 4 bytes each.
constexpr int64_t kMinEntryBytesWithDistances = 24;

}  // namespace

// The playlist owns the entry. It is held by unique_ptr, so the returned pointer stays good while
// further entries are added; null means the name was refused.
TQorSound_PlayList_Entry* TQorSound_PlayList::AddEntry(std::string_view FileName,
                                                       std::string_view EntryName) {
  for (size_t i = 1; i < Entries.size(); ++i) {
    if (Entries[i]->Name == EntryName) return nullptr;
  }
  auto entry = std::make_unique<TQorSound_PlayList_Entry>();
  entry->FileName = FileName;
  entry->Name = EntryName;
  Entries.push_back(std::move(entry));
  return Entries.back().get();
}

void TQorSound_PlayList::Assign(const TQorSound_PlayList& Source) {
  // Clear would otherwise empty the source before it is copied.
  if (&Source == this) return;
  Clear();
  for (const auto& source : Source.Entries) {
    if (TQorSound_PlayList_Entry* entry = AddEntry(source->FileName, source->Name))
      *entry = *source;
  }
  EndAction = Source.EndAction;
  Mode3D = Source.Mode3D;
  RandomOrder = Source.RandomOrder;
  VolumeGroup = Source.VolumeGroup;
  Kind = Source.Kind;
  OnPlay = Source.OnPlay;
  OnStart = Source.OnStart;
  OnNext = Source.OnNext;
  OnStop = Source.OnStop;
}

int32_t TQorSound_PlayList::IndexOfEntry(std::string_view EntryName) const {
  for (size_t i = 0; i < Entries.size(); ++i) {
    if (Entries[i]->Name == EntryName) return static_cast<int32_t>(i);
  }
  return -1;
}

TQorSound_PlayList_Entry* TQorSound_PlayList::FindEntry(std::string_view EntryName) const {
  // An unknown name gives index -1, which GetEntry turns into null.
  return GetEntry(IndexOfEntry(EntryName));
}

TQorSound_PlayList_Entry* TQorSound_PlayList::GetEntry(int32_t Index) const {
  return Index >= 0 && Index < Count() ? Entries[static_cast<size_t>(Index)].get() : nullptr;
}

// With fewer than 4 bytes left the playlist stays untouched. Once a version number is read the old
// entries are gone, even if that version is then refused.
void TQorSound_PlayList::LoadFromStream(TStream& Stream) {
  TStreamReader reader(Stream);
  if (reader.BytesLeft() < 4) return;
  const int32_t version = reader.ReadInt32();
  Clear();
  Kind = 0;
  if (version < 1 || version > kRecordVersion) return;
  // A version 1 record ends after its entries, so these options are set here instead of being
  // read.
  if (version == 1) {
    EndAction = 0;
    Mode3D = 0;
    RandomOrder = false;
    VolumeGroup = 0;
  }
  Name = reader.ReadString();
  const int32_t count = reader.ReadInt32();
  if (reader.Overrun()) return;
  const int64_t entryBytes = version >= 5 ? kMinEntryBytesWithDistances : kMinEntryBytes;
  // Refuses a count the remaining bytes cannot hold before any entry is built: in version 5, 100
  // bytes left allow 100 / 24 = 4 entries, so a count of 5 ends the load. A negative count passes
  // and simply adds no entries.
  if (count > 0 && count > reader.BytesLeft() / entryBytes) return;
  for (int32_t i = 0; i < count; ++i) {
    // Read into a temporary so that an entry cut off by the stream's end is never added; the
    // complete ones before it stay.
    TQorSound_PlayList_Entry read;
    read.FileName = reader.ReadString();
    read.Name = reader.ReadString();
    read.Value1 = reader.ReadInt32();
    read.Value2 = reader.ReadInt32();
    if (version >= 5) {
      read.MinDistance = reader.ReadSingle();
      read.MaxDistance = reader.ReadSingle();
    }
    if (reader.Overrun()) break;
    // An entry that AddEntry refuses is skipped with its values.
    if (TQorSound_PlayList_Entry* entry = AddEntry(read.FileName, read.Name)) *entry = read;
  }
  // An option byte past the end keeps its field.
  const auto readOption = [&reader](auto& field) {
    const uint8_t value = reader.ReadUInt8();
    if (!reader.Overrun()) field = static_cast<std::remove_reference_t<decltype(field)>>(value);
  };
  // Later versions appended their options at the end, so these reads must stay in ascending
  // version order.
  if (version >= 2) {
    readOption(EndAction);
    readOption(Mode3D);
    readOption(RandomOrder);
  }
  if (version >= 3) readOption(VolumeGroup);
  if (version >= 4) readOption(Kind);
  if (version >= 6) readOption(Repeat);
}

void TQorSound_PlayList::SaveToStream(TStream& Stream) const {
  TStreamWriter writer(Stream);
  // The body below must match what LoadFromStream expects for this number; a changed layout needs
  // a new version and a matching branch there.
  writer.WriteInt32(kRecordVersion);
  writer.WriteString(Name);
  writer.WriteInt32(Count());
  for (const auto& entry : Entries) {
    writer.WriteString(entry->FileName);
    writer.WriteString(entry->Name);
    writer.WriteInt32(entry->Value1);
    writer.WriteInt32(entry->Value2);
    // Distances sit inside each entry, not after the list, which is why the loader's minimum entry
    // size depends on the version.
    writer.WriteSingle(entry->MinDistance);
    writer.WriteSingle(entry->MaxDistance);
  }
  // Each option takes one byte, in the order the loader reads them.
  writer.WriteUInt8(EndAction);
  writer.WriteUInt8(Mode3D);
  writer.WriteUInt8(RandomOrder ? 1 : 0);
  writer.WriteUInt8(VolumeGroup);
  writer.WriteUInt8(Kind);
  writer.WriteUInt8(Repeat ? 1 : 0);
}

}  // namespace qorvex
