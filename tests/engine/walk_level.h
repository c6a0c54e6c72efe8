// A one-room level built in code for the player and collision tests. The player stands at the
// origin and looks along -z (yaw 0); x grows to the right.
//
//   floor    y = 0, x and z in -20..20, wood (material 6), walk script kFloorScript
//   wall     z = -6, x in -2..2, y in 0..4 (the lane x = 0)
//   steps    risers at z = -3 from y = 0 to the step's height, tops from z = -3 to -8:
//            0.5 high over x in 4..8 (lane x = 6), 0.7 high over x in 10..14 (lane x = 12)
//   shade    x = -6, z in -2..2, y in 0..4: blocks light, does not collide
//   lights   kLampPosition (point light), kSpotPosition (spot light straight down)
//   flare    kFlarePosition, behind the wall, in the positions group
//   path     nodes at kNearNodePosition and kFarNodePosition (along -z from the origin)
// The room is visible (state 2) and the level's current room; every collision shape is built.
#pragma once

#include <string>

#include "core/vector_math.h"
#include "engine/engine_actor.h"
#include "level/level.h"
#include "level/plane.h"

namespace qorvex::test {

inline constexpr char kFloorScript[] = "Floor.Walk";
inline constexpr TVec3d kLampPosition{-9, 2, 0};
inline constexpr TVec3d kSpotPosition{-3, 4, 6};
inline constexpr TVec3d kFlarePosition{0, 2, -12};
inline constexpr TVec3d kNearNodePosition{0, 1.5, -3};
inline constexpr TVec3d kFarNodePosition{0, 1.5, -5};
inline constexpr double kStepLowX = 6;
inline constexpr double kStepHighX = 12;
inline constexpr double kRiserZ = -3;

// A plane of the four corners under Parent, with its plane and rectangle computed.
TLevel_Plane* AddPlane(TLevel_RootObject& Parent, const std::string& Name, const TVec3d& C1,
                       const TVec3d& C2, const TVec3d& C3, const TVec3d& C4);

void BuildWalkLevel(TLevel& Level);

// The player's body (0.3, 1.9, 0.3) with its eye at Eye, volumes placed.
void MakePlayerBody(TEngine_Actor& Actor, const TVec3d& Eye);

// Parts of the level built by BuildWalkLevel, found by name.
TLevelRoom& WalkRoom(TLevel& Level);
TLevel_RootObject& WalkNode(TLevel& Level, const std::string& Name);

}  // namespace qorvex::test
