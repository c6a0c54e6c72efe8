// Rooms joined by portals, built in memory for the visibility and level-rendering tests.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/frustum.h"
#include "core/vector_math.h"
#include "level/level.h"
#include "level/level_snapshot.h"
#include "level/plane.h"

namespace qorvex::test {

// Distance between the centres of neighbouring corridor rooms, along -z.
inline constexpr double kRoomSpacing = 10.0;

// A room of Level named Name whose bounds cube, when Size > 0, is a Size-wide cube at Centre.
TLevelRoom* AddPortalRoom(TLevel& Level, const std::string& Name, const TVec3d& Centre = {},
                          double Size = 0);

// An open portal at Position whose 2 x 2 opening lies across z (facing +z): a camera on the +z
// side looks through it into room B, one on the -z side into room A. It is added to the level's
// portals and to the lists of rooms A and B (once when they are the same room), its room indices
// and box planes set as the level's linking sets them. With Owner the portal is kept there instead
// of in the level's list, whose unique naming costs time linear in its length per portal.
using TPortalStore = std::vector<std::unique_ptr<TLevel_Portal>>;
TLevel_Portal* JoinRooms(TLevel& Level, int RoomA, int RoomB, const TVec3d& Position,
                         TPortalStore* Owner = nullptr);

// A plane under Parent with the four corners in order, its normal and bounding corners computed,
// drawn from both sides.
TLevel_Plane* AddQuad(TLevel_RootObject& Parent, const std::array<TVec3d, 4>& Corners);

// An untextured quad in Colour across z at depth Z from (X0, Y0) to (X1, Y1).
TLevel_Plane* AddColouredQuad(TLevel_RootObject& Parent, double X0, double Y0, double X1,
                              double Y1, double Z, const TVec4d& Colour);

// Where Point falls in a Width x Height snapshot frame seen from Eye turned by Angles with the
// projection ratio Aspect (window coordinates, origin at the bottom left); false when it has no
// window position.
bool ProjectInSnapshot(const TVec3d& Point, const TVec3d& Eye, const TVec3d& Angles, int Width,
                       int Height, TVec3d& Window, double Aspect = kSnapshotAspect);

// Count rooms along -z, room i centred at z = -10 i (bounds cubes 10 wide when WithBounds), room
// i + 1 behind a portal of room i at z = -10 i - 5 (B the farther room); portals kept as
// JoinRooms keeps them.
void BuildCorridor(TLevel& Level, int Count, bool WithBounds, TPortalStore* Owner = nullptr);

// The planes of the viewer's start-up projection from Eye turned by Angles (degrees).
TFrustum ViewFrustum(const TVec3d& Eye, const TVec3d& Angles);

}  // namespace qorvex::test
