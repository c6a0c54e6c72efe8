#include "demo_level.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gui/ingame_menu_entry.h"
#include "level/cube.h"
#include "level/light.h"
#include "level/path_node.h"
#include "level/plane.h"
#include "level/position_marker.h"
#include "script/script_folder.h"

namespace qorvex::demo_map {

namespace {

// Rooms lie along x, side by side, over z -5..5, floor at y 0 and ceiling at y 4; the wall
// between them is 0.2 thick with a doorway 2 wide and 3 high.
constexpr double kHalfDepth = 5, kCeiling = 4;
constexpr double kDividerHalf = 0.1, kDoorHalfWidth = 1, kDoorHeight = 3;
// Picture places and the mirror stand this far in front of their wall, centred at this height.
constexpr double kWallGap = 0.02, kHangHeight = 1.7;
constexpr double kPathNodeHeight = 1.0;

enum Axis { kX = 0, kY = 1, kZ = 2 };

struct Range {
  double Low, High;
};

TVec3d AxisVector(int Which, double Length) {
  TVec3d V;
  (Which == kX ? V.x : Which == kY ? V.y : V.z) = Length;
  return V;
}

// An axis-aligned rectangle in the plane Axis = At over B and C (the two other axes in cyclic
// order), its front (corner 2 - corner 1) x (corner 3 - corner 1) facing +Axis, or -Axis for a
// negative Facing. Texture 1 repeats every two units.
TLevel_Plane* AddRect(TLevel_RootObject& Parent, const std::string& Name, int Normal, int Facing,
                      double At, Range B, Range C, const char* Texture) {
  const int AxisB = (Normal + 1) % 3, AxisC = (Normal + 2) % 3;
  TVec3d Corner = Vec3dAdd(AxisVector(Normal, At), Vec3dAdd(AxisVector(AxisB, B.Low), AxisVector(AxisC, C.Low)));
  TVec3d U = AxisVector(AxisB, B.High - B.Low), V = AxisVector(AxisC, C.High - C.Low);
  if (Facing < 0) std::swap(U, V);
  auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Parent);
  Plane->Name = Name;
  Plane->SetCorner1(Corner);
  Plane->SetCorner2(Vec3dAdd(Corner, U));
  Plane->SetCorner3(Vec3dAdd(Vec3dAdd(Corner, U), V));
  Plane->SetCorner4(Vec3dAdd(Corner, V));
  const auto S = static_cast<float>(Vec3dLength(V) / 2), T = static_cast<float>(Vec3dLength(U) / 2);
  Plane->SetTexture1Coord1({0, 0, 0});
  Plane->SetTexture1Coord2({0, T, 0});
  Plane->SetTexture1Coord3({S, T, 0});
  Plane->SetTexture1Coord4({S, 0, 0});
  Plane->Texture1Package = Texture == nullptr ? "" : kTexturePackage;
  Plane->Texture1Name = Texture == nullptr ? "" : Texture;
  Plane->DoTexture1 = Texture != nullptr;
  Plane->CalcHesseNormal();
  Plane->UpdateBoundingBox();
  return Plane;
}

// A surface of Size (width, height) centred on Centre against a wall of the normal axis
// (x or z), facing Facing along it: picture places and the mirror.
TLevel_Plane* AddWallPiece(TLevel_RootObject& Parent, const std::string& Name, int Normal, int Facing,
                           const TVec3d& Centre, double Width, double Height, const char* Texture) {
  const Range Vertical{Centre.y - Height / 2, Centre.y + Height / 2};
  if (Normal == kX) {
    return AddRect(Parent, Name, kX, Facing, Centre.x, Vertical, {Centre.z - Width / 2, Centre.z + Width / 2}, Texture);
  }
  return AddRect(Parent, Name, kZ, Facing, Centre.z, {Centre.x - Width / 2, Centre.x + Width / 2}, Vertical, Texture);
}

struct PlaceLayout {
  int Normal, Facing;
  TVec3d Centre;  // on the wall's face, at hanging height
  bool Upright;   // 1.2 x 1.6 instead of 1.6 x 1.2
};

// A picture place of Size (width, height) standing against the wall, as the gallery hangs
// pictures: C1 top left, C2 below it, C3 bottom right and C4 above it, seen from the front (so the
// width runs along C1-C4 and the height along C1-C2), and texture 1 spans the picture once with
// its top row, t = 0, at the top.
void AddPicturePlace(TLevel_RootObject& Geometry, int Number, const PlaceLayout& Place) {
  const double Width = Place.Upright ? 1.2 : 1.6, Height = Place.Upright ? 1.6 : 1.2;
  const TVec3d Front = AxisVector(Place.Normal, Place.Facing);
  const TVec3d Up{0, 1, 0};
  const TVec3d Right = Vec3dCross(Up, Front);  // the viewer's right, facing the place
  const TVec3d Centre = Vec3dAdd(Place.Centre, Vec3dScale(Front, kWallGap));
  const TVec3d HalfRight = Vec3dScale(Right, Width / 2), HalfUp = Vec3dScale(Up, Height / 2);
  auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Geometry);
  Plane->Name = "PicturePlace" + std::to_string(Number);
  Plane->SetCorner1(Vec3dAdd(Vec3dSub(Centre, HalfRight), HalfUp));
  Plane->SetCorner2(Vec3dSub(Vec3dSub(Centre, HalfRight), HalfUp));
  Plane->SetCorner3(Vec3dSub(Vec3dAdd(Centre, HalfRight), HalfUp));
  Plane->SetCorner4(Vec3dAdd(Vec3dAdd(Centre, HalfRight), HalfUp));
  Plane->SetTexture1Coord1({0, 0, 0});
  Plane->SetTexture1Coord2({0, 1, 0});
  Plane->SetTexture1Coord3({1, 1, 0});
  Plane->SetTexture1Coord4({1, 0, 0});
  Plane->Texture1Package = kTexturePackage;
  Plane->Texture1Name = "Frame";
  Plane->TagOneI = 1;
  Plane->TagOneV = Place.Upright ? TVec3d{3, 4, 0} : TVec3d{4, 3, 0};
  Plane->DoCollision = false;
  Plane->CalcHesseNormal();
  Plane->UpdateBoundingBox();
}

