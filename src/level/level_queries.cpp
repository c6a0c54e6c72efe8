// Rooms and portals linked, the room of a point, start places and the texture packages a map
// needs.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/random_generator.h"
#include "core/text_trim.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/position_marker.h"
#include "level/simple_object.h"

namespace qorvex {

namespace {

constexpr int32_t kStartMarkerTypeID = 5000;

// The room's bounds cube, cached from the cube that starts its Geometry group.
TLevel_Cube* RoomBoundsCube(TLevelRoom& Room) {
  // The lookup is repeated on later calls for as long as the reference is empty. The result is nil
  // without a Geometry group or when its first child is no cube.
  if (!Room.BoundsCube && Room.Geometry) {
    Room.BoundsCube = dynamic_cast<TLevel_Cube*>(Room.Geometry->Children.ItemI(0));
  }
  return Room.BoundsCube.Get();
}

// A start place: a plain position marker, not one of its kinds (lights, flares...).
TLevel_PositionMarker* AsStartMarker(TLevel_RootObject& Node) {
  auto* Marker = dynamic_cast<TLevel_PositionMarker*>(&Node);
  // The cast alone would also accept classes derived from the marker, hence the check of the type
  // id.
  return Marker != nullptr && Marker->TypeID == kStartMarkerTypeID ? Marker : nullptr;
}

// With duplicate names the first room wins; an unknown name gives -1.
int RoomIndexOf(const std::vector<std::unique_ptr<TLevelRoom>>& Rooms, const std::string& Name) {
  for (size_t i = 0; i < Rooms.size(); ++i) {
    if (Rooms[i]->Root->Name == Name) return static_cast<int>(i);
  }
  return -1;
}

double Degrees(double Radians) { return Radians * 180.0 / std::numbers::pi; }

// Held to [-1, 1] so that rounding never gives arcsin or arccos a NaN.
double Unit(double Value) { return std::clamp(Value, -1.0, 1.0); }

}  // namespace

// Rooms and portals refer to each other by name, so both must be loaded before this runs. A portal
// name without a match is passed over, and a portal side whose room is not found gets index -1.
void TLevel::LinkRoomsAndPortals() {
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    RoomBoundsCube(*Room);
    for (const std::string& PortalName : Room->PortalNames) {
      if (TLevel_Portal* Portal = Portals->GetByName(PortalName)) Room->RoomPortals->AddRef(Portal);
    }
  }
  for (TLevel_Portal* Portal : Portals->Items()) {
    Portal->RoomAIndex = RoomIndexOf(Rooms, Portal->RoomAName);
    Portal->RoomBIndex = RoomIndexOf(Rooms, Portal->RoomBName);
    Portal->BuildPlanes();
  }
}

void TLevel::BuildRenderLists() {
  if (UseRenderLists == 0) return;
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) Room->BuildRenderLists();
}

// Where bounds cubes overlap, the earlier room in the list wins. CurrentRoom changes only on a
// hit: a point outside all cubes returns nil but leaves the last room set.
TLevelRoom* TLevel::GetRoomOfPoint(const TVec3d& Point) {
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    const TLevel_Cube* Bounds = RoomBoundsCube(*Room);
    if (Bounds != nullptr && Bounds->IsPointInCube(Point)) {
      CurrentRoom = Room.get();
      return CurrentRoom;
    }
  }
  return nullptr;
}

TLevelRoom* TLevel::GetRoomOfPlayer(const TRenderView& View) {
  return GetRoomOfPoint(View.Position);
}

// A MarkerID of -2 draws an id at random, -1 takes the first start marker, and other values must
// equal a marker's own id. Position and Rotation are written only when a marker is found.
bool TLevel::GetStartPosition(int MarkerID, TVec3d& Position, double HeightOffset,
                              TVec3d& Rotation, TRandomGenerator* Random) {
  if (MarkerID == -2) {
    if (Random == nullptr) {
      Random = &RandomGenerator;
      Random->Randomize();
    }
    uint32_t Count = 0;
    for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
      ForEachNode(*Room->Root, [&Count](TLevel_RootObject& Node) {
        if (AsStartMarker(Node) != nullptr) ++Count;
      });
    }
    // The draw gives an id, not an index: with 3 start markers it is 0, 1 or 2 and is then
    // compared with MarkerID, so the markers are expected to be numbered from 0 without gaps.
    MarkerID = Count > 0 ? static_cast<int>(Random->NextBelow(Count)) : 0;
  }
  TLevel_PositionMarker* Found = nullptr;
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    ForEachNode(*Room->Root, [&Found, MarkerID](TLevel_RootObject& Node) {
      // The walk runs on after a hit; testing Found keeps the first match.
      TLevel_PositionMarker* Marker = Found == nullptr ? AsStartMarker(Node) : nullptr;
      if (Marker != nullptr && (MarkerID == -1 || Marker->MarkerID == MarkerID)) Found = Marker;
    });
    if (Found != nullptr) break;
  }
  if (Found == nullptr) return false;
  Position = {Found->Position.x, Found->Position.y + HeightOffset, Found->Position.z};
  // A zero direction (only a script sets one) counts as the default one.
  const bool Zero = Found->Direction.x == 0 && Found->Direction.y == 0 && Found->Direction.z == 0;
  const TVec3d D = Zero ? TVec3d{0, 0, 1} : Vec3dNormalize(Found->Direction);
  // Arcsin of x cannot tell +z from -z when x is 0, so arccos of z decides there. Direction (0, 0,
  // 1) gives yaw 90, (1, 0, 0) gives 180 and (0, 0, -1) gives 270.
  const double Yaw =
      (D.x != 0 ? Degrees(std::asin(Unit(D.x))) : Degrees(std::acos(Unit(D.z)))) + 90;
  // A level direction has y = 0 and so pitch 90; straight up gives 0.
  const double Pitch = Degrees(std::acos(Unit(D.y)));
  Rotation = {Pitch, Yaw, 0};
  return true;
}

void TLevel::CollectTexturePackages(std::vector<std::string>& List, bool MapToFiles) const {
  // Add searches by lower_bound, which needs a sorted list, so names the caller already put in are
  // ordered and freed of duplicates first.
  std::sort(List.begin(), List.end());
  List.erase(std::unique(List.begin(), List.end()), List.end());
  auto Add = [this, &List, MapToFiles](const std::string& Package) {
    if (Package.empty()) return;
    std::string Entry = Package;
    if (MapToFiles) {
      std::string Mapped = PackageIndex->GetFileName(Package);
      // A package the index has no file name for stays in the list under its own name.
      if (!Trim(Mapped).empty()) Entry = std::move(Mapped);
    }
    const auto At = std::lower_bound(List.begin(), List.end(), Entry);
    if (At == List.end() || *At != Entry) List.insert(At, std::move(Entry));
  };
  auto Visit = [&Add](TLevel_RootObject& Node) {
    if (const auto* Surface = dynamic_cast<const TLevel_SimpleObject*>(&Node)) {
      Add(Surface->Texture1Package);
      Add(Surface->Texture2Package);
      Add(Surface->Texture3Package);
    }
  };
  // The sky's packages count only while its back surface is visible, the same test by which
  // DrawSkyBox decides whether to draw.
  const auto* Back = dynamic_cast<const TLevel_SimpleObject*>(SkyBox->GetBack());
  if (Back != nullptr && Back->IsVisible) ForEachNode(*SkyBox, Visit);
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) ForEachNode(*Room->Root, Visit);
}

}  // namespace qorvex
