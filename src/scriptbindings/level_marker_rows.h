// Routines shared by the units of a room's markers ("Qor_Level_Light",
// "Qor_Level_SoundErmitter"): the look-ups in one of the room's groups and the marker's vectors
// for a script class that derives from TLevel_PositionMarker.
#pragma once

#include <cstdint>
#include <string>

#include "level/level_room.h"
#include "level/position_marker.h"
#include "scriptbindings/binding_rows.h"

namespace qorvex {

using TRoomGroup = TNodeRef<TLevel_RootObject> TLevelRoom::*;

// The first child of the room's Group named Name (byte for byte), whatever its class, declared
// as T; nil when none or when the room has no such group (never made, or freed).
template <class T, TRoomGroup Group>
TResultAs<T> RoomGroupChildN(TLevelRoom& Room, const std::string& Name) {
  const TLevel_RootObject* Found = (Room.*Group).Get();
  return {Found == nullptr ? nullptr : Found->Children.ItemN(Name)};
}

// The child of the room's Group at Index (from 0); nil out of range or without the group.
template <class T, TRoomGroup Group>
TResultAs<T> RoomGroupChildI(TLevelRoom& Room, int32_t Index) {
  const TLevel_RootObject* Found = (Room.*Group).Get();
  return {Found == nullptr ? nullptr : Found->Children.ItemI(Index)};
}

// A marker vector (Position, Direction) of Self as three var singles.
template <class T, TVec3d TLevel_PositionMarker::*Field>
void GetMarkerVector(T& Self, TVar<float>& X, TVar<float>& Y, TVar<float>& Z) {
  binding_detail::TFieldRoutines<Field, binding_detail::TVectorConv<TVec3d>>::Get3(Self, X, Y, Z);
}

// Sets a marker vector through the marker's own setter.
template <class T, void (TLevel_PositionMarker::*Set)(const TVec3d&)>
void SetMarkerVector(T& Self, float X, float Y, float Z) {
  (Self.*Set)({X, Y, Z});
}

}  // namespace qorvex
