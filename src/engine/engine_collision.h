#pragma once
// TQorvexEngine_Collision: the engine layer that judges every camera move against the level.
// Its CollideCamera is the player camera's OnMove handler (and the bots', through the game
// layer): during the gravity lift it stands the player on the floor below (steps up to 0.6 are
// climbed, the eye rests Height + 0.05 above the floor), then it refuses a move that makes the
// actor's volumes collide with a visible room. It also activates a loaded level's collision
// shapes and lens flares and offers the level tests of collision_queries.h with the engine's
// state filled in (the camera, the actor, the light list).
//
// The light list does not own its lights: GatherLights fills it, ActivateLevel empties it, and
// it is valid until the level changes. Main thread only.
#include <vector>

#include "core/vector_math.h"
#include "engine/engine_player.h"

namespace qorvex {

class TLevelRoom;
class TLevel_LensFlare;
class TLevel_Light;
class TLevel_PathNode;

class TQorvexEngine_Collision : public TQorvexEngine_Player {
 public:
  // DoCollisionCheck on; CollideCamera becomes the camera's OnMove.
  TQorvexEngine_Collision();
  ~TQorvexEngine_Collision() override;

  // Virtual operations in slot order, after the player layer's.
  // Moves the rooms allowed; the game layer refuses moves into bots. Nothing here.
  virtual void CheckActorCollision(const TVec3d& /*OldPosition*/, TVec3d& /*NewPosition*/,
                                   bool& /*Allowed*/) {}
  // The camera move handler (see the header comment); counts the test and its time.
  virtual void CollideCamera(TObject* Sender, const TVec3d& OldPosition, TVec3d& NewPosition,
                             bool& Allowed);

  // The inherited step, the light list emptied, every room's collision shapes built
  // (CreateCollision) and every lens flare of every room, in its tree or in its post-scene list,
  // given IsLensFlareVisible as its visibility test.
  void ActivateLevel() override;

  // The level tests of collision_queries.h for the player's actor, the camera and the level.
  bool FindFloor(TVec3d& Position, double Offset, double Extra, double MaxStep);
  // List nil: the layer's light list.
  void GatherLights(const TVec3d& Position, TVec3d& Colour, TLevelRoom* Room = nullptr,
                    std::vector<TLevel_Light*>* List = nullptr);
  TLevel_PathNode* PickPathNode();
  bool SegmentBlocked(const TVec3d& From, const TVec3d& To, const TLevelRoom* Room,
                      bool LightBlocking);
  // The lens flares' visibility test: from the camera of the current frame (vCameraPosition,
  // vCameraView) within the field of view + 10 degrees and not blocked by a light-blocking
  // polygon of a visible room.
  void IsLensFlareVisible(TLevel_LensFlare& Flare, bool& Visible);

  // Not owned: the lights of the level's rooms.
  std::vector<TLevel_Light*> Lights;
};

}  // namespace qorvex
