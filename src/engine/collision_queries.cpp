/*
 * Answers geometric questions about a loaded level: what an actor touches, which floor lies under
 * it, whether a segment is blocked, which lights reach a point and which path node a ray picks.
 * The work comes down to two primitives, the actor's own box and polygon tests and a polygon's
 * segment test, run over the nodes of a tree. GatherLights and IsLensFlareVisible try their cheap
 * distance and angle checks first and call SegmentBlocked last, because it walks whole trees.
 * Nothing is remembered between calls apart from the timing total, but FindFloor writes to the
 * actor and runs a script, and PickPathNode moves the icon cubes.
 */
#include "engine/collision_queries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "engine/engine_actor.h"
#include "level/circle.h"
#include "level/level.h"
#include "level/light.h"
#include "level/node_walk.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "level/sheet.h"
#include "level/split_plane.h"

namespace qorvex {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// Lights weaker than this at the point are left out.
constexpr double kMinLightFactor = 0.0019;
// Lens flares show this far beyond the field of view.
constexpr double kFlareFieldMargin = 10.0;
constexpr double kPickRayLength = 10000.0;

// True as soon as Test holds for a node of Node's subtree (a node before its children).
template <class Test>
bool AnyNode(const TLevel_RootObject& Node, Test&& NodeTest) {
  if (NodeTest(Node)) return true;
  for (int i = 0; i < Node.Children.Count(); ++i) {
    if (const TLevel_RootObject* Child = Node.Children.ItemI(i)) {
      // The same callable serves all siblings, so it is handed down as an lvalue and never
      // forwarded, which could move it away.
      if (AnyNode(*Child, NodeTest)) return true;
    }
  }
  return false;
}

// There is no way to stop this loop early; a caller that needs only the first hit has to keep its
// own flag, as SegmentBlocked does.
template <class Visit>
void EachVisibleRoom(const TLevel& Level, Visit&& VisitRoom) {
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms)
    if (Room != nullptr && Room->LevelRoomState != 0) VisitRoom(*Room);
}

// The angle between two directions in degrees, 0 when either has no length. The cosine is held
// to -1..1: rounding can push it just outside, where the arc cosine is NaN.
double AngleBetween(const TVec3d& A, const TVec3d& B) {
  const double Lengths = Vec3dLength(A) * Vec3dLength(B);
  // Written as a negation so that a NaN length also ends here instead of reaching the division.
  if (!(Lengths > 0)) return 0;
  return std::acos(std::clamp(Vec3dDot(A, B) / Lengths, -1.0, 1.0)) * kDegreesPerRadian;
}

// The fine test of the actor against a node's own polygon (a sheet's plane, a circle's disc).
bool PolygonHits(const TEngine_Actor& Actor, const TLevel_RootObject* Node) {
  // The cast of a null pointer gives null, so a sheet whose child 0 is null simply does not hit.
  const auto* Polygon = dynamic_cast<const TLevel_Polygon*>(Node);
  return Polygon != nullptr && Actor.CollidePolygon(*Polygon, false, {}, 0);
}

bool NodeHits(const TEngine_Actor& Actor, const TLevel_RootObject& Node,
              const TQorvex_Collision_Base& Shape) {
  if (Shape.Active) {
    // With an active shape the box test is the gate: a miss here skips the finer polygon tests,
    // and TestChildren plays no part.
    if (!Actor.CollideShape(Shape)) return false;
    if (dynamic_cast<const TLevel_SplitPlane*>(&Node) != nullptr) return PolygonHits(Actor, &Node);
    // The sheet's plane is its child 0 (GetPlane would make one).
    if (dynamic_cast<const TLevel_Sheet*>(&Node) != nullptr)
      return PolygonHits(Actor, Node.Children.ItemI(0));
    return true;
  }
  if (!Shape.TestChildren) return false;
  if (const auto* Polygon = dynamic_cast<const TLevel_Polygon*>(&Node))
    return Polygon->DoCollision && Actor.CollidePolygon(*Polygon, false, {}, 0);
  if (const auto* Circle = dynamic_cast<const TLevel_Circle*>(&Node)) {
    // The circle supplies centre and radius, its child 0 the plane and the DoCollision flag; the
    // true argument selects the disc test in CollidePolygon.
    const auto* Disc = dynamic_cast<const TLevel_Polygon*>(Node.Children.ItemI(0));
    return Disc != nullptr && Disc->DoCollision &&
           Actor.CollidePolygon(*Disc, true, Circle->Position, Circle->Radius);
  }
  return false;
}

}  // namespace

