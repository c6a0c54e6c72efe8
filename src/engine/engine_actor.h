#pragma once
// TEngine_Actor: the moving body of the local player and of every bot. It holds where the body
// stands and looks, its motion, its size, the movement requests of the current frame and two
// collision volumes that follow it: a bounds cube of six planes (only the four side faces
// collide) and an oriented box.
//
// Sizes: Width and Depth are half sizes along X and Z, Height is the full body height; both
// volumes get the half height Height/2 - 0.2 and sit Height/2 - 0.25 below the eye point
// (Position). Sizes and speeds start at zero: the owner sets them (the player layer, each bot).
// Moving the actor (Position, Translate, Rotate) leaves the volumes in place until
// CalculateBoundsCube runs. The actor owns both volumes; main thread only. Scripts know it as
// "TQor_Player" (bots as "TQor_Bot", derived from it).
#include <cstdint>
#include <memory>
#include <string>

#include "core/collision_shapes.h"
#include "core/script_object.h"
#include "core/tobject.h"
#include "core/vector_math.h"

namespace qorvex {

class TLevel_BoundsCube;
class TLevel_Polygon;

class TEngine_Actor : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_Player", nullptr)

 public:
  // The bounds cube (no parent; Top and Bottom not colliding) and the active collision box.
  TEngine_Actor();
  // Frees the collision box, then the bounds cube (reverse order of the fields).
  ~TEngine_Actor() override;
  TEngine_Actor(const TEngine_Actor&) = delete;
  TEngine_Actor& operator=(const TEngine_Actor&) = delete;

  // Places the volumes at Position: the cube's centre Height/2 - 0.25 below the eye point, not
  // turned about Y, its face planes recomputed; the box's centre and corners at the cube's
  // centre.
  void CalculateBoundsCube();
  // Rebuilds both volumes from Width, Height and Depth; the box is posed at Position, unturned.
  void SetBoundsCubeSize();
  void SetWidth(double Value);
  void SetHeight(double Value);
  void SetDepth(double Value);
  void Translate(double X, double Y, double Z);
  void Rotate(double X, double Y, double Z);
  void SetSkinName(const std::string& Name);

  // The collision box against another shape; true on contact.
  bool CollideShape(const TQorvex_Collision_Base& Shape) const;
  // The fine test of the bounds cube against one level polygon. A disc (IsDisc) lies in
  // Object's plane with the given centre and radius; otherwise only a four-corner plane can be
  // hit. A polygon whose plane lies farther than 1.2 from the cube's centre never collides.
  bool CollidePolygon(const TLevel_Polygon& Object, bool IsDisc, const TVec3d& DiscCentre,
                      double DiscRadius) const;

  TVec3d Position;          // the eye point
  TVec3d PreviousPosition;  // the eye point before the collision layer's last move test
  TVec3d ViewDirection;     // view angles in degrees, as the camera holds them
  TVec3d MoveVector;        // units per second: x forward, y sideways, z vertical (up positive)
  TVec3f Color;             // model tint, each component 0..1
  std::string SkinName;     // model package name without ".qMd"
  double Width = 0;
  double Height = 0;
  double Depth = 0;
  const std::unique_ptr<TLevel_BoundsCube> BoundsCube;
  const std::unique_ptr<TQorvex_Collision_OOB> CollisionBox;
  std::string WalkOnMaterial;  // material of the floor under the actor, set by the collision layer
  uint8_t WalkOnMatType = 0;
  float PlayerSpeed = 0;  // running speed
  float WalkSpeed = 0;
  float JumpSpeed = 0;  // stored negated: a jump sets the vertical speed to -JumpSpeed
  float SpeedUp = 0;    // acceleration of smooth walking, units per second per second
  // Movement requests of the current frame.
  bool MoveForward = false;
  bool MoveBackward = false;
  bool StrafeLeft = false;
  bool StrafeRight = false;
  bool TurnLeft = false;
  bool TurnRight = false;
  bool Run = false;
  bool RunToggle = false;
  bool Jump = false;
  bool InAir = false;
  bool Fire = false;
  bool NextWeapon = false;
  bool PrevWeapon = false;
  // Set: a position the server reports does not pull this player back; cleared every frame.
  bool ServerPriority = false;
};

}  // namespace qorvex
