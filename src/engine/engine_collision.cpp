/*
 * Judges attempted camera moves against the level, using the bounds of whichever actor is current.
 * CollideCamera may first fit the wished position to the floor during a lift, then tests the rooms
 * and last asks CheckActorCollision, so a derived layer refuses only what the rooms allowed.
 * ActivateLevel must have built the collision shapes before moves are tested. The remaining
 * methods pass the engine's level, actor or frame camera to the free functions of the same names.
 */
#include "engine/engine_collision.h"

#include "core/engine_options.h"
#include "engine/camera.h"
#include "engine/collision_queries.h"
#include "engine/engine_actor.h"
#include "level/collision_walks.h"
#include "level/lens_flare.h"
#include "level/level.h"
#include "level/node_walk.h"

namespace qorvex {

namespace {

// The floor search of the gravity lift: the eye rests this far above Height over the floor, a
// player standing looks this much further down, and higher steps are not climbed.
constexpr double kFloorOffset = 0.05;
constexpr double kGroundReach = 0.1;
constexpr double kMaxStepHeight = 0.6;

}  // namespace

TQorvexEngine_Collision::TQorvexEngine_Collision() {
  DoCollisionCheck = true;
  Camera().OnMove = [this](TObject* Sender, const TVec3d& OldPosition, TVec3d& NewPosition,
                           bool& Allowed) { CollideCamera(Sender, OldPosition, NewPosition, Allowed); };
}

// The handler captures this layer, while the camera belongs to a layer below that is destroyed
// later.
TQorvexEngine_Collision::~TQorvexEngine_Collision() { Camera().OnMove = nullptr; }

void TQorvexEngine_Collision::CollideCamera(TObject* /*Sender*/, const TVec3d& OldPosition,
                                            TVec3d& NewPosition, bool& Allowed) {
  if (!DoCollisionCheck) return;
  const TStatisticTimer Timer(CollisionTimeMs);
  TEngine_Actor& Body = Actor();
  if (IsLiftingCamera && InteractiveMode) {
    // An actor in the air gets no extra reach, so it lands only on a floor it has come down to; a
    // standing one follows a floor up to 0.1 lower.
    if (FindFloor(NewPosition, kFloorOffset, Body.InAir ? 0 : kGroundReach, kMaxStepHeight)) {
      Body.MoveVector.z = 0;
      Body.InAir = false;
    } else {
      Body.InAir = true;
    }
  }

  ++CollisionTestCount;
  // The actor is moved before the test because the test reads its bounds. A refusal does not move
  // it back here: MoveBot, for one, copies the camera's position afterwards.
  Body.PreviousPosition = Body.Position;
  Body.Position = NewPosition;
  Body.CalculateBoundsCube();
  for (const std::unique_ptr<TLevelRoom>& Room : Level().Rooms) {
    if (Room->LevelRoomState == 0 || !ActorCollidesWithTree(Body, *Room->Root)) continue;
    if (IsLiftingCamera) {
      // Blocked while falling means landed; blocked while rising ends the rise but leaves the
      // actor in the air. Both lose their vertical speed.
      if (Body.MoveVector.z < 0) Body.InAir = false;
      Body.MoveVector.z = 0;
    }
    Allowed = false;
    return;
  }
  if (Allowed) CheckActorCollision(OldPosition, NewPosition, Allowed);
}

void TQorvexEngine_Collision::ActivateLevel() {
  TQorvexEngine_Player::ActivateLevel();
  // The pointers may still name lights of the previous level.
  Lights.clear();
  const auto GiveVisibilityTest = [this](TLevel_RootObject& Node) {
    if (auto* Flare = dynamic_cast<TLevel_LensFlare*>(&Node))
      Flare->OnVisibilityTest = [this](TLevel_LensFlare& Sender, bool& Visible) {
        IsLensFlareVisible(Sender, Visible);
      };
  };
  for (const std::unique_ptr<TLevelRoom>& Room : Level().Rooms) {
    CreateCollision(*Room->Root);
    // Building the render lists moved the flares out of the tree into the post-scene list.
    ForEachNode(*Room->Root, GiveVisibilityTest);
    ForEachNode(*Room->PostSceneElements, GiveVisibilityTest);
  }
}

bool TQorvexEngine_Collision::FindFloor(TVec3d& Position, double Offset, double Extra,
                                        double MaxStep) {
  return qorvex::FindFloor(Level(), Actor(), Position, Offset, Extra, MaxStep);
}

void TQorvexEngine_Collision::GatherLights(const TVec3d& Position, TVec3d& Colour,
                                           TLevelRoom* Room, std::vector<TLevel_Light*>* List) {
  qorvex::GatherLights(Level(), Position, Colour, Room, List != nullptr ? *List : Lights);
}

TLevel_PathNode* TQorvexEngine_Collision::PickPathNode() {
  return qorvex::PickPathNode(Level(), Actor().Position, Actor().ViewDirection);
}

bool TQorvexEngine_Collision::SegmentBlocked(const TVec3d& From, const TVec3d& To,
                                             const TLevelRoom* Room, bool LightBlocking) {
  return qorvex::SegmentBlocked(Level(), From, To, Room, LightBlocking);
}

void TQorvexEngine_Collision::IsLensFlareVisible(TLevel_LensFlare& Flare, bool& Visible) {
  Visible = qorvex::IsLensFlareVisible(Level(), Flare.Position, vCameraPosition, vCameraView,
                                       EngineOptions.dFieldOfView);
}

}  // namespace qorvex
