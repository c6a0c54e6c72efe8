/*
 * Lets scripts find sound emitters in a room, control their playback and change their settings.
 * Lookup goes through the room's Positions group, by name or by index, and yields the emitter that
 * the other rows take as Self. Settings and playback are separate steps: a script first stores
 * values such as Volume or DoLoop, then calls ApplySettings or Play to make them count. Playback
 * itself goes through the emitter's own operations.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/level_room.h"
#include "level/sound_ermitter.h"
#include "scriptbindings/level_marker_rows.h"

namespace qorvex {

namespace {

// The emitter's operations keep its own re-entrancy rules: AfterExecScript, which they may run,
// may stop, restart or free the emitter; nothing here touches it afterwards.
void Play(TLevel_SoundErmitter& Self) { Self.Play(); }
void Stop(TLevel_SoundErmitter& Self, bool PlayOutro) { Self.Stop(PlayOutro); }
void Pause(TLevel_SoundErmitter& Self, bool Paused) { Self.Pause(Paused); }
void ApplySettings(TLevel_SoundErmitter& Self) { Self.ApplySettings(); }
void Update(TLevel_SoundErmitter& Self) { Self.Update(); }

// The setters only store: the stream gets the values at the next ApplySettings or Play.
std::vector<TScriptBindingRow> LevelSoundErmitterRows() {
  using E = TLevel_SoundErmitter;
  using M = TLevel_PositionMarker;
  // The position rows go through the marker class M, and writing uses its SetPosition method
  // rather than a field setter, so whatever that method does besides storing also happens for
  // scripts. PlaybackState has a getter only: scripts influence it through Play, Stop and Pause
  // instead of overwriting it. The switches IsStream, DoLoop and Use3D carry AsBoolean on both of
  // their rows, so reading and writing use the same conversion.
  const std::array Rows{
      Free<&RoomGroupChildN<E, &TLevelRoom::Positions>>("Qor_Level_SoundErmitter_GetErmitterN",
                                                         "Room, Name"),
      Free<&RoomGroupChildI<E, &TLevelRoom::Positions>>("Qor_Level_SoundErmitter_GetErmitterI",
                                                         "Room, Index"),
      Method<&Play>("TLevel_SoundErmitter.Play"),
      Method<&Stop>("TLevel_SoundErmitter.Stop", "PlayOutro"),
      Method<&Pause>("TLevel_SoundErmitter.Pause", "Paused"),
      Method<&ApplySettings>("TLevel_SoundErmitter.ApplySettings"),
      Method<&Update>("TLevel_SoundErmitter.Update"),
      Method<&GetMarkerVector<E, &M::Position>>("TLevel_SoundErmitter.GetPosition", "X, Y, Z"),
      Method<&SetMarkerVector<E, &M::SetPosition>>("TLevel_SoundErmitter.SetPosition", "X, Y, Z"),
      Getter<&E::Volume>("TLevel_SoundErmitter.GetVolume"),
      Setter<&E::Volume>("TLevel_SoundErmitter.SetVolume"),
      Getter<&E::MinDistance>("TLevel_SoundErmitter.GetMinDistance"),
      Setter<&E::MinDistance>("TLevel_SoundErmitter.SetMinDistance"),
      Getter<&E::MaxDistance>("TLevel_SoundErmitter.GetMaxDistance"),
      Setter<&E::MaxDistance>("TLevel_SoundErmitter.SetMaxDistance"),
      Getter<&E::IsStream, AsBoolean>("TLevel_SoundErmitter.GetIsStream"),
      Setter<&E::IsStream, AsBoolean>("TLevel_SoundErmitter.SetIsStream"),
      Getter<&E::DoLoop, AsBoolean>("TLevel_SoundErmitter.GetDoLoop"),
      Setter<&E::DoLoop, AsBoolean>("TLevel_SoundErmitter.SetDoLoop"),
      Getter<&E::Use3D, AsBoolean>("TLevel_SoundErmitter.GetUse3D"),
      Setter<&E::Use3D, AsBoolean>("TLevel_SoundErmitter.SetUse3D"),
      Getter<&E::Priority>("TLevel_SoundErmitter.GetPriority"),
      Setter<&E::Priority>("TLevel_SoundErmitter.SetPriority"),
      Getter<&E::PlaybackState, AsByte>("TLevel_SoundErmitter.GetPlaybackState"),
      Getter<&E::BeforeExecScript>("TLevel_SoundErmitter.GetBeforeExecScript"),
      Setter<&E::BeforeExecScript>("TLevel_SoundErmitter.SetBeforeExecScript", "Name"),
      Getter<&E::AfterExecScript>("TLevel_SoundErmitter.GetAfterExecScript"),
      Setter<&E::AfterExecScript>("TLevel_SoundErmitter.SetAfterExecScript", "Name"),
  };
  // Two lookups, five operations, two position rows, nine fields with a getter and a setter, and
  // the lone PlaybackState getter: 2 + 5 + 2 + 18 + 1 = 28.
  static_assert(std::tuple_size_v<decltype(Rows)> == 28);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelSoundErmitterBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level_SoundErmitter", "Qor_Level_SoundErmitter", LevelSoundErmitterRows(),
      {&TLevel_SoundErmitter::StaticScriptClass},
      &RegisterBindingUnit<&LevelSoundErmitterBindingUnit>);
  return Unit;
}

}  // namespace qorvex
