#pragma once
// TLevel_SoundErmitter (type id 5004): a marker that plays up to three entries of playlist
// packages at its place: an intro ("Entry_1"), a main sound that may loop ("Entry_0") and an
// outro ("Entry_2"), one after the other, skipping those that are not loaded. It owns one stream
// of the sound engine, "SoundErmitter_" + its node name, reached through the level's link
// (sound_engine_link.h): the engine's level activation sets the link (SetSoundEngine), then
// ResolvePlaylists and CreateStream; only scripts start it.
//
// PlaybackState: 0 stopped, 1 intro, 2 main, 3 outro; 0 -> 1 -> 2 -> 3 -> 0, skipping phases
// whose entry is not loaded, 2 again while DoLoop; Stop(true) goes from 1 or 2 to 3, Stop(false)
// to 0 from anywhere. AfterExecScript fires whenever an entry ends or the stream stops; so an
// end that stops the emitter fires it twice (the end, then the stop).
//
// Re-entrancy: AfterExecScript may stop, restart or free the emitter (a level clear destroys it
// at once). EntryFinished and Play note the state, a play sequence number and a liveness token
// before a call that can run the script, and do nothing more when the script changed them.
//
// Record part (after the marker's): int32 version 1 (another version fails the read); the
// ManagerName, PlayListName and EntryName of MainEntry, IntroEntry and OutroEntry; Volume,
// MinDistance, MaxDistance (singles); IsStream, DoLoop, Use3D (bytes); Priority (int32);
// BeforeExecScript, AfterExecScript. Strings as an int32 count and the bytes. Reading clears the
// entries' package references.
#include <cstdint>
#include <memory>
#include <string>

#include "core/memory_stream.h"
#include "level/position_marker.h"
#include "level/sound_engine_link.h"

namespace qorvex {

// One playlist entry an emitter plays.
struct TLevel_SoundErmitter_Entry {
  std::string ManagerName;
  // The resolved package; expired until resolved or once the package is freed.
  TLevel_SoundPackageRef Manager;
  // A packed ("VFS:\\") sound, extracted; empty for a sound played from a file.
  TMemoryStream Data;
  std::string PlayListName;
  std::string EntryName;
  // The sound was found and is listed in the emitter's own playlist.
  uint8_t Loaded = 0;
};

class TLevel_SoundErmitter : public TLevel_PositionMarker {
  QORVEX_SCRIPT_CLASS("TLevel_SoundErmitter", &TLevel_RootObject::StaticScriptClass())

 public:
  static constexpr int32_t kRecordVersion = 1;
  static constexpr const char* kStreamPrefix = "SoundErmitter_";

  // The marker's defaults, TypeID 5004 and the defaults below.
  TLevel_SoundErmitter();
  // Takes the handlers off the stream (a dying emitter runs no script), then deletes it.
  ~TLevel_SoundErmitter() override;
  std::unique_ptr<TLevel_RootObject> CreateLike() const override;
  using TLevel_RootObject::CreateLike;
  // The marker's Assign; from another emitter the entries' names, package references and
  // Loaded flags (not their sound data: a copy loads its own in CreateStream), Volume, the
  // distances, IsStream, DoLoop, Use3D and Priority; not the script names.
  void Assign(const TLevel_RootObject* Source, bool WithParent) override;
  void ReadData(TLevelRecordReader& Reader) override;
  void WriteData(TStreamWriter& Writer) const override;
  // The marker's rendering, then Update.
  void DoRender(double DeltaTime, double TotalTime) override;