// The cosine of the pitch shrinks the horizontal part, which keeps the length at 1. Pitch 0 and
// yaw 90 give about (1, 0, 0), pitch 90 gives about (0, -1, 0). Angles.z, the roll, has no
// influence on the direction.
TVec3d ViewDirectionOf(const TVec3d& Angles) {
  const double Pitch = Angles.x / kDegreesPerRadian;
  const double Yaw = Angles.y / kDegreesPerRadian;
  return {std::sin(Yaw) * std::cos(Pitch), -std::sin(Pitch), -std::cos(Yaw) * std::cos(Pitch)};
}

// The tests read the actor's two volumes and not its Position, so CalculateBoundsCube must have
// run since the actor last moved.
bool ActorCollidesWithTree(const TEngine_Actor& Actor, const TLevel_RootObject& Node) {
  const TQorvex_Collision_Base* Shape = Node.Collision.get();
  // A node without a shape cuts off its whole subtree, even if nodes further down have shapes.
  if (Shape == nullptr) return false;
  if (NodeHits(Actor, Node, *Shape)) return true;
  // A miss on the node's own active shape does not prune its children: they are still walked, so
  // they may reach outside the parent's shape.
  if (!Shape->Active && !Shape->TestChildren) return false;
  for (int i = 0; i < Node.Children.Count(); ++i) {
    const TLevel_RootObject* Child = Node.Children.ItemI(i);
    if (Child != nullptr && ActorCollidesWithTree(Actor, *Child)) return true;
  }
  return false;
}

// Types without a case of their own, such as 0, 3 and 5, get the default sound. The views point at
// string literals and so stay valid for the whole run.
std::string_view StepSoundName(uint8_t Type) {
  switch (Type) {
    case 1: return "Game_Step_Water";
    case 2: return "Game_Step_Metal";
    case 4: return "Game_Step_Gras";
    case 6: return "Game_Step_Wood";
    default: return "Game_Step_Default";
  }
}

bool FindFloor(const TLevel& Level, TEngine_Actor& Actor, TVec3d& Position, double Offset,
               double Extra, double MaxStep) {
  // Extra only lengthens the search and does not enter the new height. With Position.y 10, Height
  // 1.8, Offset 0.1 and Extra 0.5 the segment ends at 7.6; a floor crossed at 8 gives Y = 8 + 1.8
  // + 0.1 = 9.9, a step of 0.1.
  const TVec3d Bottom = Vec3dSub(Position, {0, Actor.Height + Offset + Extra, 0});
  TLevel_Polygon* Floor = nullptr;
  TVec3d FloorPoint;
  double Nearest = 0;
  EachVisibleRoom(Level, [&](const TLevelRoom& Room) {
    ForEachNode(*Room.Root, [&](TLevel_RootObject& Node) {
      auto* Polygon = dynamic_cast<TLevel_Polygon*>(&Node);
      TVec3d Crossing;
      if (Polygon == nullptr || !Polygon->DoCollision ||
          !Polygon->SegmentHitsPolygon(Position, Bottom, &Crossing))
        return;
      const double Distance = Vec3dDistance(Position, Crossing);
      // Nearest means nothing until Floor is set, hence the null check first. At equal distance
      // the polygon found first stays.
      if (Floor == nullptr || Distance < Nearest) {
        Floor = Polygon;
        FloorPoint = Crossing;
        Nearest = Distance;
      }
    });
  });
  if (Floor == nullptr) return false;

  // Material and script come before the step check, so they take effect even when the floor is too
  // far off for the move and the result is false. The script runs after the walk has ended, not in
  // the middle of it.
  Actor.WalkOnMaterial = StepSoundName(Floor->SoundMaterialType);
  Actor.WalkOnMatType = Floor->SoundMaterialType;
  RunScriptEvent(Floor, Floor->ReservedScript);
  const double Y = FloorPoint.y + Actor.Height + Offset;
  // The comparison is strict, so a step of exactly MaxStep is refused, and the negation refuses a
  // NaN height too.
  if (!(std::fabs(Y - Position.y) < MaxStep)) return false;
  Position.y = Y;
  return true;
}

