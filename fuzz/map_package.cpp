// Reads arbitrary bytes as a map package into a fresh level through the full load, then links
// rooms and portals and asks for a room and a start place. Every portal's room indices must
// name a room or be -1; the room found for a point must be one of the level's rooms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/log_line.h"
#include "core/memory_stream.h"
#include "level/level.h"
#include "level/map_message.h"

namespace qorvex::fuzz_target::map_package {

int TestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Quiet = [] {
    qorvex::SetMapMessageEntry([](const std::string&, const std::string&) {});
    qorvex::SetLogEntry([](const std::string&) {});
    return true;
  }();
  static_cast<void>(Quiet);
  qorvex::TLevel Level;
  if (!Level.LoadFromStream(std::make_unique<qorvex::TMemoryStream>(Data, static_cast<int64_t>(Size)))) {
    return 0;
  }
  Level.LinkRoomsAndPortals();
  for (const qorvex::TLevel_Portal* Portal : Level.Portals->Items()) {
    for (const int32_t Index : {Portal->RoomAIndex, Portal->RoomBIndex}) {
      if (Index < -1 || Index >= Level.Room_Count()) std::abort();
    }
  }
  if (qorvex::TLevelRoom* Room = Level.GetRoomOfPoint({0, 0, 0})) {
    bool Listed = false;
    for (int i = 0; i < Level.Room_Count(); ++i) Listed = Listed || Level.Room_Item(i) == Room;
    if (!Listed) std::abort();
  }
  qorvex::TVec3d Position;
  qorvex::TVec3d Rotation;
  Level.GetStartPosition(-1, Position, 1, Rotation);
  return 0;
}

}  // namespace qorvex::fuzz_target::map_package