  // Not owned: the sound engine owns the link and outlives the level.
  void SetSoundEngine(TLevel_SoundEngineLink* Link) { SoundEngine = Link; }
  // Each entry's package from the link's pool (opened on first use).
  void ResolvePlaylists();
  // With a link and no stream yet: the stream "SoundErmitter_" + Name, then LoadEntries. A name
  // already taken leaves the emitter without stream (silent).
  void CreateStream();
  // Clears the own playlist and loads the main, intro and outro entries as "Entry_0" to "Entry_2".
  void LoadEntries();
  // Finds the entry's sound: a packed one is extracted into its Data; a file is looked for
  // below SoundsFolder, then UserSoundsFolder. Found: listed as "Entry_" + Index, Loaded.
  void LoadEntry(TLevel_SoundErmitter_Entry& Entry, int Index);
  // Opens and starts the own playlist's entry Name as Phase; false (state kept) when the entry
  // is not loaded or does not open.
  bool PlayPhase(const TLevel_SoundErmitter_Entry& Entry, uint8_t Phase, const std::string& Name);
  // Starts from the first loaded of intro, main and outro (stopping a playing emitter first).
  void Play();
  // With PlayOutro during the intro or main: the outro when it plays; otherwise stops (state 0).
  void Stop(bool PlayOutro);
  // Pauses, or resumes a paused entry; nothing while stopped.
  void Pause(bool Paused);
  // Hands the settings to the stream: no end action, 3D mode and kind, distances, position,
  // the own playlist, the handlers and the volume factor.
  void ApplySettings();
  // Moves a 3D stream to Position; an entry that no longer sounds ends (samples report no end).
  void Update();
  // The stream's load-entry handler: the extracted sound of "Entry_0" (main), "Entry_1"
  // (intro) or "Entry_2" (outro) into Buffer; false for other names or no data.
  bool GetEntryData(const std::string& EntryName, TMemoryStream& Buffer);
  // The stream's stop handler: fires AfterExecScript, then goes on with the next phase.
  void EntryFinished();

  TLevel_SoundErmitter_Entry MainEntry;
  TLevel_SoundErmitter_Entry IntroEntry;
  TLevel_SoundErmitter_Entry OutroEntry;
  // Factor on the game-sound volume, handed to the stream as its volume factor (so the master
  // volume scales it too); NaN or negative plays silent, at most 255 counts.
  float Volume = 1.0f;
  float MinDistance = 1.0f;
  float MaxDistance = 1000.0f;
  // Without 3D: a stream instead of a sample.
  uint8_t IsStream = 0;
  uint8_t DoLoop = 0;
  uint8_t Use3D = 1;
  // Stored, used by nothing.
  int32_t Priority = 0;
  TLevel_SoundEngineLink* SoundEngine = nullptr;
  // Owned by the sound engine, deleted by the destructor. The engine frees its levels before
  // its sound engine, so the stream outlives the emitter.
  TLevel_SoundStream* Stream = nullptr;
  // What the stream plays: the loaded entries, game-sound group.
  TLevel_SoundPlayList PlayList;
  uint8_t PlaybackState = 0;
  // Stored, never fired.
  std::string BeforeExecScript;
  std::string AfterExecScript;

 private:
  // What a call that may run AfterExecScript notes first.
  struct TPlayMark {
    std::weak_ptr<const int> Alive;
    uint32_t Sequence;
    uint8_t State;
  };

  template <class Ermitter, class Visitor>
  static void VisitFields(Ermitter& Self, Visitor& Field);
  TLevel_SoundErmitter_Entry* EntryNamed(const std::string& Name);
  TPlayMark Mark() const { return {Alive_, PlaySequence_, PlaybackState}; }
  // Self lives (Self may be dangling: the token is read first) and no script stopped,
  // restarted or moved it on since Mark was taken.
  static bool Unchanged(const TLevel_SoundErmitter* Self, const TPlayMark& Mark);
  // Volume as the stream's factor: NaN and negatives 0, at most 255.
  float VolumeFactor() const;

  // Expires with the emitter: tells a call that ran a script whether the emitter was freed.
  std::shared_ptr<const int> Alive_ = std::make_shared<const int>(0);
  // Counts Play and Stop calls.
  uint32_t PlaySequence_ = 0;
};

}  // namespace qorvex