bool SegmentHitsPolygon(const TLevel_RootObject& Object, const TVec3d& From, const TVec3d& To,
                        TVec3d& Point) {
  const auto* Polygon = dynamic_cast<const TLevel_Polygon*>(&Object);
  return Polygon != nullptr && Polygon->SegmentHitsPolygon(From, To, &Point);
}

bool SegmentBlocked(const TLevel& Level, const TVec3d& From, const TVec3d& To,
                    const TLevelRoom* Room, bool LightBlocking) {
  const TStatisticTimer Timer(CollisionTimeMs);
  const auto Blocks = [&](const TLevel_RootObject& Node) {
    const auto* Polygon = dynamic_cast<const TLevel_Polygon*>(&Node);
    if (Polygon == nullptr) return false;
    if (!(LightBlocking ? Polygon->DoLightIntersect : Polygon->DoCollision)) return false;
    return Polygon->SegmentHitsPolygon(From, To);
  };
  // A given room is searched whatever its LevelRoomState; only the search over all rooms skips
  // hidden ones.
  if (Room != nullptr) return AnyNode(*Room->Root, Blocks);
  bool Blocked = false;
  EachVisibleRoom(Level, [&](const TLevelRoom& Visible) {
    // The short circuit saves the tree walks of the remaining rooms once one has blocked.
    Blocked = Blocked || AnyNode(*Visible.Root, Blocks);
  });
  return Blocked;
}