struct RoomLayout {
  const char* Name;
  double NearX, FarX;  // the divider's face and the far end wall
  const char* Wall;
  std::array<PlaceLayout, 4> Places;
};

// Room A lies at negative x, room B at positive x; the doorway wall of each is x = -/+0.1.
const RoomLayout kRooms[2] = {
    {kRoomNames[0], -kDividerHalf, -10, "WallA",
     {{{kX, -1, {-kDividerHalf, kHangHeight, -3}, false},
       {kX, -1, {-kDividerHalf, kHangHeight, 3}, false},
       {kZ, 1, {-5, kHangHeight, -kHalfDepth}, false},
       {kZ, -1, {-5, kHangHeight, kHalfDepth}, true}}}},
    {kRoomNames[1], kDividerHalf, 10, "WallB",
     {{{kX, -1, {10, kHangHeight, -3}, false},
       {kX, -1, {10, kHangHeight, 3}, false},
       {kZ, 1, {5, kHangHeight, -kHalfDepth}, true},
       {kZ, -1, {8, kHangHeight, kHalfDepth}, false}}}},
};

void AddBoundsCube(TLevel_RootObject& Geometry, double CentreX) {
  auto* Bounds = TLevel_RootObject::Create<TLevel_Cube>(Geometry);
  Bounds->Name = "ROOM_BOUNDSCUBE";
  Bounds->BeginUpdate();
  Bounds->SetWidth(5);
  Bounds->SetHeight(kCeiling / 2);
  Bounds->SetDepth(kHalfDepth);
  Bounds->SetFacesOutward(false);
  Bounds->SetPosition({CentreX, kCeiling / 2, 0});
  Bounds->EndUpdate();
  for (int Face = 0; Face < Bounds->Children.Count(); ++Face) {
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(Bounds->Children.ItemI(Face))) {
      Surface->SetIsVisible(false);
      Surface->DoCollision = false;
    }
  }
}

