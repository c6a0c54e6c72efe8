/*
 * Offers the engine's sound objects and playlist operations to scripts as a table of free
 * routines. A script first fetches a sound engine and a playlist package through the getters, then
 * hands both to the play, next, stop and test routines, which call the package with the sound
 * engine as its argument. The getters ask the binding roots or the menu's package anew at each
 * call, while the table itself is built once, on the first call of SoundEngineBindingUnit.
 */
#include <array>

#include "core/script_object.h"
#include "engine/engine_game.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/script_manager_units.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"

namespace qorvex {

namespace {

// Scripts name the sound engine and the packages as plain pointers.
using TSoundEngineArg = TPointerTo<TQorSound_SoundEngine>;
using TPackageArg = TPointerTo<TQorSound_PlaylistManager>;

TScriptObject* GetSoundEngine() {
  TQorvexEngine_Base* Engine = ScriptBindingRoots().Engine();
  return Engine == nullptr ? nullptr : &Engine->SoundEngine();
}
// The cast gives null both without an engine and with one that is no TQorvexEngine_Game, so
// scripts get nil in either case.
TScriptObject* GetPlayerSounds() {
  auto* Engine = dynamic_cast<TQorvexEngine_Game*>(ScriptBindingRoots().Engine());
  return Engine == nullptr ? nullptr : &Engine->PlayerSounds();
}
TScriptObject* GetMenuSounds() { return MenuSoundsPlaylists.get(); }
// No level has a playlist package of its own: the emitters take theirs from the pool.
TScriptObject* GetLevelSounds() { return nullptr; }

// The package is the receiver although the script names the sound engine first.
void PlayFile(TSoundEngineArg Sound, TPackageArg Package, const std::string& PlayList,
              const std::string& Entry) {
  Package.Object.Play(&Sound.Object, PlayList, Entry);
}
void NextFile(TSoundEngineArg Sound, TPackageArg Package, const std::string& PlayList) {
  Package.Object.PlayNext(&Sound.Object, PlayList, false);
}
void StopFile(TSoundEngineArg Sound, TPackageArg Package, const std::string& PlayList) {
  Package.Object.Stop(&Sound.Object, PlayList);
}
bool IsFilePlaying(TSoundEngineArg Sound, TPackageArg Package, const std::string& PlayList,
                   const std::string& Entry) {
  return Package.Object.IsPlaying(&Sound.Object, PlayList, Entry);
}

std::vector<TScriptBindingRow> SoundEngineRows() {
  const std::array Rows{
      Free<&GetSoundEngine>("Qor_Sound_GetSoundEngine"),
      Free<&GetPlayerSounds>("Qor_Sound_GetPlayerSounds"),
      Free<&GetMenuSounds>("Qor_Sound_GetMenuSounds"),
      Free<&GetLevelSounds>("Qor_Sound_GetLevelSounds"),
      Free<&PlayFile>("Qor_Sound_PlayFile", "SoundEngine, Package, PlayList, Entry"),
      Free<&NextFile>("Qor_Sound_NextFile", "SoundEngine, Package, PlayList"),
      Free<&StopFile>("Qor_Sound_StopFile", "SoundEngine, Package, PlayList"),
      Free<&IsFilePlaying>("Qor_Sound_IsFilePlaying", "SoundEngine, Package, PlayList, Entry"),
  };
  // The array takes its size from the list, so a row added or removed must change this number too.
  static_assert(std::tuple_size_v<decltype(Rows)> == 8);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& SoundEngineBindingUnit() {
  // The function-local static is built once and lives until the program ends, so the returned
  // reference stays valid.
  static const TScriptBindingUnit Unit("Qor_Script_inc_SoundEngine", "Qor_SoundEngine",
                                       SoundEngineRows(), {},
                                       &RegisterBindingUnit<&SoundEngineBindingUnit>);
  return Unit;
}

}  // namespace qorvex
