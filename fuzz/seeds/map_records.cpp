// Writes seeds for fuzz_map_records into the folder given as the first argument: each file is
// the reader's number (the first byte) followed by a record.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "level/lens_flare.h"
#include "level/polygon.h"
#include "level/portal_list.h"

namespace qorvex::fuzz_seeds::map_records {

namespace {

using namespace qorvex;

// Reader numbers of fuzz/map_records.cpp.
constexpr char kPortalListReader = 0;
constexpr char kMapHeaderReader = 1;
constexpr char kRoomRecordReader = 2;

void Save(const std::string& Folder, const std::string& Name, char Reader,
          std::string_view Record) {
  TMemoryStream seed;
  seed.Write(&Reader, 1);
  seed.Write(Record.data(), static_cast<int64_t>(Record.size()));
  seed.SaveToFile(Folder + "/" + Name);
}

// Two rooms joined by a turned portal and a closed one with scripts, then a record of an
// unknown version.
std::string PortalList() {
  TLevel_PortalList list(TPortalOwnership::Owning);
  TLevel_Portal* door = list.Add();
  door->RoomAName = "Hall";
  door->RoomBName = "Gallery";
  door->Name = "Door";
  door->Position = {2, 1, -3};
  door->SizeX = 0.1;
  door->SizeY = 1.5;
  door->AngleY = 90;
  TLevel_Portal* closed = list.Add();
  closed->Visible = 0;
  closed->BeforeVisibleCheck = "Doors.Seen";
  closed->BeforeCalcVisibleCheck = "Doors.Check";
  TMemoryStream stream;
  list.SaveToStream(stream);
  TStreamWriter(stream).WriteInt16(3);
  stream.SetPosition(2);
  TStreamWriter(stream).WriteInt32(3);
  return std::string(stream.Bytes());
}

// A header of version 4 with every field set, or of version 3: the same without the fog.
std::string MapHeader(bool WithFog) {
  TLevel level;
  level.Description = "Seed map";
  level.LevelParams = {1, 2, 3, 4, 5, 6, 7, 8};
  level.Fog->Enabled = 1;
  TMemoryStream stream;
  level.WriteHeader(stream);
  if (WithFog) return std::string(stream.Bytes());
  TMemoryStream fog;
  level.Fog->SaveToStream(fog);
  stream.SetPosition(0);
  TStreamWriter(stream).WriteInt16(3);
  return std::string(stream.Bytes().substr(0, stream.Bytes().size() - fog.Bytes().size()));
}

// A room of version 2 with its groups, a blended mirror, a lens flare and two portal names.
std::string RoomRecord() {
  TLevel level;
  TLevelRoom* room = level.AddRoom();
  room->Root->Name = "Hall";
  auto* mirror = TLevel_RootObject::Create<TLevel_Polygon>(*room->Geometry);
  mirror->DoBlending = true;
  mirror->ReflectionType = 2;
  TLevel_RootObject::Create<TLevel_LensFlare>(*room->Positions);
  room->PortalNames = {"Door", "Arch"};
  TMemoryStream stream;
  room->SaveToStream(stream);
  return std::string(stream.Bytes());
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds map_records FOLDER\n");
    return 1;
  }
  Save(argv[1], "portal_list", kPortalListReader, PortalList());
  Save(argv[1], "map_header_v4", kMapHeaderReader, MapHeader(true));
  Save(argv[1], "map_header_v3", kMapHeaderReader, MapHeader(false));
  Save(argv[1], "room_record", kRoomRecordReader, RoomRecord());
  return 0;
}

}  // namespace qorvex::fuzz_seeds::map_records