void GatherLights(const TLevel& Level, const TVec3d& Position, TVec3d& Colour, TLevelRoom* Room,
                  std::vector<TLevel_Light*>& List) {
  // Both outputs are reset before the early returns, so a caller never sees results of an earlier
  // call.
  List.clear();
  Colour = {0, 0, 0};
  if (Room == nullptr) Room = Level.CurrentRoom;
  if (Room == nullptr || Room->Lights.Get() == nullptr) return;
  const TLevel_RootObject& Group = *Room->Lights.Get();
  for (int i = 0; i < Group.Children.Count(); ++i) {
    auto* Light = dynamic_cast<TLevel_Light*>(Group.Children.ItemI(i));
    if (Light == nullptr || Light->Shining == 0) continue;
    const double Distance = Vec3dDistance(Light->Position, Position);
    if (!(Distance <= Light->MaxDistance)) continue;

    const bool Spot = Light->LightType == 1;
    double Angle = 0;
    if (Spot) {
      Angle = AngleBetween(Light->Direction, Vec3dSub(Position, Light->Position));
      // Angle is at least 0, so passing this strict test means the cut-off is above 0 and the
      // division by CutOff below has a nonzero divisor.
      if (!(Angle < std::fabs(Light->SpotLightCutOff))) continue;
    }
    // A negative DistanceFactor makes the light act as if nearer, but never nearer than 0.
    const double G = std::max(0.0, Distance + Light->DistanceFactor);
    // With linear 0.1, constant 1, exponent 0.01 and G = 10 the sum is 1 + 1 + 1, so H is about
    // 0.33.
    double H = 1.0 / (Light->LinearAttitution * G + Light->ConstantAttitution +
                      Light->ExponentAttitution * G * G);
    if (Spot) {
      const double CutOff = std::fabs(Light->SpotLightCutOff);
      // The power falls from 1 on the axis towards 0 at the rim. With SpotlightExponent 4 and a
      // cut-off of 40 degrees, H is multiplied by 4 at angle 0, by 2 at 20 and by nearly 1 close
      // to 40.
      H *= std::pow(Light->SpotlightExponent, (CutOff - Angle) / CutOff);
    }
    // A negative exponent raised to a fraction gives NaN: such a light lights nothing.
    if (std::isnan(H) || H < kMinLightFactor) continue;
    // Only polygons in this one room can cast a shadow here, since Room is never null at this
    // point.
    if (SegmentBlocked(Level, Position, Light->Position, Room, true)) continue;

    List.push_back(Light);
    const auto Add = [H](double Component, double LightComponent) {
      // An infinite H (attenuations summing to 0) must not meet a zero component: inf x 0 is NaN.
      const double Lit = LightComponent == 0 ? 0.0 : H * LightComponent;
      // The limits apply after each light: 0.8 plus 0.5 x 0.6 would be 1.1 and is stored as 1.
      return std::min(1.0, std::max(0.0, Component + Lit));
    };
    Colour.x = Add(Colour.x, Light->DiffuseColor.x);
    Colour.y = Add(Colour.y, Light->DiffuseColor.y);
    Colour.z = Add(Colour.z, Light->DiffuseColor.z);
  }
}

bool IsLensFlareVisible(const TLevel& Level, const TVec3d& FlarePosition,
                        const TVec3d& CameraPosition, const TVec3d& CameraAngles,
                        double FieldOfView) {
  // A field of view of 60 allows 70 degrees off the view axis; 175 is held to 180, the largest
  // angle AngleBetween returns.
  const double Limit = std::clamp(FieldOfView + kFlareFieldMargin, 0.0, 180.0);
  const double Angle =
      AngleBetween(ViewDirectionOf(CameraAngles), Vec3dSub(FlarePosition, CameraPosition));
  if (!(Angle <= Limit)) return false;
  return !SegmentBlocked(Level, CameraPosition, FlarePosition, nullptr, true);
}

TLevel_PathNode* PickPathNode(const TLevel& Level, const TVec3d& Position, const TVec3d& Angles) {
  const TVec3d End = Vec3dAdd(Position, Vec3dScale(ViewDirectionOf(Angles), kPickRayLength));
  TLevel_PathNode* Picked = nullptr;
  double Nearest = 0;
  const TLevel_RootObject& Root = *Level.PathNodes;
  for (int i = 0; i < Root.Children.Count(); ++i) {
    auto* Node = dynamic_cast<TLevel_PathNode*>(Root.Children.ItemI(i));
    if (Node == nullptr || Node->IconCube == nullptr) continue;
    TLevel_Cube& Icon = *Node->IconCube;
    // The faces have to lie around the node before the ray is tested against them.
    Icon.SetPosition(Node->Position);
    for (int Face = 0; Face < Icon.Children.Count(); ++Face) {
      TVec3d Crossing;
      const TLevel_RootObject* FaceNode = Icon.Children.ItemI(Face);
      if (FaceNode == nullptr || !SegmentHitsPolygon(*FaceNode, Position, End, Crossing)) continue;
      const double Distance = Vec3dDistance(Position, Crossing);
      // Picked and Nearest run across all faces of all cubes, so where the ray enters and leaves a
      // cube the nearer crossing counts, and a closer cube replaces a farther one.
      if (Picked == nullptr || Distance < Nearest) {
        Picked = Node;
        Nearest = Distance;
      }
    }
  }
  return Picked;
}

}  // namespace qorvex
