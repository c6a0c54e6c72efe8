/*
 * Builds a one-room level for walking tests, along with the player's body and look-ups into the
 * level. BuildWalkLevel fills the room's geometry, lights and positions and the level's path
 * nodes, then creates the collision and makes the room current. WalkRoom and WalkNode rely on that
 * having been done, and WalkNode finds nodes by the names given here.
 */
#include "engine/walk_level.h"

#include <stdexcept>

#include "level/collision_walks.h"
#include "level/cube.h"
#include "level/lens_flare.h"
#include "level/light.h"
#include "level/path_node.h"

namespace qorvex::test {

namespace {

// A step of Height over x in X - 2..X + 2: a riser facing the player and a top reaching back.
void AddStep(TLevel_RootObject& Geometry, const std::string& Name, double X, double Height) {
  const double Left = X - 2, Right = X + 2, Back = kRiserZ - 5;
  // The corners turn the same way as those of "Wall"; reversing them would turn the plane's normal
  // round.
  AddPlane(Geometry, Name + "Riser", {Left, 0, kRiserZ}, {Left, Height, kRiserZ},
           {Right, Height, kRiserZ}, {Right, 0, kRiserZ});
  AddPlane(Geometry, Name + "Top", {Left, Height, kRiserZ}, {Left, Height, Back},
           {Right, Height, Back}, {Right, Height, kRiserZ});
}

}  // namespace

TLevel_Plane* AddPlane(TLevel_RootObject& Parent, const std::string& Name, const TVec3d& C1,
                       const TVec3d& C2, const TVec3d& C3, const TVec3d& C4) {
  auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Parent);
  Plane->Name = Name;
  Plane->SetCorner1(C1);
  Plane->SetCorner2(C2);
  Plane->SetCorner3(C3);
  Plane->SetCorner4(C4);
  // The normal and the bounding box are derived from the corners, so all four must be set first.
  Plane->CalcHesseNormal();
  Plane->UpdateBoundingBox();
  return Plane;
}

void BuildWalkLevel(TLevel& Level) {
  TLevelRoom& Room = *Level.AddRoom();
  Room.Root->Name = "Walk";
  TLevel_RootObject& Geometry = *Room.Geometry;

  auto* Bounds = TLevel_RootObject::Create<TLevel_Cube>(Geometry);
  Bounds->Name = "WalkBounds";
  Bounds->BeginUpdate();
  Bounds->SetWidth(30);
  Bounds->SetHeight(30);
  Bounds->SetDepth(30);
  Bounds->EndUpdate();
  for (int i = 0; i < Bounds->Children.Count(); ++i) {
    auto* Face = dynamic_cast<TLevel_SimpleObject*>(Bounds->Children.ItemI(i));
    // The cube's faces must neither stop the player nor block light, so both flags go off on each
    // of them.
    Face->DoCollision = false;
    Face->DoLightIntersect = false;
  }

  TLevel_Plane* Floor = AddPlane(Geometry, "Floor", {-20, 0, 20}, {-20, 0, -20}, {20, 0, -20},
                                 {20, 0, 20});
  Floor->SoundMaterialType = 6;
  Floor->ReservedScript = kFloorScript;
  AddPlane(Geometry, "Wall", {-2, 0, -6}, {-2, 4, -6}, {2, 4, -6}, {2, 0, -6});
  // The name is a prefix: the nodes are called "LowRiser" and "LowTop", and likewise for "High".
  AddStep(Geometry, "Low", kStepLowX, 0.5);
  AddStep(Geometry, "High", kStepHighX, 0.7);
  TLevel_Plane* Shade = AddPlane(Geometry, "Shade", {-6, 0, -2}, {-6, 4, -2}, {-6, 4, 2},
                                 {-6, 0, 2});
  // Only collision is switched off. Unlike the faces of the bounds, this plane keeps its light
  // setting.
  Shade->DoCollision = false;

  auto* Lamp = TLevel_RootObject::Create<TLevel_Light>(*Room.Lights);
  Lamp->Name = "Lamp";
  Lamp->SetPosition(kLampPosition);
  auto* Spot = TLevel_RootObject::Create<TLevel_Light>(*Room.Lights);
  Spot->Name = "Spot";
  Spot->SetPosition(kSpotPosition);
  Spot->SetDirection({0, -1, 0});
  Spot->LightType = 1;
  Spot->SpotlightExponent = 2;
  Spot->SpotLightCutOff = 30;

  auto* Flare = TLevel_RootObject::Create<TLevel_LensFlare>(*Room.Positions);
  Flare->Name = "Flare";
  Flare->SetPosition(kFlarePosition);

  // The far node is created first, so a search for the nearest cannot succeed by taking the first.
  TLevel_PathNode::Create(*Level.PathNodes)->SetPosition(kFarNodePosition);
  TLevel_PathNode::Create(*Level.PathNodes)->SetPosition(kNearNodePosition);

  // Comes after the planes and their DoCollision flags, which have to be final by then.
  CreateCollision(*Room.Root);
  Room.LevelRoomState = kRoomVisible;
  Level.CurrentRoom = &Room;
}

void MakePlayerBody(TEngine_Actor& Actor, const TVec3d& Eye) {
  Actor.SetWidth(0.3);
  Actor.SetHeight(1.9);
  Actor.SetDepth(0.3);
  Actor.Position = Eye;
  // Comes last because the bounds depend on the size and position set above.
  Actor.CalculateBoundsCube();
}

TLevelRoom& WalkRoom(TLevel& Level) { return *Level.Rooms.at(0); }

TLevel_RootObject& WalkNode(TLevel& Level, const std::string& Name) {
  TLevel_RootObject* Found = nullptr;
  TLevelRoom& Room = WalkRoom(Level);
  // The groups are searched in this order and the first match wins, so a name used in two groups
  // yields the geometry node. Path nodes are not searched.
  for (TLevel_RootObject* Group : {Room.Geometry.Get(), Room.Lights.Get(), Room.Positions.Get()})
    if (Found == nullptr && Group != nullptr) Found = Group->Children.ItemN(Name);
  // A misspelt name fails here with the name in the message, so callers get a reference and need
  // no null check.
  if (Found == nullptr) throw std::runtime_error("no node " + Name + " in the walk level");
  return *Found;
}

}  // namespace qorvex::test
