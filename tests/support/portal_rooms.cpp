/*
 * Builds rooms, portals and quads directly in a TLevel, and works out where a snapshot camera sees
 * a point and which planes bound its view. BuildCorridor creates its rooms with AddPortalRoom
 * before it links neighbours with JoinRooms, because JoinRooms looks rooms up by index.
 * ProjectInSnapshot and ViewFrustum use the same field of view, depth range and camera matrix, so
 * at the default aspect their answers describe the same view.
 */
#include "support/portal_rooms.h"

#include <algorithm>

#include "level/cube.h"
#include "level/simple_object.h"
#include "level/level_snapshot.h"
#include "platform/gl_projection.h"

namespace qorvex::test {

TLevelRoom* AddPortalRoom(TLevel& Level, const std::string& Name, const TVec3d& Centre,
                          double Size) {
  TLevelRoom* Room = Level.AddRoom();
  Room->Root->Name = Name;
  // With a Size of 0 or less no cube is made and BoundsCube stays as AddRoom left it.
  if (Size > 0) {
    auto* Bounds = TLevel_RootObject::Create<TLevel_Cube>(*Room->Geometry);
    Bounds->BeginUpdate();
    Bounds->SetPosition(Centre);
    Bounds->SetWidth(Size);
    Bounds->SetHeight(Size);
    Bounds->SetDepth(Size);
    Bounds->EndUpdate();
    // The cube is there for its extent alone, so its faces are hidden and do not show up in a
    // rendered frame.
    for (int i = 0; i < Bounds->Children.Count(); ++i) {
      if (auto* Face = dynamic_cast<TLevel_SimpleObject*>(Bounds->Children.ItemI(i))) {
        Face->SetIsVisible(false);
      }
    }
    Room->BoundsCube = Bounds;
  }
  return Room;
}

TLevel_Portal* JoinRooms(TLevel& Level, int RoomA, int RoomB, const TVec3d& Position,
                         TPortalStore* Owner) {
  // The store holds pointers, so the portal's address survives growth of the vector. The rooms'
  // lists refer to the portal as well, so the store must outlive their use of it.
  TLevel_Portal* Portal = Owner != nullptr
                              ? Owner->emplace_back(std::make_unique<TLevel_Portal>()).get()
                              : Level.Portals->Add();
  Portal->Position = Position;
  Portal->AngleY = 90;
  Portal->RoomAName = Level.Rooms[static_cast<size_t>(RoomA)]->Root->Name;
  Portal->RoomBName = Level.Rooms[static_cast<size_t>(RoomB)]->Root->Name;
  // Position and angle must be set by now, as the corners follow from them; the planes are built
  // after the corners.
  Portal->ComputeCorners();
  Portal->BuildPlanes();
  Portal->RoomAIndex = RoomA;
  Portal->RoomBIndex = RoomB;
  Level.Rooms[static_cast<size_t>(RoomA)]->RoomPortals->AddRef(Portal);
  if (RoomB != RoomA) Level.Rooms[static_cast<size_t>(RoomB)]->RoomPortals->AddRef(Portal);
  return Portal;
}

TLevel_Plane* AddQuad(TLevel_RootObject& Parent, const std::array<TVec3d, 4>& Corners) {
  auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Parent);
  Plane->SetCorner1(Corners[0]);
  Plane->SetCorner2(Corners[1]);
  Plane->SetCorner3(Corners[2]);
  Plane->SetCorner4(Corners[3]);
  // The normal and the bounding box depend on the corners, so both are computed after the fourth
  // is set.
  Plane->CalcHesseNormal();
  Plane->UpdateBoundingBox();
  Plane->DoCullFace = false;
  return Plane;
}

TLevel_Plane* AddColouredQuad(TLevel_RootObject& Parent, double X0, double Y0, double X1,
                              double Y1, double Z, const TVec4d& Colour) {
  // With X0 < X1 and Y0 < Y1 the corners run counter-clockwise as seen from +z.
  TLevel_Plane* Plane = AddQuad(Parent, {{{X0, Y0, Z}, {X1, Y0, Z}, {X1, Y1, Z}, {X0, Y1, Z}}});
  Plane->DoTexture1 = false;
  Plane->Color = Colour;
  return Plane;
}

bool ProjectInSnapshot(const TVec3d& Point, const TVec3d& Eye, const TVec3d& Angles, int Width,
                       int Height, TVec3d& Window, double Aspect) {
  TGLMatrix4d Projection{};
  PerspectiveMatrix(kSnapshotFieldOfView, Aspect, kSnapshotNear, kSnapshotFar, Projection);
  const TMatrix4f View = CameraViewMatrix(Eye, Angles);
  TMatrix4d ModelView{};
  // The camera matrix is in floats while the projection works in doubles, so the copy widens each
  // element.
  std::copy(View.begin(), View.end(), ModelView.begin());
  return ProjectToWindow(Point, ModelView, Projection, {0, 0, Width, Height}, Window);
}

void BuildCorridor(TLevel& Level, int Count, bool WithBounds, TPortalStore* Owner) {
  for (int i = 0; i < Count; ++i) {
    AddPortalRoom(Level, "Room" + std::to_string(i), {0, 0, -kRoomSpacing * i},
                  WithBounds ? kRoomSpacing : 0);
  }
  // Count rooms need Count - 1 portals: three rooms get them at z = -5 and z = -15. A Count of 0
  // or 1 adds none.
  for (int i = 0; i + 1 < Count; ++i) {
    JoinRooms(Level, i, i + 1, {0, 0, -kRoomSpacing * i - kRoomSpacing / 2}, Owner);
  }
}

TFrustum ViewFrustum(const TVec3d& Eye, const TVec3d& Angles) {
  TGLMatrix4d Projection{};
  PerspectiveMatrix(kSnapshotFieldOfView, kSnapshotAspect, kSnapshotNear, kSnapshotFar,
                    Projection);
  TMatrix4f ProjectionF{};
  // The frustum takes both matrices in floats, so the double projection is narrowed here.
  for (size_t i = 0; i < ProjectionF.size(); ++i) ProjectionF[i] = float(Projection[i]);
  TFrustum Frustum;
  Frustum.CalculateFromMatrices(ProjectionF, CameraViewMatrix(Eye, Angles));
  return Frustum;
}

}  // namespace qorvex::test