// Floor, ceiling, end and side walls, the divider around the doorway and its lining; the floor
// is returned.
TLevel_Plane* AddWalls(TLevel_RootObject& Geometry, const RoomLayout& Room) {
  const int Outward = Room.FarX < 0 ? -1 : 1;  // from the divider towards the far wall
  const Range X{std::min(0.0, Room.FarX), std::max(0.0, Room.FarX)};
  const Range Z{-kHalfDepth, kHalfDepth}, Y{0, kCeiling};
  TLevel_Plane* Floor = AddRect(Geometry, "Floor", kY, 1, 0, Z, X, "Floor");
  AddRect(Geometry, "Ceiling", kY, -1, kCeiling, Z, X, "Ceiling");
  AddRect(Geometry, "EndWall", kX, -Outward, Room.FarX, Y, Z, Room.Wall);
  AddRect(Geometry, "SideWallNear", kZ, 1, -kHalfDepth, X, Y, Room.Wall);
  AddRect(Geometry, "SideWallFar", kZ, -1, kHalfDepth, X, Y, Room.Wall);
  AddRect(Geometry, "DoorWallLeft", kX, Outward, Room.NearX, Y, {-kHalfDepth, -kDoorHalfWidth}, Room.Wall);
  AddRect(Geometry, "DoorWallRight", kX, Outward, Room.NearX, Y, {kDoorHalfWidth, kHalfDepth}, Room.Wall);
  AddRect(Geometry, "DoorWallTop", kX, Outward, Room.NearX, {kDoorHeight, kCeiling},
          {-kDoorHalfWidth, kDoorHalfWidth}, Room.Wall);
  // The lining covers this room's half of the divider's thickness.
  const Range Lining{std::min(0.0, Room.NearX), std::max(0.0, Room.NearX)};
  AddRect(Geometry, "DoorJambLeft", kZ, 1, -kDoorHalfWidth, Lining, {0, kDoorHeight}, Room.Wall);
  AddRect(Geometry, "DoorJambRight", kZ, -1, kDoorHalfWidth, Lining, {0, kDoorHeight}, Room.Wall);
  AddRect(Geometry, "DoorLintel", kY, -1, kDoorHeight, {-kDoorHalfWidth, kDoorHalfWidth}, Lining, Room.Wall);
  return Floor;
}

void AddMirror(TLevel_RootObject& Geometry) {
  auto* Mirror = AddWallPiece(Geometry, "Mirror", kX, -1, {10 - kWallGap, kHangHeight, 0}, 2.0, 2.5, nullptr);
  Mirror->SetReflectionType(2);
  Mirror->DoScaleReflection = true;
  Mirror->UseCalReflectMatrix = true;
  Mirror->UseBeforeReflectClip = true;
  Mirror->DoCullFace = true;
  Mirror->ReflectionTexWidth = 256;
  Mirror->ReflectionTexHeight = 256;
  Mirror->DoCollision = false;
}

// Behind and beside start marker 0, away from the pictures and the view to the doorway.
void AddGlassPane(TLevel_RootObject& Geometry) {
  auto* Pane = AddRect(Geometry, "GlassPane", kZ, 1, -2.5, {-9.5, -7.5}, {0.2, 2.4}, "Glass");
  Pane->DoBlending = true;
  Pane->Color = {1, 1, 1, 0.35};
  Pane->DoCullFace = false;
}

// The surface of in-game menu kBoardMenuID on room A's end wall, facing +x. Vertex 1 is the
// board's top-left corner as seen from the room, vertex 2 below it and vertex 4 right of it (the
// menu's pixel axes); the menu texture's top row, copied last from the frame, goes to the top.
// Turned by 90 degrees about y around its centre, so that the aim point's offset along the wall
// is the menu's x.
void AddMenuBoard(TLevel_RootObject& Geometry) {
  const double X = -10 + kWallGap, Half = kBoardSize / 2;
  const TVec3d Centre{X, kBoardHeight, 0};
  auto* Board = TLevel_RootObject::Create<TLevel_Plane>(Geometry);
  Board->Name = "MenuBoard";
  Board->SetCorner1({X, kBoardHeight + Half, Half});
  Board->SetCorner2({X, kBoardHeight - Half, Half});
  Board->SetCorner3({X, kBoardHeight - Half, -Half});
  Board->SetCorner4({X, kBoardHeight + Half, -Half});
  Board->SetTexture1Coord1({0, 1, 0});
  Board->SetTexture1Coord2({0, 0, 0});
  Board->SetTexture1Coord3({1, 0, 0});
  Board->SetTexture1Coord4({1, 1, 0});
  Board->ClampTexture1 = true;
  Board->RotationY = 90;
  Board->RotationCentre = Centre;
  Board->TagOneI = 2;
  Board->TagTwoI = kBoardMenuID;
  Board->TagOneF = kBoardReach;
  Board->DoCollision = false;
  Board->CalcHesseNormal();
  Board->UpdateBoundingBox();
}

void AddLight(TLevel_RootObject& Lights, double CentreX) {
  auto* Light = TLevel_RootObject::Create<TLevel_Light>(Lights);
  Light->Name = "CeilingLight";
  Light->SetPosition({CentreX, kCeiling - 0.2, 0});
}

void AddStartMarker(TLevel_RootObject& Positions, int32_t MarkerID, const TVec3d& Position, const TVec3d& Direction) {
  auto* Marker = TLevel_RootObject::Create<TLevel_PositionMarker>(Positions);
  Marker->Name = "Start" + std::to_string(MarkerID);
  Marker->SetMarkerID(MarkerID);
  Marker->SetPosition(Position);
  Marker->SetDirection(Direction);
}

struct NodeLayout {
  double X, Z;
  double FacingYaw;  // the camera's yaw towards the node's picture; below 0 when it has none
};

