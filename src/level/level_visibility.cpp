// Room states and the portal traversal that marks the rooms the camera can see.
#include <algorithm>
#include <array>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "level/level.h"
#include "level/plane.h"
#include "level/polygon.h"

namespace qorvex {

// What one CalcVisibleRooms call looks with: the frustum it narrows and the eye it looks from.
struct TLevel::TTraversal {
  TFrustum& Frustum;
  const TVec3d& CameraPos;
  // The walk of a mirror's reflection: no mirror marking, no BeforeVisibleCheck, and a portal
  // counts only with a corner on or in front of ClipPlane.
  bool FromMirror = false;
  TVec4d ClipPlane{};

  bool PassesClipPlane(const TLevel_Portal& Portal) const {
    if (!FromMirror) return true;
    return std::any_of(Portal.Corners.begin(), Portal.Corners.end(), [this](const TVec3d& C) {
      return ClipPlane.x * C.x + ClipPlane.y * C.y + ClipPlane.z * C.z + ClipPlane.w >= 0;
    });
  }

  // The frustum of the room the walk stands in: the saved one in the camera's room, else the
  // one through the portal it came by.
  void Restore(const TLevel_Portal* FromPortal, int Side) const {
    if (FromPortal == nullptr) {
      Frustum.RestorePlanes();
    } else {
      FromPortal->NarrowFrustum(Side, &Frustum, CameraPos);
    }
  }
};

namespace {

template <class Visit>
void ForEachMirror(TLevelRoom& Room, Visit&& VisitMirror) {
  for (TLevel_RootObject* Entry : Room.ReflectElements->Children.Items()) {
    if (auto* Mirror = dynamic_cast<TLevel_Polygon*>(Entry)) VisitMirror(*Mirror);
  }
}

// Whether a mirror lies in Frustum: a plane by its four bounding corners, any other polygon always.
bool MirrorInView(const TLevel_Polygon& Mirror, const TFrustum& Frustum) {
  if (dynamic_cast<const TLevel_Plane*>(&Mirror) == nullptr) return true;
  const std::array<TVec3d, 4>& C = Mirror.BoundingCorners;
  return Frustum.AreCornersVisible({C[0], C[0], C[1], C[1], C[2], C[2], C[3], C[3]});
}

}  // namespace

void TLevel::SaveRoomStates() {
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    Room->SavedState = Room->LevelRoomState;
    Room->SavedEntry = Room->Entry;
  }
}

void TLevel::RestoreRoomStates() {
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    Room->LevelRoomState = Room->SavedState;
    Room->Entry = Room->SavedEntry;
  }
}

void TLevel::SetRoomStates(uint8_t State) {
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) {
    Room->LevelRoomState = State;
    Room->Entry = {};
    ForEachMirror(*Room,
                  [State](TLevel_Polygon& Mirror) { Mirror.ReflectionVisible = State != 0; });
  }
  if (State != 0) return;
  for (TLevel_Portal* Portal : Portals->Items()) Portal->Visited = 0;
}

void TLevel::ClearRoomEntries(TLevelRoom* Own) {
  for (const std::unique_ptr<TLevelRoom>& Room : Rooms) Room->Entry = {};
  // The traversal's own room is seen directly, whatever portal leads back into it.
  if (Own != nullptr) Own->Entry.Count = 2;
}

TFrustum TLevel::RoomFrustum(const TLevelRoom& Room, const TFrustum& View, const TVec3d& Eye) {
  if (Room.Entry.Portal == nullptr) return View;
  TFrustum Through = View;
  Room.Entry.Portal->NarrowFrustum(Room.Entry.Side, &Through, Eye);
  // The pyramid's sides only; its far and near planes are made up, the view's are real.
  Through.Planes[4] = View.Planes[4];
  Through.Planes[5] = View.Planes[5];
  return Through;
}

