/*
 * Switches the lightmaps of all rooms by binding each room's own pool or null.
 */
#include "engine/room_lightmaps.h"

#include "level/level.h"
#include "level/level_room.h"

namespace qorvex {

void SetLightmaps(TLevel& Level, bool Enable) {
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms)
    Room->BindLightmaps(Enable ? Room->LightmapPool.get() : nullptr);
}

}  // namespace qorvex