// Path nodes 1 to 8: three in room A (before the side-wall pictures and the left doorway
// picture), one each side of the doorway, three in room B (before three of its pictures).
constexpr NodeLayout kNodes[] = {
    {-5, 3.2, 180}, {-5, -3.2, 0}, {-2.5, -3, 90}, {-1.2, 0, -1},
    {1.2, 0, -1},   {8, 3, 180},   {7.5, -3, 90},  {5, -3, 0},
};
// Links, each walked both ways (by UniqueID).
constexpr int kLinks[][2] = {{1, 2}, {2, 3}, {1, 4}, {3, 4}, {4, 5}, {5, 6}, {5, 7}, {5, 8}, {6, 7}, {7, 8}};

void AddPathNodes(TLevel& Level) {
  std::vector<TLevel_PathNode*> Nodes;
  for (const NodeLayout& Layout : kNodes) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(*Level.PathNodes);
    Node->Name = "PathNode" + std::to_string(Node->UniqueID);
    Node->SetPosition({Layout.X, kPathNodeHeight, Layout.Z});
    if (Layout.FacingYaw >= 0) {
      Node->MetaData.HasImage = true;
      Node->MetaData.UseCustomRotation = true;
      Node->MetaData.DesiredRotation = {0, Layout.FacingYaw, 0};
    }
    Nodes.push_back(Node);
  }
  for (const auto& Link : kLinks) {
    TLevel_PathNode* A = Nodes[Link[0] - 1];
    TLevel_PathNode* B = Nodes[Link[1] - 1];
    A->Links.Add(B);
    B->Links.Add(A);
  }
  for (TLevel_PathNode* Node : Nodes) Level.PathNodeTable->BuildRoutesFrom(Node, Level.PathNodes.get());
}

}  // namespace

void BuildDemoLevel(TLevel& Level, const std::filesystem::path& ScriptFolder) {
  Level.Name = "Demo Map";
  Level.Author = "Qorvex";
  Level.Description = "Two rooms joined by a doorway, with eight picture places, a mirror and a glass pane.";
  Level.LevelType = 0;
  Level.Version = 1;
  Level.EngineVersion = TLevel::kEngineVersion;
  Level.LevelParams = {};
  Level.LevelParams[2] = 8;
  Level.LevelParams[3] = -10;

  Level.Fog->Enabled = 1;
  Level.Fog->FogMode = 0;
  Level.Fog->FogColor = {0.72f, 0.76f, 0.84f, 1.0f};
  Level.Fog->FogStart = 12;
  Level.Fog->FogEnd = 40;

  for (const RoomLayout& Layout : kRooms) {
    TLevelRoom* Room = Level.AddRoom();
    Room->Root->Name = Layout.Name;
    Room->PortalNames = {"Portal1"};
    const double CentreX = Layout.FarX / 2;
    AddBoundsCube(*Room->Geometry, CentreX);
    TLevel_Plane* Floor = AddWalls(*Room->Geometry, Layout);
    Floor->DoLightmap = true;
    Floor->LightmapName = kFloorLightmap;
    int Number = Layout.FarX < 0 ? 1 : 5;
    for (const PlaceLayout& Place : Layout.Places) AddPicturePlace(*Room->Geometry, Number++, Place);
    if (Layout.FarX < 0) {
      AddGlassPane(*Room->Geometry);
      AddMenuBoard(*Room->Geometry);
    } else {
      AddMirror(*Room->Geometry);
    }
    AddLight(*Room->Lights, CentreX);
  }
  AddStartMarker(*Level.Rooms[0]->Positions, 0, {-8, 0, 0}, {0.001, 1, 0});
  AddStartMarker(*Level.Rooms[1]->Positions, 1, {8, 0, 0}, {0, 1, 0});

  TLevel_Portal* Portal = Level.Portals->Add();
  Portal->Name = "Portal1";
  Portal->RoomAName = kRoomNames[0];
  Portal->RoomBName = kRoomNames[1];
  Portal->Position = {0, 1.5, 0};
  Portal->SizeX = 0.1;
  Portal->SizeY = 1.5;
  Portal->SizeZ = 1.0;
  Portal->Visible = 1;
  Portal->ComputeCorners();

  AddPathNodes(Level);
  AddScriptFolders({ScriptFolder}, Level.ScriptTree->RootEntry());
}

std::string DemoIngameMenus() {
  return IngameMenuEntry({{2, kBoardMenuID, kBoardPixels, kBoardPixels, "IngameMenus.Board_Create", "",
                           "IngameMenus.Board_StateChanged", {0.05f, 0.05f, 0.1f, 0.8f}}});
}

}  // namespace qorvex::demo_map