void TLevel::CalcVisibleRooms(TLevelRoom* CameraRoom, TFrustum& Frustum, const TVec3d& CameraPos) {
  ClearRoomEntries(CameraRoom);
  if (CameraRoom == nullptr) {
    for (const std::unique_ptr<TLevelRoom>& Room : Rooms) Room->LevelRoomState = kRoomVisible;
    return;
  }
  // The eye is copied: a script run on the way may move the camera it came from.
  const TVec3d Eye = CameraPos;
  TTraversal Walk{Frustum, Eye};
  Frustum.SavePlanes();
  Traverse(Walk, *CameraRoom, nullptr, 2, 0);
  Frustum.RestorePlanes();
  CameraRoom->LevelRoomState = kRoomVisible;
}

void TLevel::TraverseFromMirror(TLevelRoom& Room, const TVec3d& CameraPos,
                                const TFrustum& MirrorView, TLevel_Portal* FromPortal,
                                const TVec4d& ClipPlane, int Side) {
  const TVec3d Eye = CameraPos;
  // The walk narrows a copy whose saved planes are the view it starts from (the mirrored one):
  // restoring the camera's planes would test the camera room's portals against the unmirrored
  // view, which cannot see what lies behind the camera.
  TFrustum Frustum = MirrorView;
  Frustum.SavePlanes();
  ClearRoomEntries(&Room);
  TTraversal Walk{Frustum, Eye, true, ClipPlane};
  Traverse(Walk, Room, FromPortal, Side, 0);
}

void TLevel::Traverse(TTraversal& Walk, TLevelRoom& Room, TLevel_Portal* FromPortal, int Side,
                      int Depth) {
  if (FromPortal != nullptr) FromPortal->Visited = 1;
  if (!Walk.FromMirror) {
    ForEachMirror(Room, [&Walk](TLevel_Polygon& Mirror) {
      if (Mirror.ReflectionVisible == 0) {
        Mirror.ReflectionVisible = MirrorInView(Mirror, Walk.Frustum);
      }
    });
  }
  if (Depth >= kMaxPortalDepth) return;

  // The room at Index, unless that is this room or no room (scripts may change the indices).
  auto OtherRoom = [this, &Room](int32_t Index) -> TLevelRoom* {
    if (Index < 0 || Index >= Room_Count()) return nullptr;
    TLevelRoom* Found = Rooms[static_cast<size_t>(Index)].get();
    return Found == &Room ? nullptr : Found;
  };
  // Through narrows what Next shows only when it is the one way in and the eye stands off it.
  auto Enter = [&](TLevelRoom& Next, TLevel_Portal& Through, int NextSide, bool Narrows) {
    ++Next.Entry.Count;
    const bool Only = Narrows && Next.Entry.Count == 1;
    Next.Entry.Portal = Only ? &Through : nullptr;
    Next.Entry.Side = Only ? NextSide : 0;
    Next.LevelRoomState = kRoomVisible;
    Traverse(Walk, Next, &Through, NextSide, Depth + 1);
    Walk.Restore(FromPortal, Side);
  };

  // By index: a script run on the way may add portals to the list.
  for (int32_t i = 0; i < Room.RoomPortals->Count(); ++i) {
    TLevel_Portal* Q = Room.RoomPortals->Items()[static_cast<size_t>(i)];
    if (Q == FromPortal || Q->Visited != 0) continue;
    Walk.Restore(FromPortal, Side);
    if (FromPortal == nullptr && !Walk.FromMirror) RunScriptEvent(Q, Q->BeforeVisibleCheck);
    if (Q->Visible == 0 || !Walk.PassesClipPlane(*Q)) continue;
    const bool HoldsEye = Q->ContainsPoint(Walk.CameraPos);
    if (HoldsEye) {
      if (TLevelRoom* B = OtherRoom(Q->RoomBIndex)) Enter(*B, *Q, 0, false);
    } else {
      if (!Q->CheckVisibility(FromPortal == nullptr, &Walk.Frustum)) continue;
      const bool FacesEye = Q->FacesPoint(Walk.CameraPos);
      if (FacesEye) {
        if (TLevelRoom* B = OtherRoom(Q->RoomBIndex)) Enter(*B, *Q, 0, true);
        continue;
      }
    }
    if (TLevelRoom* A = OtherRoom(Q->RoomAIndex)) Enter(*A, *Q, 1, !HoldsEye);
  }
}

}  // namespace qorvex
