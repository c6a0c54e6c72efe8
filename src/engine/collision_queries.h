#pragma once
// The collision layer's tests over a loaded level, free of the engine classes so that the
// collision layer (engine_collision.h) and the bots share them and tests call them directly.
//
// Only rooms whose state is not 0 (visible this frame) take part in the tests over "every room".
// The tests walk each room's tree (Root); the lens flares that the render lists took out of it
// are markers and never block. Walks recurse; the tree bounds nesting at kMaxNodeDepth.
//
// Statistics: SegmentBlocked adds its time to CollisionTimeMs; the collision layer counts and
// times its camera moves (TStatisticTimer, core/engine_options.h). Main thread only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/vector_math.h"

namespace qorvex {

class TEngine_Actor;
class TLevel;
class TLevelRoom;
class TLevel_Light;
class TLevel_PathNode;
class TLevel_RootObject;

// The unit vector the camera looks along for view angles (pitch, yaw, roll in degrees): the
// direction of a forward camera move in flight; (0, 0, -1) for zero angles, pitch > 0 looks
// down.
TVec3d ViewDirectionOf(const TVec3d& Angles);

// Whether the actor collides with the tree at Node, depth first, children in list order; the
// first hit ends the walk. A node with an active shape hits when the actor's box touches it and,
// for a split plane or a sheet, the fine test of the bounds cube against the (sheet's) plane
// hits too. A node whose shape is inactive but tests its children hits when it is a colliding
// polygon and the fine test hits, or a circle of a colliding polygon and the disc test hits.
// Children are walked only below nodes whose shape is active or tests its children.
bool ActorCollidesWithTree(const TEngine_Actor& Actor, const TLevel_RootObject& Node);

// The step-sound name of a floor material type.
std::string_view StepSoundName(uint8_t Type);

// The nearest colliding polygon that the segment from Position straight down by the actor's
// Height + Offset + Extra crosses, over every visible room. For that floor the actor's
// WalkOnMaterial and WalkOnMatType are set and its walk script (ReservedScript) runs with the
// polygon as sender; Y := crossing height + Height + Offset. True, and Position.y := Y, when
// |Y - Position.y| < MaxStep. False, nothing changed, when no floor is crossed.
bool FindFloor(const TLevel& Level, TEngine_Actor& Actor, TVec3d& Position, double Offset,
               double Extra, double MaxStep);

// For a polygon, its segment test (a quick bounds test first) with the crossing point; false
// for any other node.
bool SegmentHitsPolygon(const TLevel_RootObject& Object, const TVec3d& From, const TVec3d& To,
                        TVec3d& Point);

// Whether the segment crosses a polygon of Room's tree, or of any visible room when Room is nil;
// with LightBlocking the polygons that block light count (DoLightIntersect), otherwise the
// colliding ones (DoCollision).
bool SegmentBlocked(const TLevel& Level, const TVec3d& From, const TVec3d& To,
                    const TLevelRoom* Room, bool LightBlocking);

// The lit colour at Position from the shining lights of Room (nil: the level's current room; no
// room gives black and an empty list): each light within its MaxDistance, inside a spot light's
// cut-off, strong enough (attenuation factor h at least 0.0019) and not blocked by a
// light-blocking polygon adds h x its diffuse colour, each component kept in 0..1. List
// receives the lights that counted, in the order of the room's light group.
void GatherLights(const TLevel& Level, const TVec3d& Position, TVec3d& Colour, TLevelRoom* Room,
                  std::vector<TLevel_Light*>& List);

// Whether a lens flare at FlarePosition shows from a camera at CameraPosition with view angles
// CameraAngles: within FieldOfView + 10 degrees (kept in 0..180) of the view direction and no
// light-blocking polygon of a visible room in between.
bool IsLensFlareVisible(const TLevel& Level, const TVec3d& FlarePosition,
                        const TVec3d& CameraPosition, const TVec3d& CameraAngles,
                        double FieldOfView);

// The path node whose icon cube a ray of 10000 units from Position along ViewDirectionOf
// (Angles) crosses nearest to Position; nil when none. Each icon cube is first placed at its
// node.
TLevel_PathNode* PickPathNode(const TLevel& Level, const TVec3d& Position, const TVec3d& Angles);

}  // namespace qorvex
