// The map header: TLevel::ReadHeader, WriteHeader and LoadHeader (layout in level.h).
#include <cstring>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "level/map_message.h"
#include "level/map_package.h"

namespace qorvex {

namespace {

constexpr size_t kMagicSize = sizeof(TLevel::kHeaderMagic) - 1;

}  // namespace

bool TLevel::ReadHeader(TStream& Stream) {
  TStreamReader Reader(Stream);
  const int16_t RecordVersion = Reader.ReadInt16();
  HeaderError.clear();
  if (RecordVersion < 1 || RecordVersion > kHeaderVersion) {
    ShowMapError(kInvalidMapHeaderText, FileName);
    return false;
  }
  char Magic[kMagicSize];
  if (Stream.Read(Magic, kMagicSize) != static_cast<int64_t>(kMagicSize) ||
      std::memcmp(Magic, kHeaderMagic, kMagicSize) != 0) {
    return false;
  }
  Name = Reader.ReadString();
  Author = Reader.ReadString();
  Description = RecordVersion >= 2 ? Reader.ReadString() : std::string();
  LevelType = Reader.ReadInt32();
  Date = Reader.ReadDate();
  HeaderValue = Reader.ReadInt32();
  Version = Reader.ReadInt32();
  EngineVersion = Reader.ReadInt32();
  for (int32_t& Param : LevelParams) Param = Reader.ReadInt32();
  // Node records carry no length: after a skybox record that failed, the fog's bytes cannot
  // be found, so the fog keeps what it has.
  if (RecordVersion >= 3 && SkyBox->LoadFromStream(Stream) && RecordVersion >= 4) {
    Fog->LoadFromStream(Stream);
  }
  if (EngineVersion >= kFirstUnsupportedEngineVersion) {
    ShowMapError(kNewerMapVersionText, FileName);
    return false;
  }
  return true;
}

void TLevel::ShowMapError(const std::string& Text, const std::string& MapFile) {
  HeaderError = Text;
  if (QuietHeader) return;
  ShowMapMessage(FileMessageText(Text, MapFile), kMapErrorCaption);
}

void TLevel::WriteHeader(TStream& Stream) const {
  TStreamWriter Writer(Stream);
  Writer.WriteInt16(kHeaderVersion);
  Stream.WriteBuffer(kHeaderMagic, kMagicSize);
  Writer.WriteString(Name);
  Writer.WriteString(Author);
  Writer.WriteString(Description);
  Writer.WriteInt32(LevelType);
  Writer.WriteDate(Date);
  Writer.WriteInt32(HeaderValue);
  Writer.WriteInt32(Version);
  Writer.WriteInt32(EngineVersion);
  for (const int32_t Param : LevelParams) Writer.WriteInt32(Param);
  SkyBox->SaveToStream(Writer);
  Fog->SaveToStream(Writer);
}

bool TLevel::LoadHeader(const std::string& HeaderFileName) {
  TFileEngine Package;
  TMemoryStream Record;
  // A file that is no package leaves the directory empty: the record then reads as version 0.
  const bool Opened = Package.OpenPackageFile(HeaderFileName);
  HeaderDamage = Package.Damage;
  if (Opened) {
    if (const TFileListEntry* Entry = FindMapEntryFile(Package, kMapInfoEntry)) {
      try {
        ExtractMapEntry(*Entry, Record);
      } catch (const EStreamError& Failure) {
        // Damaged stored bytes: what was extracted is read as it is, the damage noted.
        if (HeaderDamage.empty()) HeaderDamage = Failure.what();
      }
    }
  }
  Record.SetPosition(0);
  return ReadHeader(Record);
}

}  // namespace qorvex
