/*
 * Checks that switching lightmaps on gives the surfaces in a room, nested ones included, that
 * room's own lightmap, and that switching them off leaves them with none.
 */
#include "engine/room_lightmaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/texture_pool_entry.h"
#include "engine/walk_level.h"
#include "level/level.h"
#include "level/level_room.h"
#include "level/plane.h"

namespace qorvex {
namespace {

TEST(SetLightmaps, BindsEverySurfaceOfEachRoomToItsRoomsLightmapOrToNone) {
  TLevel Level;
  std::vector<std::pair<TLevel_SimpleObject*, TLevelRoom*>> Surfaces;
  for (int RoomIndex = 0; RoomIndex < 2; ++RoomIndex) {
    TLevelRoom& Room = *Level.AddRoom();
    // The room owns the entry; the surfaces get a plain pointer to it, which the checks below
    // compare.
    Room.LightmapPool = std::make_unique<TLevel_TexturePoolEntry>();
    TLevel_Plane* Outer = test::AddPlane(*Room.Geometry, "Outer", {1, 0, 0}, {1, 1, 0},
                                         {0, 1, 0}, {0, 0, 0});
    // A surface below another one is reached too.
    TLevel_Plane* Inner = test::AddPlane(*Outer, "Inner", {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
                                         {0, 0, 1});
    Surfaces.push_back({Outer, &Room});
    Surfaces.push_back({Inner, &Room});
  }

  SetLightmaps(Level, false);
  for (auto [Surface, Room] : Surfaces) EXPECT_EQ(Surface->LightmapPool, nullptr);
  SetLightmaps(Level, true);
  for (auto [Surface, Room] : Surfaces) EXPECT_EQ(Surface->LightmapPool, Room->LightmapPool.get());
  // The first pair lies in the first room and the last in the second, so one lightmap bound to
  // both rooms would fail here.
  EXPECT_NE(Surfaces.front().first->LightmapPool, Surfaces.back().first->LightmapPool);
}

}  // namespace
}  // namespace qorvex
